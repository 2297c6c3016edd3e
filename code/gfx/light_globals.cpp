// The light words, with their reset.
#include <cstring>

#include "gfx/light.h"

// Mission lifetime.
LightTable light_Table = {{}, 0, 0, {}, 0, 0, {}, nullptr, 0, 0, 0,
                          {65536, 65536, 65536, 65536}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}};
// Process lifetime.
LightDeviceState light_Device;
LightObjects light_Objects;

void light_ResetProcess() {
    // The table is large: cleared in place rather than through a copy.
    LightTable& t = light_Table;
    std::memset(&t, 0, sizeof t);
    for (int32_t& s : t.switches) s = 65536;
    for (float& s : t.scale) s = 1.0f;
    for (float& c : t.compensation) c = 1.0f;
    std::memset(&light_Device, 0, sizeof light_Device);
    light_Objects = LightObjects{};
}
