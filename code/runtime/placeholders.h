// Entry points and words of runtime modules that the shell and the player
// commands use before those modules exist: the Game Loop state's counters
// and flags, the message lines and the demo command journal, the system
// commands with their prompt keys, and the chat line. Each moves to its
// module's header when that module is built. Also the log in which every
// placeholder of the program, in any subsystem, records its calls for the
// start-up tests.
#pragma once

#include <cstdint>

struct PlayerCommand;

// The Game Loop state's end status: nonzero ends the running mission.
extern int32_t mission_EndStatus;
// Steps run in this mission while not paused: the game frame counter.
extern int32_t gameloop_FrameCount;
// The pause flag and the second hold flag of the player commands and the host.
extern int32_t game_Paused;
extern int32_t game_Held;

// Debug options toggled by player commands; bit 1 fixes demo playback's step.
extern uint32_t game_DebugOptions;

// Message lines: clears all four channels.
void msg_ClearAll();
// Chat sending: forgets the texts sent lately.
void chat_ClearRecentLines();
// The demo command journal: appends a queued command to the record file
// while a recording is open; feeds the played records due by frame to the
// dispatcher while a demo plays back.
void replay_AppendCommand(const PlayerCommand* command);
void replay_PlaybackStep(uint32_t frame);

// System commands: what the game's handlers left of a player command.
void cmd_SystemCommand(int32_t command, int32_t arg1, int32_t arg2, int32_t arg3, uint32_t reverse);
// 1 when an open prompt took the key.
int32_t input_PromptKey(uint32_t virtualKey);
// The five key-press prompt letters, from the game texts.
void input_SetPromptLetters();

// The chat line: 0 while closed; one key press while it is open (the event
// shifted right by 8, and the whole event); the frame count of the last
// chat message sent.
int32_t chat_GetMode();
void chat_EditKey(uint32_t characterWord, uint32_t event);
extern uint32_t chat_LastSendTime;

// The calls of every placeholder, in order, as formatted names
// ("itemdef_Load(items.def,6D2F9C13)"); an observer sees each as it is
// made, so a test can look at the program's state at that point.
constexpr int kPlaceholderLogSize = 512;
constexpr int kPlaceholderCallSize = 64;
struct PlaceholderLog {
    int count;  // calls made; only the first kPlaceholderLogSize are kept
    char call[kPlaceholderLogSize][kPlaceholderCallSize];
    void (*observer)(const char* call);
};
extern PlaceholderLog placeholder_Log;
void placeholder_Record(const char* format, ...) __attribute__((format(printf, 1, 2)));
void placeholder_ResetLog();  // also removes the observer

// How the runtime placeholders answer, for the tests: the chat line is
// closed unless a test opens it, and no prompt is open.
struct RuntimePlaceholderSetup {
    int32_t chatMode = 0;
    int32_t promptTakes = 0;  // nonzero: every key goes to the prompt
};
extern RuntimePlaceholderSetup runtime_Placeholder;
