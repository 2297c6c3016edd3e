// The dialog manager as the sound tests watch it: its calls in order in a
// log of its own (so a test of a real subsystem can link it alone), the
// hooks it was handed, and what dlg_LoadDefs and dlg_QueueDialog answer.
#pragma once

#include <cstdint>

#include "mission/dlg.h"

constexpr int kDlgFakeCalls = 32;
constexpr int kDlgFakeCallSize = 64;
struct DlgFakeSetup {
    int32_t loadResult = 1;
    int32_t queueResult = 1;
    DlgVolumeHook volumeHook = nullptr;
    DlgTextHook textHook = nullptr;
    int count = 0;
    char call[kDlgFakeCalls][kDlgFakeCallSize] = {};
};
extern DlgFakeSetup dlg_Fake;
void dlg_ResetFake();
