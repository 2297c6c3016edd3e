// The local player's weapon view as the weapon states leave it: how far the
// drawn weapon is lowered, and the kick of the last recoil. The player's
// view reads both every frame.
#pragma once

#include <cstdint>

#include "runtime/math_fixed.h"

struct WeaponView {
    int32_t raiseOffset;  // the local slot's raise offset: -901 .. 0
    BinAngle kickPitch;
    int32_t kickSide[2];  // 0x200 x sin r and 0x200 x cos r of a random angle r
};

// Mission lifetime.
extern WeaponView wpn_View;
void wpn_ResetView();
