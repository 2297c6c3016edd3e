/*
 * Keeps no state of its own: it calls the modules' resets one after another, so a module that
 * gains words joins in by adding its reset here.
 */
#include "runtime/game/program_reset.h"

#include "runtime/game/game.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/input_bind.h"
#include "runtime/game/input_cmd.h"
#include "runtime/game/input_sample.h"
#include "runtime/game/key_help.h"
#include "runtime/game/state_runner.h"
#include "runtime/game/syscmd.h"

void program_Reset() {
    game_ResetShell();
    game_ResetPack();
    state_ResetRunner();
    gameloop_ResetAll();
    input_ResetCommands();
    input_ResetSampling();
    key_ResetBindings();
    help_Reset();
    input_ResetPromptLetters();
}
