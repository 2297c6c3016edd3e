/*
 * errlog_On gates both ends of the log: while it is set, errlog_Write appends one stamped line per
 * call and errlog_Close calls the host's hook.
 */
#include "runtime/errlog.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "runtime/core_hooks.h"
#include "runtime/file.h"

int32_t errlog_On = 0;

void errlog_Reset() { errlog_On = 0; }

namespace {
constexpr const char* kErrLogName = "_errlog.txt";
}

void errlog_Enable(int32_t flag) {
    unlink("errorlog.txt");
    errlog_On = flag;
}

void errlog_Write(const char* text) {
    if (!errlog_On) return;
    std::FILE* f = std::fopen(kErrLogName, "a");
    if (!f) {
        file_ReportUnwritable(kErrLogName);
        return;
    }
    // Null text still makes an entry, holding only the stamp.
    for (const char* p = text ? text : ""; *p; ++p) std::fputc(*p == '\r' || *p == '\n' ? ' ' : *p, f);
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    // tm_mon counts from 0 and tm_year from 1900, so 4 March 2031 comes out as 3/4/2031.
    std::fprintf(f, " - %i/%i/%i, %i:%02i:%02i\n", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900, t.tm_hour,
                 t.tm_min, t.tm_sec);
    std::fclose(f);
}

void errlog_Close() {
    if (errlog_On) core_CallHook(core_Hooks.errlogClosed);
}
