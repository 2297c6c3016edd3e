// System commands, typed command lines and prompt keys. The system commands
// are what the dispatcher does with a command that the game's handlers did
// not take: leaving or restarting the mission, pausing, the screenshot, the
// help screen, the overlays and their pages, the camera views, the chat
// lines, the host's administration and a few debug switches. A typed line
// names a binding (or its CRC-32) and up to three numbers and queues its
// command; the prompt keys answer the on-screen prompts before any binding
// sees the key. Main thread only.
#pragma once

#include <cstdint>

// The dispatch tail. Codes without a system command do nothing; a command
// whose condition fails does nothing and reports nothing.
void cmd_SystemCommand(int32_t command, int32_t arg1, int32_t arg2, int32_t arg3, uint32_t reverse);

// One typed command line (the command prompt's callback;
// CMD_REPEATCOMMAND runs the last line entered again).
void cmd_ExecuteLine(const char* line);

// The letters that answer the prompts, compared with virtual-key codes:
// Yes, No, Restart, Advanced and Save, from the first characters of the
// "KeyPress" texts when those are not empty.
struct PromptLetters {
    uint32_t yes, no, restart, advanced, save;
};
// Mission lifetime: set at every mission start.
extern PromptLetters input_PromptLetters;
void input_SetPromptLetters();
void input_ResetPromptLetters();  // back to the letters at program start
// 1 when an open prompt took the key (a virtual-key code).
int32_t input_PromptKey(uint32_t virtualKey);
// The saved game of digit 1..9 for the current player and mission:
// "%d%s%d.bmx" of the player index, the mission's bare name up to its first
// "." and the digit. False when it would not fit the save name.
bool input_SavedGameName(int32_t digit, char* out, int32_t size);
