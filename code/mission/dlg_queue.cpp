// A dialog asked for by name: remembered as requested, and queued while a
// queue entry is free.
#include <cstring>

#include "mission/dlg_local.h"

namespace {

// Each name is kept once: an event that asks for its dialog every time it
// fires would otherwise fill the list, and the requests after it would
// never read as finished.
void request(const char* name) {
    DlgManager& m = dlg_Manager;
    for (uint32_t i = 0; i < m.requestedCount; ++i)
        if (std::strcmp(m.requested[i], name) == 0) return;
    if (m.requestedCount >= kDlgRequestedMax) return;
    std::memcpy(m.requested[m.requestedCount++], name, sizeof m.requested[0]);
}

}  // namespace

int32_t dlg_QueueDialog(const char* name) {
    const DlgDialog* d = dlg_FindDialog(name);
    if (d == nullptr) return 0;
    request(d->name);
    DlgManager& m = dlg_Manager;
    for (DlgQueueEntry& e : m.queue) {
        if (e.dialog != nullptr) continue;
        e = DlgQueueEntry{d, 0, 0, 0};
        ++m.queueCount;
        return 1;
    }
    return 0;
}
