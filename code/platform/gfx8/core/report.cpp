/*
 * Formats printf-style messages and hands each line to the installed hook, or to stderr when there
 * is none; reports are also counted, and the text of the latest is kept without its prefix.
 */
#include "platform/gfx8/core/report.h"

#include <cstdarg>
#include <cstdio>

// Process lifetime: the hook and the report counter.
static struct {
    gfx8_LogHook hook;
    uint32_t count;
    char last[256];
} g_report;

namespace {

void emit(const char* prefix, const char* format, va_list args, char* keep) {
    // Long messages are cut: after the 13 characters of the strict prefix, 242 fit. The hook gets
    // a pointer to this stack buffer, valid only during its call.
    char line[256];
    const int n = std::snprintf(line, sizeof line, "%s", prefix);
    std::vsnprintf(line + n, sizeof line - n, format, args);
    if (keep) std::snprintf(keep, sizeof g_report.last, "%s", line + n);
    if (g_report.hook)
        g_report.hook(line);
    else
        std::fprintf(stderr, "%s\n", line);
}

}  // namespace

void gfx8_SetLogHook(gfx8_LogHook hook) { g_report.hook = hook; }

void gfx8_Note(const char* format, ...) {
    va_list args;
    va_start(args, format);
    emit("gfx8: ", format, args, nullptr);
    va_end(args);
}

void gfx8_Report(const char* format, ...) {
    ++g_report.count;
    va_list args;
    va_start(args, format);
    emit("gfx8 strict: ", format, args, g_report.last);
    va_end(args);
}

uint32_t gfx8_ReportCount() { return g_report.count; }
const char* gfx8_LastReport() { return g_report.last; }

void gfx8_ClearReports() {
    g_report.count = 0;
    g_report.last[0] = 0;
}
