// The error log: recoverable errors appended to "_errlog.txt" with the local
// date and time, while the switch "/L" has it on. Each entry opens and
// closes the file, so the log survives a crash; the program never truncates
// it, so it grows across runs.
#pragma once

#include <cstdint>

// Process lifetime: 0 until errlog_Enable.
extern int32_t errlog_On;
// Back to the value at program start: off.
void errlog_Reset();

// Deletes "errorlog.txt" (a missing file is no error), then sets errlog_On.
void errlog_Enable(int32_t flag);
// Appends the text and " - %i/%i/%i, %i:%02i:%02i\n" (month, day, year,
// hour, minute, second). Line ends inside the text become blanks, so a text
// from outside (a player's name) cannot make lines of its own. A log that
// cannot be opened loses the entry.
void errlog_Write(const char* text);
// At exit: the host's punt log, when the error log is on.
void errlog_Close();
