/*
 * Runs one state at a time until no next state is set, turning clock time into ticks, steps and
 * draws. state_Run holds the loop; a callback asks for a change through state_Switch, which
 * records the wish in state_Next, and the loop acts on it once onFrame returns nonzero. Menu
 * screens share the history without changing the state: state_GotoScreen and state_BackScreen move
 * state_HistoryIndex and open the screen stored there.
 */
#include "runtime/game/state_runner.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "frontend/frontend.h"
#include "frontend/menulib/menulib.h"
#include "mission/demo.h"
#include "runtime/game/gameloop.h"
#include "runtime/key_state.h"
#include "runtime/sys_clock.h"
#include "session/session.h"
#include "sound/audio.h"

GameState* state_Current = nullptr;
GameState* state_Next = nullptr;
GameState state_History[STATE_HISTORY_SIZE];
int32_t state_HistoryIndex = 0;
uint32_t state_SmoothedTime = 0;
uint32_t state_TickCount = 0;
uint32_t state_GameMs = 0;
uint32_t state_StepsThisPass = 0;
int32_t state_FirstStepOfPass = 0;
int32_t state_LastStepOfPass = 0;
int32_t state_FastForward = 0;
int32_t state_ResetClockAfterDraw = 0;
uint32_t state_ElapsedMs = 0;
int32_t state_BackScreenArg = 0;
uint32_t demo_FixedStep = 2;

void state_ResetRunner() {
    state_Current = nullptr;
    state_Next = nullptr;
    std::memset(state_History, 0, sizeof(state_History));
    state_HistoryIndex = 0;
    state_SmoothedTime = 0;
    state_TickCount = 0;
    state_GameMs = 0;
    state_StepsThisPass = 0;
    state_FirstStepOfPass = 0;
    state_LastStepOfPass = 0;
    state_FastForward = 0;
    state_ResetClockAfterDraw = 0;
    state_ElapsedMs = 0;
    state_BackScreenArg = 0;
    demo_FixedStep = 2;
}

namespace {

// Names come from menu files: they are cut to their fields.
void name_Copy(char (&to)[32], const char* from) {
    std::snprintf(to, sizeof(to), "%s", from != nullptr ? from : "");
}

// The history keeps everything of a state but its tick callback.
void history_Store(GameState* entry, const GameState* from) {
    name_Copy(entry->name, from->name);
    entry->onEnter = from->onEnter;
    entry->onFrame = from->onFrame;
    entry->onTick = nullptr;
    entry->onDraw = from->onDraw;
    entry->onExit = from->onExit;
    name_Copy(entry->menuName, from->menuName);
}

bool demo_FixedStepOn() { return demo_PlaybackActive != 0 && (game_DebugOptions & 2) != 0; }

// 7/8 of the last pass's length and 1/8 of this one's; demo playback with the
// fixed step counts every pass the same.
uint32_t pass_Smooth(uint32_t acc, bool storeFixed) {
    // Called twice a pass. Without waits or the fixed step the second call changes nothing: the
    // first stores 800, the second gives (7 * 800 + 800 + 4) >> 3 = 800. Only time added by the
    // cap between the calls moves it.
    if (state_SmoothedTime != 0) acc = (7 * state_SmoothedTime + acc + 4) >> 3;
    state_SmoothedTime = acc;
    if (demo_FixedStepOn()) {
        acc = demo_FixedStep << 8;
        if (storeFixed) state_SmoothedTime = acc;
    }
    return acc;
}

// How many of the next ticks, counted from the state's tick count, are steps.
uint32_t pass_CountSteps(uint32_t acc) {
    const uint32_t ticks = (acc >> 4) >> 2;
    const uint32_t first = state_TickCount;
    const uint32_t toFirstStep = (4 - (first & 3)) & 3;
    if (ticks <= toFirstStep) return 0;
    // Steps fall on tick counts divisible by 4. Count 5 with acc 512 gives 8 ticks, 3 of them
    // before count 8, so (8 - 3 + 3) / 4 = 2 steps, at 8 and 12.
    return (ticks - toFirstStep + 3) / 4;
}

bool pass_Capped() { return fe_MenusActive != 0 || (mp_IsMultiplayer != 0 && mp_IsHost != 0); }

}  // namespace

