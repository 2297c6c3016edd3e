// Fixed-point world math: 16.16 positions, 2.22 rotations, binary angles,
// the sine table, the four random streams, the general generator and the
// object matrix.
#pragma once

#include <cstdint>

// 16.16 world position or vector; x and y horizontal, z up.
struct FixVec {
    int32_t x, y, z;
};

// 2^32 is one full turn; arithmetic wraps.
using BinAngle = uint32_t;

// Position and attitude, six words in this order.
struct FixPose {
    FixVec pos;
    BinAngle yaw, pitch, roll;
};

// Object matrix: m[r][c] for r < 3 is rotation (c < 3, 2.22) and translation
// (c == 3, 16.16). Row 3 is the fourth row of the 16-word block that identity,
// translation, axis rotation, the scaled inverse and the render conversion
// also write; no operation reads it.
struct FixMatrix {
    int32_t m[4][4];
};

constexpr int32_t kFixOne = 0x10000;   // 1.0 in 16.16
constexpr int32_t kRotOne = 0x400000;  // 1.0 in 2.22

constexpr int kSineTableSize = 1281;  // a turn and a quarter in 1024 steps

// Process lifetime: the table, filled by math_InitSineTable at start-up; the
// third stream's word.
extern int32_t math_SineTable[kSineTableSize];
extern int32_t* const math_CosineTable;  // &math_SineTable[256]
extern uint32_t math_Random3State;       // travels in fired-round messages
// Back to the values at program start: the table empty, every stream at 0.
void math_ResetFixed();

void math_InitSineTable();
void math_SinCos(BinAngle angle, int32_t* sine, int32_t* cosine);
void math_SinCosFast(BinAngle angle, int32_t* sine, int32_t* cosine);

void math_AnglesFromMatrix(FixPose* out, const FixMatrix* m);
int32_t math_FastDistance(int32_t a, int32_t b, int32_t c);
void math_FixNormalize(int32_t* x, int32_t* y, int32_t* z);
void math_FixCross(FixVec* out, const FixVec* a, const FixVec* b);

// The four 16-bit streams; stream 3 has no seed and is read and written
// directly through math_Random3State.
void math_SeedRandom1(uint32_t seed);
void math_SeedRandom2(uint32_t seed);
void math_SeedRandom4(uint32_t seed);
uint32_t math_Random1();
uint32_t math_Random2();
uint32_t math_Random3();
uint32_t math_Random4();
// The general generator: 0..32767 per draw, never seeded by the program, so
// its sequence is the same in every run.
uint32_t math_RandomGeneral();
void math_SeedRandomGeneral(uint32_t seed);
// The four stream words back to 0 and the general generator back to its
// first draw, as at program start.
void math_ResetRandom();

void math_FixIdentity(FixMatrix* m);
void math_FixRotationAxis(FixMatrix* m, int32_t axis, int32_t cosine, int32_t sine);
void math_FixTranslate(FixMatrix* m, int32_t x, int32_t y, int32_t z);
void math_FixMultiply(const FixMatrix* a, const FixMatrix* b, FixMatrix* out);
void math_FixInverse(const FixMatrix* m, FixMatrix* out);
void math_FixInverseScaled(const FixMatrix* m, FixMatrix* out, int32_t scale);
void math_FixMatrixFromAngles(FixMatrix* out, const FixPose* pose);
void math_FixMatrixFromAngles2(FixMatrix* out, const FixPose* pose);
void math_FixMatrixFromAnglesScaled(FixMatrix* out, const FixPose* pose, int32_t scale);
void math_FixOrthonormalize(FixMatrix* m);
void math_FixRotationFromAngles(FixMatrix* m, BinAngle yaw, BinAngle pitch, BinAngle roll);
void math_FixTransformPoint(const FixMatrix* m, const FixVec* p, FixVec* out);
void math_FixRotateVector(const FixMatrix* m, const FixVec* v, FixVec* out);
void math_FixAxisVector(const FixMatrix* m, FixVec* out);

// Float to integer, truncated toward zero and saturated to the 32-bit range
// (NaN gives 0).
int32_t math_TruncToInt(double value);
