// The "Game Loop" state: a running mission. Its step conducts one game frame
// (every 16 ms of game time): the mouse motion shared out over the steps of
// a pass, the message pump, input and commands, the client's and the host's
// network frames, the world, faces, weather, weapons, particles, terrain,
// the message lines, the per-second samples, the once-per-draw sound and
// force feedback, the fade, and the decision when the mission ends and
// which state follows. Its tick steps the world every 4 ms; its leave
// callback tears the mission down. Main thread only.
#pragma once

#include <cstdint>

#include "runtime/game/state_runner.h"

// The state record: enter and draw are the missions code's.
extern GameState gameloop_State;

// Mission lifetime: the mission's end status: 0 the mission runs; 4 restart
// it; 8 enter the state again, keeping the player's weapons; any other value
// ends it. The system commands set 1 (leave the mission), 2 (leave the game)
// and 5.
extern int32_t mission_EndStatus;
constexpr int32_t kEndStatusRuns = 0;
constexpr int32_t kEndStatusLeaveMission = 1;
constexpr int32_t kEndStatusLeaveGame = 2;
constexpr int32_t kEndStatusRestart = 4;
constexpr int32_t kEndStatusReenter = 8;

// Mission lifetime, the step's words: steps run while not paused (the game
// frame counter); the tick count of the first unpaused step; this pass's
// mouse share per step, the share of its last step and the share given in
// the previous step; steps towards the next per-second sample; frames
// drawn since the last sample and during the last one; a frame was drawn
// since the last step; the fade that every step lowers by 8.
extern int32_t gameloop_FrameCount;
extern uint32_t gameloop_StartTime;
extern int32_t gameloop_MouseStepX, gameloop_MouseStepY;
extern int32_t gameloop_MouseRestX, gameloop_MouseRestY;
extern int32_t gameloop_MousePrevX, gameloop_MousePrevY;
extern int32_t gameloop_SecondCounter;
extern int32_t gameloop_DrawnFrames;
extern int32_t gameloop_FramesPerSample;
extern int32_t gameloop_DrawnSinceStep;
extern int32_t gameloop_FadeLevel;
// The two counters that gameloop_AdvanceCycle steps.
extern int32_t gameloop_OpticsCycle;
extern int32_t gameloop_ViewCycle;
constexpr int32_t kGameLoopStepsPerSample = 62;
constexpr int32_t kGameLoopFadeStep = 8;

// Mission lifetime: the pause flag and the second hold flag (player
// commands, cinematics, the host). Process lifetime: debug options that
// player commands toggle (bit 1 fixes the pass time of demo playback).
extern int32_t game_Paused;
extern int32_t game_Held;
extern uint32_t game_DebugOptions;
constexpr uint32_t kDebugFixedStep = 0x2;

// Back to the values at program start; with everything a running mission
// drives of the runtime as well: the chat line, the message lines, the chat
// filter and the journal (whose files it closes).
void gameloop_Reset();
void gameloop_ResetAll();

// The step: nonzero leaves the state (after asking for the next one).
int32_t gameloop_OnFrame();
// The tick: the world's 4 ms step.
void gameloop_OnTick();
// The leave callback: the mission's teardown.
void Vavova_Vavar();
// While the player looks through optics, the optics counter 0..8; else the
// view counter, which flips the player's view flag: 1 for nine calls and 0
// for one.
void gameloop_AdvanceCycle();
