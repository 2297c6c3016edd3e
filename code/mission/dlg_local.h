// What the dialog manager's files share.
#pragma once

#include <cstdint>

#include "mission/dlg.h"

// The first dialog of that exact name; none for an unknown name or one
// longer than a name field.
const DlgDialog* dlg_FindDialog(const char* name);
// Line i of the dialog started: its sample and text looked up, the play hook
// asked, the voice played and recorded, the text handed on; the line's
// duration in ticks. A client passes its slot number (its own recording of
// the sound is tried first), the host -1.
uint32_t dlg_StartLine(const DlgDialog* dialog, uint32_t line, int32_t clientSlot);
// Queue entry i freed, the later entries moved down.
void dlg_RemoveFromQueue(uint32_t index);
