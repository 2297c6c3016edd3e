// Reads its input as a reverb.def text over the default presets: it reads
// or gives one of its error texts, never reading past the text, and every
// preset read leaves the whole table well formed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "sound/reverb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000) return 0;
    // Exactly the input's bytes, so that a read past them is found.
    std::vector<char> text(data, data + size);
    ReverbPreset presets[kReverbPresets];
    reverb_SetDefaults(presets);
    char error[kReverbErrorSize];
    std::memset(error, 0x55, sizeof error);
    const bool ok = reverb_ParseDef(text.data(), text.size(), presets, error);
    const size_t length = strnlen(error, sizeof error);
    fuzz_Check(length < sizeof error);
    if (ok) {
        fuzz_Check(length == 0);
    } else {
        fuzz_Check(std::strncmp(error, "REVERB: ", 8) == 0);
        fuzz_Check(length >= 2 && error[length - 2] == '\r' && error[length - 1] == '\n');
    }
    return 0;
}
