// The animated colours and values of model files, model light points and
// materials: a constant, a control register, or a waveform of the model
// draw's time.
//
// AnimColor, 12 bytes: u8 kind, u8 parameter (phase offset in 1/256 period,
// or the register of kind 0x71), u16 rate (periods per second), u32 colour
// A and u32 colour B (0x00RRGGBB). AnimValue, 8 bytes: the same head, then
// i16 a and i16 b. Kinds 0-15 are not animated, 0x18 is the constant A,
// 0x71 follows a control register (16.16, 65536 = 1.0), and any other kind
// is the waveform of its low four bits.
#pragma once

#include <cstdint>

#include "gfx/gfx_game.h"
#include "gfx/model_draw.h"

struct AnimColor {
    uint8_t kind;
    uint8_t parameter;
    uint16_t rate;
    uint32_t a, b;
};
static_assert(sizeof(AnimColor) == 12);

struct AnimValue {
    uint8_t kind;
    uint8_t parameter;
    uint16_t rate;
    int16_t a, b;
};
static_assert(sizeof(AnimValue) == 8);

constexpr uint8_t kAnimConstant = 0x18;
constexpr uint8_t kAnimRegister = 0x71;

// A control register's value (the game's table); 0 for a number past it.
inline int32_t anim_ReadRegister(uint32_t index) { return gfx_ReadRegister(index); }

// The 8.8 waveform phase at draw time timeMs: rate periods a second, offset
// by parameter/256 of a period.
inline int32_t anim_WavePhase(uint32_t timeMs, uint16_t rate, uint8_t parameter) {
    const uint32_t s = timeMs * 256u / 1000u;
    return static_cast<int32_t>(static_cast<uint16_t>(s * rate)) + parameter * 256;
}

// The evaluators run per light and per material every frame, so they are
// inline: the constant reads no register and samples no waveform.

// How far from A toward B an animated kind stands (16.16): 0 for the
// constant, the register for kind 0x71, else the waveform at draw time.
template <typename Record>
inline int32_t anim_Drive(const Record* r) {
    if (r->kind == kAnimConstant) return 0;
    if (r->kind == kAnimRegister) return anim_ReadRegister(r->parameter);
    return gfx_SampleWave(r->kind, anim_WavePhase(model_Words.drawTime, r->rate, r->parameter));
}

// The signed 32-bit product t x d, wrapping, shifted arithmetically.
inline int32_t anim_Scaled(int32_t t, int32_t d, int shift) {
    return static_cast<int32_t>(static_cast<uint32_t>(t) * static_cast<uint32_t>(d)) >> shift;
}

// Red, green and blue in 0-1 for colours within 0-255.
inline void anim_EvalColor(const AnimColor* r, float out[3]) {
    if (r->kind < 16) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    const int32_t t = anim_Drive(r);
    for (int i = 0; i < 3; ++i) {
        const int shift = 16 - 8 * i;
        const int32_t a = static_cast<int32_t>(r->a >> shift & 0xFF), b = static_cast<int32_t>(r->b >> shift & 0xFF);
        out[i] = static_cast<float>(a + anim_Scaled(t, b - a, 16)) * (1.0f / 255.0f);
    }
}

// An integer in 1/256 units of a and b.
inline float anim_EvalValue(const AnimValue* r) {
    if (r->kind < 16) return 0.0f;
    return static_cast<float>(anim_Scaled(anim_Drive(r), r->b - r->a, 8) + r->a * 256);
}

// 0x00RRGGBB of channels truncated from 255ths, unclamped: above 1.0 a
// channel carries into the next.
uint32_t anim_PackColor(float red, float green, float blue);
