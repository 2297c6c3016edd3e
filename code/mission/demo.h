// Demo recordings: what the state runner reads of playback.
#pragma once

#include <cstdint>

extern int32_t demo_PlaybackActive;  // set by the mission load while a demo plays back
