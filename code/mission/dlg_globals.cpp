// The dialog manager's state and its reset.
#include "mission/dlg.h"

DlgManager dlg_Manager;

void dlg_Reset() { dlg_Manager = DlgManager{}; }
