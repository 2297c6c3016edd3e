// The samples of the dialog voices that have ended, released.
#include <cstring>

#include "mission/dlg.h"
#include "runtime/mem.h"

namespace {

// Drops each started voice whose handle audio_CheckHandle reports as 0, freeing its sample unless
// another started entry carries the same sound name and so may still need it.
bool startedElsewhere(uint32_t index) {
    const DlgManager& m = dlg_Manager;
    for (uint32_t j = 0; j < m.startedCount; ++j)
        if (j != index && std::strcmp(m.started[j].sound, m.started[index].sound) == 0) return true;
    return false;
}

}  // namespace

void dlg_ReleaseFinishedSounds() {
    DlgManager& m = dlg_Manager;
    for (uint32_t i = 0; i < m.startedCount;) {
        if (audio_CheckHandle(m.started[i].handle) != 0) {
            ++i;
            continue;
        }
        const uint32_t record = m.started[i].record;
        if (!startedElsewhere(i) && m.bank.data != nullptr && record < m.bank.dataCount) {
            SoundData& d = m.bank.data[record];
            if (d.sample != nullptr) mem_FreeMem(d.sample);
            d.sample = nullptr;
            d.loaded = 0;
        }
        // The last entry fills the gap, so i stays put and the moved entry is tested next.
        m.started[i] = m.started[--m.startedCount];
    }
}
