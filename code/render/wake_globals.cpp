// The wake words, with their reset.
#include "render/render_buffers.h"
#include "render/wake.h"

WakeRecord wake_Records[kWakeRecords];
WakeObjects wake_Objects;

void wake_Reset() {
    for (WakeRecord& r : wake_Records) r = WakeRecord{};
    // The disc buffers are the device's objects and outlive it until let
    // go; the textures and the material went with the layer's reset.
    if (wake_Objects.discVertices != nullptr) wake_Objects.discVertices->Release();
    if (wake_Objects.discIndices != nullptr) wake_Objects.discIndices->Release();
    wake_Objects = WakeObjects{};
}
