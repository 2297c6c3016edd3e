// Waveform tables. Entries are truncated toward zero from doubles.
#include "render/wave.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "runtime/math_fixed.h"

// The one table every caller of wave_Sample may share; wave_InitTables must have filled it first,
// since until then it is all zeros.
WaveTable wave_Shared;

namespace {

constexpr double kStep = 2.0 * std::numbers::pi / 256.0;

// Going through int32_t drops the fraction, so v has to stay from 0 to below 256. The sine at
// entry 0 is 127.5 and is stored as 127.
uint8_t toByte(double v) { return static_cast<uint8_t>(static_cast<int32_t>(v)); }

// Blends an entry with the next one into an 8.8 result; entry 255 blends into entry 0, so the
// period closes. Entries 100 and 110 at fraction 128 give 10 * 128 + 25600 = 26880, which is 105 *
// 256.
int32_t interpolate(const uint8_t* table, int32_t index, int32_t fraction) {
    const int32_t a = table[index], b = table[(index + 1) & 255];
    return (b - a) * fraction + a * 256;
}

}  // namespace

void wave_SmoothNoise(uint8_t noise[256], const uint32_t draws[256]) {
    uint32_t n[256], b[256];
    for (int k = 0; k < 256; ++k) n[k] = draws[k] & 0xFFFu;
    // This can work in place because even entries read only odd ones, which the loop leaves alone.
    for (int k = 0; k < 256; k += 2) n[k] = (n[(k - 1) & 255] + n[(k + 1) & 255]) >> 1;
    for (int k = 0; k < 256; ++k) b[k] = n[(k - 1) & 255] + 2 * n[k] + n[(k + 1) & 255];
    for (int k = 0; k < 256; ++k) n[k] = b[(k - 1) & 255] + 2 * b[k] + b[(k + 1) & 255];
    // Each pass multiplies the total weight by 4, so the largest sum is 4095 * 16 = 65520, whose
    // top byte is 255.
    for (int k = 0; k < 256; ++k) noise[k] = static_cast<uint8_t>(n[k] >> 8);
}

WaveTable* wave_InitTables(WaveTable* t) {
    for (int i = 0; i < 256; ++i) {
        const double x = i * kStep;
        t->square[i] = i < 128 ? 255 : 0;
        t->sine[i] = toByte((std::sin(x) + 1.0) * 127.5);
        t->cosine[i] = toByte((std::cos(x) + 1.0) * 127.5);
        t->triangle[i] = toByte(i < 128 ? 2 * i : (255 - i) * 2);
        t->sawUp[i] = static_cast<uint8_t>(i);
        t->sawDown[i] = static_cast<uint8_t>(255 - i);
        t->halfSine[i] = i < 128 ? toByte(std::sin(x) * 255.0) : 0;
        // A half sine squeezed into the first quarter of the period, peaking at entry 32.
        t->pulse[i] = i < 64 ? toByte(std::sin(i * 2.0 * std::numbers::pi / 128.0) * 255.0) : 0;
        t->modulatedSine[i] =
            toByte((std::sin(i * 2.0 * std::numbers::pi / 512.0) * std::sin(i * 7 * kStep) + 1.0) * 127.5);
    }
    uint32_t draws[256];
    for (uint32_t& d : draws) d = math_RandomGeneral();
    wave_SmoothNoise(t->noise, draws);
    std::memset(t->extra, 0, sizeof t->extra);
    return t;
}

int32_t wave_Sample(const WaveTable* t, uint32_t type, int32_t phase) {
    // Phase -1 gives index 255 and fraction 255, the end of the preceding period.
    const int32_t index = (phase >> 8) & 255;
    const int32_t fraction = phase & 255;
    switch (type & 15) {
    case 1: return t->square[index] << 8;
    case 2: return t->sine[index] << 8;
    case 3: return t->triangle[index] << 8;
    case 4: return t->sawUp[index] << 8;
    case 5: return t->sawDown[index] << 8;
    case 6: return static_cast<int32_t>(math_RandomGeneral() & 0xFFFu) << 4;
    case 7: return interpolate(t->noise, index, fraction);
    case 8: return t->halfSine[index] << 8;
    case 9: return t->pulse[index] << 8;
    case 10: return interpolate(t->modulatedSine, index, fraction);
    case 15: return t->extra[index] << 8;
    default: return 0;
    }
}
