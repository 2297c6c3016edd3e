// The animated colours and values: constants, control registers and
// waveforms of the model draw's time.
#include "gfx/anim.h"
#include "gfx/model_draw.h"
#include "render/render.h"
#include "world/world.h"

namespace {

constexpr float kByte = 1.0f / 255.0f;

// The signed 32-bit product t x d, wrapping, shifted arithmetically.
int32_t anim_Scaled(int32_t t, int32_t d, int shift) {
    return static_cast<int32_t>(static_cast<uint32_t>(t) * static_cast<uint32_t>(d)) >> shift;
}

// Truncated toward zero; what no 32-bit integer holds (NaN, huge) gives 0.
int32_t anim_Truncate(float v) {
    if (!(v > -2147483648.0f && v < 2147483648.0f)) return 0;
    return static_cast<int32_t>(v);
}

// The register's value or the waveform's for a kind that animates, 0 for
// the others. Every kind samples the waveform (kind 0, flat, where it has
// none) and the pick is a select, so mixed kinds cost no mispredicted jumps.
template <typename Record>
int32_t anim_Drive(const Record* r) {
    const uint32_t kind = r->kind;
    const bool wave = kind >= 16 && kind != kAnimConstant && kind != kAnimRegister;
    const int32_t w = wave_Sample(&wave_Shared, wave ? kind : 0,
                                  anim_WavePhase(model_Words.drawTime, r->rate, r->parameter));
    const int32_t reg = anim_ReadRegister(r->parameter);
    return kind == kAnimRegister ? reg : wave ? w : 0;
}

}  // namespace

int32_t anim_ReadRegister(uint32_t index) {
    return index < static_cast<uint32_t>(kCtrlRegCount) ? ctrlreg_Values[index] : 0;
}

int32_t anim_WavePhase(uint32_t timeMs, uint16_t rate, uint8_t parameter) {
    const uint32_t s = timeMs * 256u / 1000u;
    return static_cast<int32_t>(static_cast<uint16_t>(s * rate)) + parameter * 256;
}

void anim_EvalColor(const AnimColor* r, float out[3]) {
    // The constant is A moved by none of the way to B.
    const int32_t t = anim_Drive(r);
    const float scale = r->kind < 16 ? 0.0f : kByte;
    for (int i = 0; i < 3; ++i) {
        const int shift = 16 - 8 * i;
        const int32_t a = static_cast<int32_t>(r->a >> shift & 0xFF), b = static_cast<int32_t>(r->b >> shift & 0xFF);
        out[i] = static_cast<float>(a + anim_Scaled(t, b - a, 16)) * scale;
    }
}

float anim_EvalValue(const AnimValue* r) {
    const int32_t t = anim_Drive(r);
    const float value = static_cast<float>(anim_Scaled(t, r->b - r->a, 8) + r->a * 256);
    return r->kind < 16 ? 0.0f : value;
}

uint32_t anim_PackColor(float red, float green, float blue) {
    const auto channel = [](float v) { return static_cast<uint32_t>(anim_Truncate(v * 255.0f)); };
    return channel(red) * 65536u + channel(green) * 256u + channel(blue);
}
