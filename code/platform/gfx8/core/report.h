// Diagnostics of the device layer. Notes go to the log hook only; reports
// are strict-mode findings (a use after the last release, a draw outside a
// scene, a draw whose indices leave its vertex buffer, ...) and are also
// counted, so tests can see them.
#pragma once

#include <cstdint>

using gfx8_LogHook = void (*)(const char* line);

// Lines go to the hook when one is set, else to stderr. Null restores stderr.
void gfx8_SetLogHook(gfx8_LogHook hook);
void gfx8_Note(const char* format, ...) __attribute__((format(printf, 1, 2)));
void gfx8_Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
uint32_t gfx8_ReportCount();
const char* gfx8_LastReport();  // "" when there is none
void gfx8_ClearReports();
