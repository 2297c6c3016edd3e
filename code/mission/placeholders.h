// How the mission placeholders answer, for the runtime's tests. Goes away
// with the placeholders.
#pragma once

#include <cstdint>

#include "runtime/game/replay.h"

// The header the writer writes (its mission name is mission_Name), and the
// one the reader read last.
struct MissionPlaceholderSetup {
    DemoHeader header{};
    DemoHeader readHeader{};
    char requestedSave[32] = "";  // the last name given to save_RequestLoad
};
extern MissionPlaceholderSetup mission_Placeholder;
// The setup and every mission word back to their values at program start.
void mission_ResetPlaceholder();
