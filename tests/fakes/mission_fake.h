// How the missions' fake answers, and what it kept, for the program's tests.
#pragma once

#include <cstdint>

#include "runtime/game/replay.h"

// The header the writer writes (its mission name is mission_Name), and the
// one the reader read last.
struct MissionFakeSetup {
    DemoHeader header{};
    DemoHeader readHeader{};
    char requestedSave[32] = "";  // the last name given to save_RequestLoad
};
extern MissionFakeSetup mission_Fake;
// The setup and every mission word back to their values at program start.
void mission_ResetFake();
