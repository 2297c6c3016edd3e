// Until demo playback exists nothing plays back.
#include "mission/demo.h"
#include "mission/mission.h"

int32_t demo_PlaybackActive = 0;
int32_t loadscreen_BarOn = 0;
