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

// Red, green and blue in 0-1 for colours within 0-255.
void anim_EvalColor(const AnimColor* record, float out[3]);
// An integer in 1/256 units of a and b.
float anim_EvalValue(const AnimValue* record);
// 0x00RRGGBB of channels truncated from 255ths, unclamped: above 1.0 a
// channel carries into the next.
uint32_t anim_PackColor(float red, float green, float blue);
// The 8.8 waveform phase at draw time timeMs: rate periods a second, offset
// by parameter/256 of a period.
int32_t anim_WavePhase(uint32_t timeMs, uint16_t rate, uint8_t parameter);
// A control register's value; 0 for a number past the table.
int32_t anim_ReadRegister(uint32_t index);
