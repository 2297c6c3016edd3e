// Until the cinematics exist none plays, and their draw passes draw nothing.
// On their own, so that a fake can record them.
#include "mission/mission.h"

int32_t cine_IsPlaying() { return 0; }
void cine_PreDraw() {}
void cine_DrawWorld() {}
void cine_DrawOverlay() {}
