// The mission load's unbuilt neighbours as its tests watch them: every call
// recorded in order, the join stages and the saved game's header answered
// as a test sets, and a hook that sees each call as it is made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mission/mission.h"

struct LoadFake {
    std::vector<std::string> calls;
    int32_t stage3 = 0, stage5 = 0;  // the join stages' answers
    int32_t saveRead = 0;            // save_ReadTaggedFile's answer
    uint8_t saveHeader[kSaveHeaderSize] = {};
    int32_t powerupDefs = 1;
    void (*observer)(const std::string& call) = nullptr;
};
extern LoadFake load_Fake;
void load_ResetFake();
