// Until demo playback exists nothing plays back; the standard box is only
// recorded.
#include "runtime/placeholders.h"
#include "mission/demo.h"
#include "mission/mission.h"

int32_t demo_PlaybackActive = 0;
int32_t loadscreen_BarOn = 0;

void stdbox_Draw(Canvas*, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* title, int32_t alpha) {
    placeholder_Record("stdbox_Draw(%i,%i,%i,%i,%i,%s)", x1, y1, x2, y2, alpha, title);
}
