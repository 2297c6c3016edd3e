// Until the cinematics and saved games exist their mission ends do nothing.
#include "mission/mission.h"

void cine_ClearEvents() {}
void cine_ReleaseImage() {}
void save_SaveGame(int32_t, const char*) {}
