// The dialog manager's calls of the sound layer's, recorded.
#include "fakes/dlg_fake.h"

#include <cstdio>

// Logs the dialog calls in dlg_Fake and keeps the hooks it is handed, so a test can call them
// itself. The load and queue answers come from the same struct, so dlg_ResetFake clears log, hooks
// and answers together.
DlgFakeSetup dlg_Fake;

void dlg_ResetFake() { dlg_Fake = DlgFakeSetup{}; }

namespace {

void record(const char* name, const char* arg = nullptr) {
    if (dlg_Fake.count < kDlgFakeCalls)
        std::snprintf(dlg_Fake.call[dlg_Fake.count], kDlgFakeCallSize, arg ? "%s(%s)" : "%s", name, arg);
    // Counts calls beyond the kept 32 too, so a reader of call must stop at kDlgFakeCalls, not at
    // count.
    ++dlg_Fake.count;
}

}  // namespace

int32_t dlg_LoadDefs(const char* fileName) {
    record("dlg_LoadDefs", fileName);
    return dlg_Fake.loadResult;
}

void dlg_SetFrameRate(uint32_t stepsPerSecond) {
    char n[16];
    std::snprintf(n, sizeof(n), "%u", stepsPerSecond);
    record("dlg_SetFrameRate", n);
}

void dlg_SetVolumeHook(DlgVolumeHook hook) {
    record("dlg_SetVolumeHook");
    dlg_Fake.volumeHook = hook;
}

void dlg_SetTextHook(DlgTextHook hook) {
    record("dlg_SetTextHook");
    dlg_Fake.textHook = hook;
}

int32_t dlg_QueueDialog(const char* name) {
    record("dlg_QueueDialog", name);
    return dlg_Fake.queueResult;
}

void dlg_ReleaseFinishedSounds() { record("dlg_ReleaseFinishedSounds"); }
void dlg_Unload() { record("dlg_Unload"); }
