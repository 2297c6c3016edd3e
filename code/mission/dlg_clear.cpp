// The dialog queue and the requested list emptied (on its own, so that a
// fake can record it).
#include "mission/dlg.h"

void dlg_ClearQueue() {
    DlgManager& m = dlg_Manager;
    for (DlgQueueEntry& e : m.queue) e = DlgQueueEntry{};
    m.queueCount = 0;
    m.requestedCount = 0;
}
