// reverb.def texts the tests share, and the presets they read to.
#pragma once

#include <string>

#include "sound/reverb.h"

// Preset 0: input 64 and 0 with the default-like taps; preset 1: loud, short
// crossed taps, one gain negative; preset 2: input 0, 0.
inline const std::string kTestReverbDef =
    "reverb presets for the tests\r\n"
    "64,0\r\n180\r\n32,32\r\n128\r\n64,64\r\n"
    "7FH,5AH\r\n10\r\n100,-100\r\n7\r\n-80,60\r\n"
    "0,0\r\n20\r\n127,127\r\n30\r\n127,127\r\n"
    "<\r\n";

inline ReverbPreset reverb_TestPreset(uint32_t index) {
    ReverbPreset presets[kReverbPresets];
    reverb_SetDefaults(presets);
    char error[kReverbErrorSize];
    reverb_ParseDef(kTestReverbDef.data(), kTestReverbDef.size(), presets, error);
    return presets[index];
}