void state_Run(GameState* first) {
    state_HistoryIndex = 0;
    state_Next = nullptr;
    state_Current = first;
    if (first != nullptr) history_Store(&state_History[0], first);
    uint32_t acc = 16;
    while (state_Current != nullptr) {
        GameState* const cur = state_Current;
        if (cur->onEnter != nullptr) {
            cur->onEnter();
            // A count of 0 makes the state's first tick a step, and a smoothed time of 0 keeps the
            // previous state's pass length out of the average. A state without onEnter carries
            // both on.
            state_TickCount = 0;
            state_SmoothedTime = 0;
            acc = 16;
        }
        uint32_t t = sys_GetTickCount();
        int32_t leave = 0;
        while (leave == 0) {
            uint32_t now = sys_GetTickCount();
            acc += (now - t) * STATE_UNITS_PER_MS;
            t = now;
            uint32_t passStart = now;
            if (acc > STATE_MAX_PASS) acc = STATE_MAX_PASS;
            acc = pass_Smooth(acc, false);
            if (pass_Capped() && state_FastForward == 0) {
                // A pass below 16 ms sleeps on, at most 500 times, so a clock that stands still
                // cannot hold it. Moving passStart along keeps the waiting out of state_ElapsedMs.
                for (uint32_t waits = 0; acc < STATE_STEP_UNITS && waits < STATE_MAX_CAP_WAITS; ++waits) {
                    sys_Sleep(1);
                    now = sys_GetTickCount();
                    acc += (now - t) * STATE_UNITS_PER_MS;
                    t = passStart = now;
                }
            }
            acc = pass_Smooth(acc, true);
            if (cur->onFrame == nullptr) {
                leave = 1;
            } else {
                state_StepsThisPass = pass_CountSteps(acc);
                state_FirstStepOfPass = 1;
                // True while a whole tick of 64 units is left; the remainder, 0 to 63, stays in
                // acc for the next pass.
                while (leave == 0 && (acc & ~15u) > 48) {
                    state_GameMs += 4;
                    acc -= STATE_TICK_UNITS;
                    // Fewer than 256 units left means at most three more ticks, so a step on this
                    // tick is the pass's last.
                    state_LastStepOfPass = acc < STATE_STEP_UNITS && state_FastForward == 0 ? 1 : 0;
                    if ((state_TickCount & 3) == 0) {
                        leave = cur->onFrame();
                        state_FirstStepOfPass = 0;
                    }
                    if (cur->onTick != nullptr) cur->onTick();
                    ++state_TickCount;
                    if (state_FastForward != 0) {
                        // Refilling acc keeps this loop ticking without a draw until onFrame asks
                        // to leave or the flag is cleared; the fresh t keeps that time out of the
                        // next pass.
                        acc = STATE_STEP_UNITS;
                        t = sys_GetTickCount();
                    }
                }
                if (state_Next == nullptr) {
                    if (leave == 0 && cur->onDraw != nullptr) {
                        state_ResetClockAfterDraw = 0;
                        cur->onDraw();
                        if (state_ResetClockAfterDraw != 0) t = sys_GetTickCount();
                    }
                    if (fe_MenuMusicPlaying != 0) music_Update();
                }
            }
            state_ElapsedMs += sys_GetTickCount() - passStart;
        }
        if (cur->onExit != nullptr) cur->onExit();
        // Read after onExit, so a switch made there still takes effect; null ends the runner.
        state_Current = state_Next;
        state_Next = nullptr;
    }
}

// The record must outlive the call, since state_Next keeps the pointer. Once the history is full,
// its last entry is overwritten by each new state.
void state_Switch(GameState* next) {
    key_ClearRing();
    state_Next = next;
    if (next == nullptr) return;
    if (state_HistoryIndex < STATE_HISTORY_SIZE - 1) ++state_HistoryIndex;
    history_Store(&state_History[state_HistoryIndex], next);
}

GameState* state_Pending() { return state_Next; }

void state_Back(const char* screenName) {
    if (screenName == nullptr) {
        if (state_HistoryIndex == 0) return;
        --state_HistoryIndex;
        state_Switch(nullptr);
        return;
    }
    int32_t found = -1;
    for (int32_t i = 0; i <= state_HistoryIndex; ++i) {
        if (strcasecmp(state_History[i].menuName, screenName) == 0) {
            found = i;
            break;
        }
    }
    const int32_t from = found >= 0 ? found : state_HistoryIndex;
    // The index lands on the entry before the match: a match at 2 leaves 1. Without a match it
    // goes back one from the current entry, and it stops at 0.
    state_HistoryIndex = from > 0 ? from - 1 : 0;
    state_Switch(nullptr);
}

uint32_t state_TakeElapsed() {
    const uint32_t elapsed = state_ElapsedMs;
    state_ElapsedMs = 0;
    return elapsed;
}

void state_GotoScreen(const char* screenName) {
    static GameState copy;
    if (state_Current != nullptr) {
        copy = *state_Current;
    } else {
        copy = GameState{};
    }
    name_Copy(copy.menuName, screenName);
    mnu_DeactivateScreen(state_History[state_HistoryIndex].menuName);
    state_Switch(&copy);
    // state_Switch served only to add the history entry; clearing state_Next keeps the present
    // state running with another screen.
    state_Next = nullptr;
    mnu_ActivateScreen(state_History[state_HistoryIndex].menuName, 0);
    mnu_PlayNewScreenSound();
}

void state_BackScreen(const char* screenName) {
    // Closed first, because state_Back moves the index that names the open screen.
    mnu_DeactivateScreen(state_History[state_HistoryIndex].menuName);
    state_Back(screenName);
    mnu_ActivateScreen(state_History[state_HistoryIndex].menuName, state_BackScreenArg);
    mnu_PlayNewScreenSound();
}

void game_ScaleFrameTime(float factor) {
    // In float, as the cinematics' factors were tuned; saturated to the word.
    const float scaled = std::trunc(static_cast<float>(state_SmoothedTime) * factor);
    // Also catches NaN. A smoothed time of 0 makes the next pass_Smooth start from its own length.
    if (!(scaled > 0.0f)) {
        state_SmoothedTime = 0;
    } else if (scaled >= 4294967040.0f) {
        // 4294967040 is the largest float below 2^32; casting anything beyond it would be
        // undefined.
        state_SmoothedTime = 0xFFFFFFFFu;
    } else {
        state_SmoothedTime = static_cast<uint32_t>(scaled);
    }
}
