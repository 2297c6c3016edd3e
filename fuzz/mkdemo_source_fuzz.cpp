// Reads bytes as the text mkdemo writes a record file from: an accepted
// source names a mission and never a journal-less code, its frames never go
// back, and its file is the header and 20 bytes a command.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "mkdemo/demo_write.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    DemoSource source;
    if (!demo_ParseSource(text, "fuzz.txt", &source).empty()) return 0;
    if (source.mission.empty() || source.mission.size() > 35 || source.player.size() > 15) std::abort();
    uint32_t frame = 0;
    for (const DemoCommand& c : source.commands) {
        const uint32_t code = c.code & 0x7FFFFFFF;
        if (code == 1 || code == 127 || c.frame < frame) std::abort();
        frame = c.frame;
    }
    const std::vector<uint8_t> bytes = demo_Write(source);
    if (bytes.size() != 68 + 20 * source.commands.size()) std::abort();
    if (bytes[15] != 0 || bytes[24 + 35] != 0) std::abort();  // both names terminated in their fields
    return 0;
}
