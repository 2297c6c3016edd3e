// The dialog manager's calls of the sound layer's, recorded.
#include "fakes/dlg_fake.h"

#include <cstdio>

DlgFakeSetup dlg_Fake;

void dlg_ResetFake() { dlg_Fake = DlgFakeSetup{}; }

namespace {

void record(const char* name, const char* arg = nullptr) {
    if (dlg_Fake.count < kDlgFakeCalls)
        std::snprintf(dlg_Fake.call[dlg_Fake.count], kDlgFakeCallSize, arg ? "%s(%s)" : "%s", name, arg);
    ++dlg_Fake.count;
}

}  // namespace

void dlg_LoadDefs(const char* fileName) { record("dlg_LoadDefs", fileName); }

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

int32_t dlg_QueueLine(const char* name) {
    record("dlg_QueueLine", name);
    return dlg_Fake.queueResult;
}

void dlg_ReleaseFinishedSounds() { record("dlg_ReleaseFinishedSounds"); }
void dlg_Shutdown() { record("dlg_Shutdown"); }
