// The dialog manager's look-ups: dialogs by name, numbered dialogs in the
// queue and among those requested, and a queue entry's removal.
#include <cstdio>
#include <cstring>

#include "mission/dlg_local.h"

namespace {

constexpr size_t kNumberedNameBytes = 24;

// Pads to three digits: 7 gives dlg007, 1000 gives dlg1000. The longest int needs 15 bytes with
// the terminator, which fits the buffer.
void numberedName(int32_t n, char* out) { std::snprintf(out, kNumberedNameBytes, "dlg%03i", static_cast<int>(n)); }

bool queued(const char* name) {
    for (const DlgQueueEntry& e : dlg_Manager.queue)
        if (e.dialog != nullptr && std::strcmp(e.dialog->name, name) == 0) return true;
    return false;
}

}  // namespace

const DlgDialog* dlg_FindDialog(const char* name) {
    // Reads at most 25 bytes of the name; a longer one could match no stored name.
    if (name == nullptr || strnlen(name, kDlgNameBytes + 1) > kDlgNameBytes) return nullptr;
    for (const DlgNode* n = dlg_Manager.dialogs; n != nullptr; n = n->next)
        if (std::strcmp(n->dialog->name, name) == 0) return n->dialog;
    return nullptr;
}

int32_t dlg_IsLineQueued(int32_t n) {
    char name[kNumberedNameBytes];
    numberedName(n, name);
    return queued(name);
}

// A dialog turned away by a full queue was still recorded as requested, so it reads as finished at
// once; one never requested reads 0.
int32_t dlg_IsLineFinished(int32_t n) {
    char name[kNumberedNameBytes];
    numberedName(n, name);
    const DlgManager& m = dlg_Manager;
    for (uint32_t i = 0; i < m.requestedCount; ++i)
        if (std::strcmp(m.requested[i], name) == 0) return !queued(name);
    return 0;
}

void dlg_RemoveFromQueue(uint32_t index) {
    DlgManager& m = dlg_Manager;
    if (index >= kDlgQueueSize || m.queue[index].dialog == nullptr) return;
    m.queue[index] = DlgQueueEntry{};
    if (m.queueCount > 0) --m.queueCount;
    // Each later entry moves, timer included, into the lowest free place, which keeps the order: A
    // B C D without B becomes A C D. dlg_Update relies on this when it steps the same index again.
    for (uint32_t i = index + 1; i < kDlgQueueSize; ++i) {
        if (m.queue[i].dialog == nullptr) continue;
        for (uint32_t free = 0; free < i; ++free) {
            if (m.queue[free].dialog != nullptr) continue;
            m.queue[free] = m.queue[i];
            m.queue[i] = DlgQueueEntry{};
            break;
        }
    }
}
