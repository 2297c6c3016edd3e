// Until demo playback exists nothing plays back.
#include "mission/demo.h"

int32_t demo_PlaybackActive = 0;
