// The sound layer's settings of the dialog manager: its time base and its
// two hooks.
#include "mission/dlg.h"

void dlg_SetFrameRate(uint32_t ticksPerSecond) { dlg_Manager.timeBase = ticksPerSecond; }
void dlg_SetVolumeHook(DlgVolumeHook hook) { dlg_Manager.playHook = hook; }
void dlg_SetTextHook(DlgTextHook hook) { dlg_Manager.textHook = hook; }
