// The program's part of the process reset (process_Reset, for tests and
// fuzz targets).
#pragma once

// Every word of code/runtime/game/ back to its value at program start: the
// shell and the mounted pack, the state runner, the Game Loop with the chat
// line, the message lines, the chat filter and the journal (whose files it
// closes), the player commands, the input sampling, the binding table as
// built, the help pages and the prompt letters.
void program_Reset();
