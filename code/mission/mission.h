// Missions, scripts and cinematics: what the program shell sets for them.
#pragma once

#include <cstdint>

// "/LOADBAR": the loading screen shows its progress as a number.
extern int32_t loadscreen_BarOn;
