// Reads bytes as the line description mk3di writes a model from: an
// accepted description gives a file whose collision blob is exactly its
// seven arrays, whose parts' runs of faces, vertices and normals fit their
// arrays, and whose every block lies inside the file.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mk3di/model_write.h"

namespace {

uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    if (at + 4 > b.size()) std::abort();
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

bool asksForMuch(const std::string& text) {
    size_t run = 0;
    bool hex = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 'x' && run == 1 && text[i - 1] == '0') {
            hex = true;
            run = 0;
            continue;
        }
        const bool digit = hex ? std::isxdigit(c) != 0 : std::isdigit(c) != 0;
        if (!digit) {
            run = 0;
            hex = false;
            continue;
        }
        if (++run >= (hex ? 5u : 6u)) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (asksForMuch(text)) return 0;
    std::vector<uint8_t> out;
    if (!modelwrite_Build(text, &out).empty()) return 0;
    if (out.size() < 240 || out[0] != 'G' || out[1] != 'P') std::abort();
    const uint64_t attaches = u32(out, 176);
    const uint64_t textures = u32(out, 236 + 48 * attaches);
    const size_t collision = 236 + 48 * attaches + 4 + 60 * textures;
    const uint64_t blob = u32(out, collision + 4);
    if (collision + 136 + blob > out.size()) std::abort();
    static const uint64_t kItem[7] = {8, 8, 44, 128, 12, 16, 96};
    uint64_t counts[7], sum = 0;
    for (int k = 0; k < 7; ++k) {
        counts[k] = u32(out, collision + 48 + 8 * size_t(k));
        sum += counts[k] * kItem[k];
    }
    if (sum != blob) std::abort();
    // The parts follow A, B and C; their runs of A (4), C (12) and B (20).
    const size_t parts = collision + 136 + 8 * counts[0] + 8 * counts[1] + 44 * counts[2];
    uint64_t runs[3] = {0, 0, 0};
    for (uint64_t p = 0; p < counts[3]; ++p)
        for (int k = 0; k < 3; ++k) runs[k] += u32(out, parts + 128 * p + 4 + 8 * size_t(k));
    if (runs[0] > counts[0] || runs[1] > counts[2] || runs[2] > counts[1]) std::abort();
    return 0;
}
