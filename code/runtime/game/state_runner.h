// The state runner, the program's main loop: it measures real time in
// sixteenths of a millisecond, cuts it into fixed ticks of 4 ms, steps the
// state every 16 ms, draws once a pass and moves to the next state when a
// step asks to leave. It keeps the history of states and menu screens that
// the front end goes back through.
#pragma once

#include <cstdint>

// A state: a static record of its owner. Names are cut to 31 characters when
// they are copied into the history.
struct GameState {
    char name[32];
    void (*onEnter)();
    int32_t (*onFrame)();  // every 16 ms of game time; nonzero leaves; none ends the state at once
    void (*onTick)();      // every 4 ms tick
    void (*onDraw)();      // once a pass
    void (*onExit)();
    char menuName[32];  // "no menu" for game states
};

constexpr int32_t STATE_HISTORY_SIZE = 50;

// Time inside the runner, in sixteenths of a millisecond.
constexpr uint32_t STATE_UNITS_PER_MS = 16;
constexpr uint32_t STATE_TICK_UNITS = 64;   // 4 ms
constexpr uint32_t STATE_STEP_UNITS = 256;  // 16 ms
constexpr uint32_t STATE_MAX_PASS = 8000;   // 500 ms
constexpr uint32_t STATE_MAX_CAP_WAITS = 500;

// Process lifetime: the runner's state.
extern GameState* state_Current;
extern GameState* state_Next;
extern GameState state_History[STATE_HISTORY_SIZE];
extern int32_t state_HistoryIndex;
extern uint32_t state_SmoothedTime;
extern uint32_t state_TickCount;
extern uint32_t state_GameMs;  // + 4 a tick, never reset
extern uint32_t state_StepsThisPass;
extern int32_t state_FirstStepOfPass;
extern int32_t state_LastStepOfPass;
extern int32_t state_FastForward;
extern int32_t state_ResetClockAfterDraw;
extern uint32_t state_ElapsedMs;
extern int32_t state_BackScreenArg;
// Demo playback's fixed pass time in steps of 16 ms (used while bit 1 of the
// debug options is set).
extern uint32_t demo_FixedStep;

// Back to the values at program start.
void state_ResetRunner();

void state_Run(GameState* first);
void state_Switch(GameState* next);
GameState* state_Pending();
void state_Back(const char* screenName);
uint32_t state_TakeElapsed();
void state_GotoScreen(const char* screenName);
void state_BackScreen(const char* screenName);
void game_ScaleFrameTime(float factor);
