// Do-nothing runtime modules until they exist: an empty binding table, no
// string tables, an error log that writes nothing.
#include "runtime/placeholders.h"

#include <cstdarg>
#include <cstdio>

uint32_t game_DebugOptions = 0;
int32_t mission_EndStatus = 0;
PlaceholderLog placeholder_Log;

void placeholder_ResetLog() {
    placeholder_Log.count = 0;
    placeholder_Log.observer = nullptr;
}

void placeholder_Record(const char* format, ...) {
    PlaceholderLog& log = placeholder_Log;
    char call[kPlaceholderCallSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(call, sizeof call, format, args);
    va_end(args);
    if (log.count < kPlaceholderLogSize) std::snprintf(log.call[log.count], kPlaceholderCallSize, "%s", call);
    ++log.count;
    if (log.observer != nullptr) log.observer(call);
}

void key_SortBindings() { placeholder_Record("key_SortBindings"); }

TextTable* text_ErrTable = nullptr;
TextTable* text_GameTable = nullptr;
TextTable* text_KeyHelpTable = nullptr;
int32_t errlog_On = 0;

TextTable* text_LoadTable(const char* fileName, uint32_t) {
    placeholder_Record("text_LoadTable(%s)", fileName);
    return nullptr;
}
const char* text_Get(const char*, const char*) { return ""; }
void errlog_Enable(int32_t flag) { errlog_On = flag; }
void errlog_Write(const char* text) { placeholder_Record("errlog_Write(%s)", text); }
void errlog_Close() { placeholder_Record("errlog_Close"); }
