// Reads untrusted bytes as a mission dialog file beside a voice bank of two
// sounds (VO_A, VO_B): when it loads, every dialog is queued by name and by
// the numbered names dlg000 to dlg019, the queue runs 400 game steps with
// frames drawn and cinematic skips by turns and the voices ended now and
// then, and every line of every dialog is played as a client's. Whatever
// the bytes, each dialog's name and sounds are terminated within 24
// characters, its lines fit the file, at most 16 dialogs are queued and 256
// voices recorded, and the manager's unload gives the heap back what it
// held before.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fuzz_support.h"
#include "mission/dlg.h"
#include "mklwf/lwf_write.h"
#include "runtime/game/state_runner.h"

namespace {

int32_t fuzz_PlayHook(DlgLineParams* line) {
    line->volume = line->volume > 255 ? 255 : line->volume;
    return (line->play[0] & 1) == 0;
}
void fuzz_TextHook(const char* text) { fuzz_Check(text != nullptr); }

void fuzz_Setup() {
    fuzz_InitHeaps();
    fuzz_EnterScratchFolder("/tmp/kestrel_dbfXXXXXX");
    LwfBank bank;
    bank.data.push_back(LwfData{"VO_A", 255, lwfwrite_Tone(440.0, 300), ""});
    bank.data.push_back(LwfData{"VO_B", 0, lwfwrite_Tone(220.0, 0x100), ""});
    const std::vector<uint8_t> bytes = lwfwrite_Write(bank);
    fuzz_WriteFile("m.lwf", bytes.data(), bytes.size());
}

void fuzz_CheckDialogs(size_t size) {
    uint32_t dialogs = 0;
    for (const DlgNode* n = dlg_Manager.dialogs; n != nullptr; n = n->next, ++dialogs) {
        const DlgDialog* d = n->dialog;
        fuzz_Check(d != nullptr && strnlen(d->name, sizeof d->name) <= kDlgNameBytes);
        fuzz_Check(uint64_t{d->lineCount} * kDlgLineBytes + kDlgDialogHeaderBytes <= size);
        for (uint32_t i = 0; i < d->lineCount; ++i) {
            fuzz_Check(strnlen(d->lines[i].sound, sizeof d->lines[i].sound) <= kDlgNameBytes);
            fuzz_Check(strnlen(d->lines[i].textId, sizeof d->lines[i].textId) <= kDlgNameBytes);
        }
    }
    fuzz_Check(uint64_t{dialogs} * kDlgDialogHeaderBytes <= size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz_Setup(), true);
    (void)ready;
    if (size > 0x100000) return 0;
    fuzz_WriteFile("m.dbf", data, size);
    const FuzzHeapUse before = fuzz_HeapUse(&mem_MainHeap);
    if (dlg_LoadDefs("m.dbf") == 1) {
        fuzz_CheckDialogs(size);
        dlg_SetVolumeHook(fuzz_PlayHook);
        dlg_SetTextHook(fuzz_TextHook);
        for (const DlgNode* n = dlg_Manager.dialogs; n != nullptr; n = n->next) dlg_QueueDialog(n->dialog->name);
        for (int32_t i = 0; i < 20; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "dlg%03i", static_cast<int>(i));
            dlg_QueueDialog(name);
            dlg_IsLineQueued(i);
            dlg_IsLineFinished(i);
        }
        for (int32_t step = 0; step < 400; ++step) {
            state_FastForward = (step / 50) % 4 == 3;
            if (step % 37 == 0) audio_StopChannel(dlg_Manager.voice);
            dlg_Update(step % 3 != 0);
            fuzz_Check(dlg_Manager.queueCount <= kDlgQueueSize && dlg_Manager.startedCount <= kDlgStartedMax);
        }
        state_FastForward = 0;
        int32_t slot = 0;
        for (const DlgNode* n = dlg_Manager.dialogs; n != nullptr; n = n->next)
            for (uint32_t i = 0; i < n->dialog->lineCount && i < 64; ++i) dlg_PlayLineByName(slot++ & 3, n->dialog->name, int32_t(i));
        dlg_ClearQueue();
    }
    audio_StopAll();
    dlg_Unload();
    fuzz_Check(fuzz_HeapUse(&mem_MainHeap) == before);
    return 0;
}
