// Diagnostics of the device layer. Notes go to the log hook only; reports
// are strict-mode findings (a use after the last release, a draw outside a
// scene, a draw whose indices leave its vertex buffer, ...) and are also
// counted, so tests can see them.
#pragma once

#include <cstdint>

#include "platform/gfx8/gfx8.h"  // gfx8_SetLogHook

void gfx8_Note(const char* format, ...) __attribute__((format(printf, 1, 2)));
void gfx8_Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
uint32_t gfx8_ReportCount();
const char* gfx8_LastReport();  // "" when there is none
void gfx8_ClearReports();
