// The placeholders' shared call log.
#include "runtime/placeholders.h"

#include <cstdarg>
#include <cstdio>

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
