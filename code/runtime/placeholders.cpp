// Do-nothing runtime modules until they exist. The journal, the system
// commands and the chat line record what reaches them.
#include "runtime/placeholders.h"

#include <cstdarg>
#include <cstdio>

#include "runtime/input_cmd.h"

// These words start at zero, which reads as a mission that is running, not paused and at frame 0.
uint32_t game_DebugOptions = 0;
int32_t mission_EndStatus = 0;
int32_t gameloop_FrameCount = 0;
int32_t game_Paused = 0;
int32_t game_Held = 0;
uint32_t chat_LastSendTime = 0;
PlaceholderLog placeholder_Log;
RuntimePlaceholderSetup runtime_Placeholder;

// Leaves the old texts in place; count alone says which entries are valid.
void placeholder_ResetLog() {
    placeholder_Log.count = 0;
    placeholder_Log.observer = nullptr;
}

void placeholder_Record(const char* format, ...) {
    PlaceholderLog& log = placeholder_Log;
    // A longer call is cut to 63 characters plus the terminator.
    char call[kPlaceholderCallSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(call, sizeof call, format, args);
    va_end(args);
    // The text goes through "%s" because it may itself hold percent signs.
    if (log.count < kPlaceholderLogSize) std::snprintf(log.call[log.count], kPlaceholderCallSize, "%s", call);
    // Counts on past the 512 kept calls, so a reader must bound its index by kPlaceholderLogSize
    // as well as by count.
    ++log.count;
    // The observer runs after the call is stored and counted. Its text lives on this function's
    // stack, so an observer that keeps it must copy it.
    if (log.observer != nullptr) log.observer(call);
}

void msg_ClearAll() { placeholder_Record("msg_ClearAll"); }
void chat_ClearRecentLines() { placeholder_Record("chat_ClearRecentLines"); }

void replay_AppendCommand(const PlayerCommand* c) {
    placeholder_Record("replay_AppendCommand(%08X,%u,%i,%i,%i)", c->command, c->frame, c->arg1, c->arg2,
                       c->arg3);
}

void replay_PlaybackStep(uint32_t frame) { placeholder_Record("replay_PlaybackStep(%u)", frame); }

void cmd_SystemCommand(int32_t command, int32_t arg1, int32_t arg2, int32_t arg3, uint32_t reverse) {
    placeholder_Record("cmd_SystemCommand(%i,%i,%i,%i,%u)", command, arg1, arg2, arg3, reverse);
}

// Answers from the setup without adding to the log, as chat_GetMode does.
int32_t input_PromptKey(uint32_t) { return runtime_Placeholder.promptTakes != 0 ? 1 : 0; }
void input_SetPromptLetters() { placeholder_Record("input_SetPromptLetters"); }

int32_t chat_GetMode() { return runtime_Placeholder.chatMode; }

void chat_EditKey(uint32_t characterWord, uint32_t event) {
    placeholder_Record("chat_EditKey(%X,%08X)", characterWord, event);
}
