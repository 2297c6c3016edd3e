// Adding and ageing the wakes.
#include <cstring>

#include "render/render.h"

void wake_Add(int32_t x, int32_t y, float strength) {
    for (WakeRecord& r : wake_Records) {
        if (r.active != 0) continue;
        // Even units: nearby disturbances of one step land on one spot.
        r = WakeRecord{1, static_cast<int32_t>(static_cast<uint32_t>(x) & 0xFFFE0000u),
                       static_cast<int32_t>(static_cast<uint32_t>(y) & 0xFFFE0000u), 0, strength, 0.0f};
        return;
    }
}

void wake_Update() {
    int32_t i = 0;
    while (i < kWakeRecords) {
        WakeRecord& r = wake_Records[i];
        if (r.active == 0) {
            ++i;
            continue;
        }
        ++r.age;
        if (r.age < kWakeGrowSteps) {
            r.intensity = static_cast<float>(r.age) * (1.0f / 12.0f) * r.strength;
        } else if (r.age < kWakeLifeSteps) {
            r.intensity = static_cast<float>(kWakeLifeSteps - r.age) * 0.05f * r.strength;
        } else {
            // The record moved into this place is stepped next.
            std::memmove(&wake_Records[i], &wake_Records[i + 1],
                         static_cast<size_t>(kWakeRecords - 1 - i) * sizeof(WakeRecord));
            wake_Records[kWakeRecords - 1] = WakeRecord{};
            continue;
        }
        ++i;
    }
}

void wake_StepAll() { wake_Update(); }
