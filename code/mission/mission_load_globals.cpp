// The mission load's mission-lifetime words and its small rules.
#include <cstring>

#include "mission/mission_load.h"

// Holds the load's words that outlast a single step, resets them, and turns header bytes and
// settings into bounded game values. The reset repeats the initial values given below, so a
// changed default has to be changed in both places.
const uint32_t kHudColourTable[kHudColours] = {0xFFFFFFFF, 0xFF010101, 0xFF00FF00, 0xFFA0C0FF, 0xFFFFFF00,
                                               0xFFFF0101, 0xFFFF40FF, 0xFFFF6000, 0xFF6F6F6F};

int32_t mission_Countdown = -1;
uint8_t save_SavesAllowed = 1;
uint8_t save_SavesLeft = 1;
uint32_t hud_Colour = kHudColourTable[0];
uint32_t hud_Words[3] = {};
MissionLoadSettings mission_LoadSettings;
int32_t mp_TimeLimit = 0;
char save_PendingLoad[32] = "";

void mission_ResetLoad() {
    mission_Countdown = -1;
    save_SavesAllowed = 1;
    save_SavesLeft = 1;
    hud_Colour = kHudColourTable[0];
    std::memset(hud_Words, 0, sizeof hud_Words);
    mission_LoadSettings = MissionLoadSettings{};
    mp_TimeLimit = 0;
    save_PendingLoad[0] = '\0';
}

uint8_t mission_SavesFromHeader(uint8_t byte) {
    // A zero byte grants one save, not none; 1 to 9 pass unchanged and 200 gives 9.
    if (byte == 0) return 1;
    return byte > 9 ? 9 : byte;
}

int32_t mission_StartCountdown(int32_t multiplayer, int32_t gameType, int32_t minutes) {
    // -1 means no countdown, the same value the reset leaves.
    if (!multiplayer || gameType == 2 || minutes <= 0) return -1;
    // At most a day's worth keeps the product inside 32 bits.
    const int32_t bounded = minutes > 24 * 60 ? 24 * 60 : minutes;
    return bounded * kCountdownFramesPerMinute;
}

uint32_t mission_HudColourFor(int32_t option) {
    return option >= 0 && option < kHudColours ? kHudColourTable[option] : kHudColourTable[0];
}

uint32_t mission_FeatureMask(int32_t disableShaders) { return disableShaders != 0 ? kFeaturesNoShaders : 0; }

int32_t mission_ModelDetailFor(int32_t detail) {
    const int32_t d = detail < 0 ? 0 : detail > 2 ? 2 : detail;
    // The scale is turned round: 0 gives 2, while 7 is first held to 2 and gives 0.
    return 2 - d;
}
