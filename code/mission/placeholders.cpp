// Until the missions code exists no end event runs, no dialog steps or queues,
// no cinematic event or image is kept and no game is saved.
#include "mission/mission.h"

void mission_RunEndEvents() {}
void dlg_StepMission(int32_t) {}
void dlg_ClearQueue() {}
void cine_ClearEvents() {}
void cine_ReleaseImage() {}
void save_SaveGame(int32_t, const char*) {}
