// Reads bytes as the TGA file mkdds writes from: an accepted image holds
// exactly its texels (its size is the writer's to refuse).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "mkdds/dds_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    DdsImage image;
    const std::string fault = dds_ReadTga(bytes, &image);
    if (fault.empty()) {
        if (image.texels.size() != static_cast<size_t>(image.width) * image.height) std::abort();
    }
    return 0;
}
