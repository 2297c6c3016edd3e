// Until the dialog manager exists it has no lines: none loads or queues.
#include "mission/mission.h"

void dlg_LoadDefs(const char*) {}
void dlg_SetFrameRate(uint32_t) {}
void dlg_SetVolumeHook(DlgVolumeHook) {}
void dlg_SetTextHook(DlgTextHook) {}
int32_t dlg_QueueLine(const char*) { return 0; }
void dlg_ReleaseFinishedSounds() {}
void dlg_Shutdown() {}
