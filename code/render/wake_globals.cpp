// The wake words, with their reset.
#include "render/wake.h"

WakeRecord wake_Records[kWakeRecords];
WakeObjects wake_Objects;

void wake_Reset() {
    for (WakeRecord& r : wake_Records) r = WakeRecord{};
    wake_Objects = WakeObjects{};
}
