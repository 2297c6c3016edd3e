// Until the cinematics exist no cinematic runs.
#include "mission/mission.h"

void cine_Frame() {}
