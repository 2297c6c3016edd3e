// Fixed-point world math. Products are formed in 64 bits and shifted
// arithmetically; the low 32 bits of the result are kept, so sums wrap as
// the 32-bit words they are stored in, without signed overflow.
#include "runtime/math_fixed.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <utility>

int32_t math_SineTable[kSineTableSize];
int32_t* const math_CosineTable = &math_SineTable[256];
uint32_t math_Random3State;

// Process lifetime: the other three stream words, zero at program start, and
// the general generator's word, 1 at program start.
constexpr uint32_t kGeneralStart = 1;
static struct {
    uint32_t random1, random2, random4;
    uint32_t general = kGeneralStart;
} g_math;

namespace {

inline int32_t lo32(int64_t v) { return static_cast<int32_t>(v); }
inline int32_t add32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t sub32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t mulShift(int64_t a, int64_t b, int n) { return lo32((a * b) >> n); }

// The binary angle of an atan2 result: radians times 2^31 / pi, truncated
// toward zero to 64 bits, of which the low 32 are kept (+pi gives 0x80000000).
BinAngle angleFromAtan2(double y, double x) {
    const double k = 683565275.5764316;
    return static_cast<BinAngle>(static_cast<int64_t>(std::trunc(std::atan2(y, x) * k)));
}

uint32_t stepRandom(uint32_t* state) {
    uint32_t x = *state;
    x = std::rotl(std::rotl(x, 11) + x, 4) ^ 1u;
    *state = x;
    return x & 0xFFFFu;
}

// Rows of four words; the left multiplications by Ry and Rz shift every
// product separately before adding, as the builders are defined.
void leftMultiplyPitch(int32_t t[3][4], int32_t s, int32_t c, int cols) {
    for (int k = 0; k < cols; ++k) {
        const int32_t r0 = t[0][k], r2 = t[2][k];
        t[0][k] = add32(mulShift(c, r0, 22), mulShift(-s, r2, 22));
        t[2][k] = add32(mulShift(s, r0, 22), mulShift(c, r2, 22));
    }
}

void leftMultiplyYaw(int32_t t[3][4], int32_t s, int32_t c, int cols) {
    for (int k = 0; k < cols; ++k) {
        const int32_t r0 = t[0][k], r1 = t[1][k];
        t[0][k] = add32(mulShift(c, r0, 22), mulShift(-s, r1, 22));
        t[1][k] = add32(mulShift(s, r0, 22), mulShift(c, r1, 22));
    }
}

// Rz(yaw) Ry(pitch) Rx(roll) into the three rows of t, starting from the
// three rows already in t (the identity scaled by scale6, 2.22) and skipping
// zero angles; cols is 3, or 4 to carry a translation column through.
void rotateByAngles(int32_t t[3][4], BinAngle yaw, BinAngle pitch, BinAngle roll, int32_t scale6, int cols) {
    int32_t s, c;
    if (roll != 0) {
        math_SinCos(roll, &s, &c);
        const int32_t rx[3][3] = {{kRotOne, 0, 0}, {0, c, -s}, {0, s, c}};
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) t[r][k] = mulShift(scale6, rx[r][k], 22);
    }
    if (pitch != 0) {
        math_SinCos(pitch, &s, &c);
        leftMultiplyPitch(t, s, c, cols);
    }
    if (yaw != 0) {
        math_SinCos(yaw, &s, &c);
        leftMultiplyYaw(t, s, c, cols);
    }
}

void setDiagonal(int32_t t[3][4], int32_t d) {
    std::memset(t, 0, sizeof(int32_t) * 12);
    t[0][0] = t[1][1] = t[2][2] = d;
}

void storeRows(FixMatrix* out, const int32_t t[3][4]) {
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 4; ++k) out->m[r][k] = t[r][k];
}

void setTranslation(int32_t t[3][4], const FixVec& p) {
    t[0][3] = p.x;
    t[1][3] = p.y;
    t[2][3] = p.z;
}

// The three builders: rotation scaled by scale6 (2.22), translation = pos.
void buildFromPose(FixMatrix* out, const FixPose* pose, int32_t scale6, bool carryTranslation) {
    int32_t t[3][4];
    setDiagonal(t, scale6);
    if (carryTranslation) setTranslation(t, pose->pos);
    rotateByAngles(t, pose->yaw, pose->pitch, pose->roll, scale6, carryTranslation ? 4 : 3);
    setTranslation(t, pose->pos);
    storeRows(out, t);
}

struct Col {
    int32_t x, y, z;
};

Col column(const FixMatrix* m, int k) { return {m->m[0][k], m->m[1][k], m->m[2][k]}; }

Col cross22(Col a, Col b) {
    return {sub32(mulShift(a.y, b.z, 22), mulShift(a.z, b.y, 22)),
            sub32(mulShift(a.z, b.x, 22), mulShift(a.x, b.z, 22)),
            sub32(mulShift(a.x, b.y, 22), mulShift(a.y, b.x, 22))};
}

}  // namespace

int32_t math_TruncToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

void math_ResetFixed() {
    std::memset(math_SineTable, 0, sizeof math_SineTable);
    math_ResetRandom();
}

void math_InitSineTable() {
    const double step = 2.0 * std::numbers::pi / 1024.0;
    double a = 0.0;
    for (int i = 0; i < kSineTableSize; ++i) {
        math_SineTable[i] = static_cast<int32_t>(std::sin(a) * 4194304.0);
        a += step;
    }
}

void math_SinCos(BinAngle angle, int32_t* sine, int32_t* cosine) {
    const uint32_t i = angle >> 22;
    const int64_t f = angle & 0x3FFFFF;
    const int32_t* t = math_SineTable;
    const int32_t* c = math_CosineTable;
    *sine = t[i] + mulShift(t[i + 1] - t[i], f, 22);
    *cosine = c[i] + mulShift(c[i + 1] - c[i], f, 22);
}

void math_SinCosFast(BinAngle angle, int32_t* sine, int32_t* cosine) {
    const uint32_t i = (angle + 0x200000u) >> 22;
    *sine = math_SineTable[i];
    *cosine = math_CosineTable[i];
}

void math_AnglesFromMatrix(FixPose* out, const FixMatrix* mat) {
    const auto& m = mat->m;
    const BinAngle yaw = angleFromAtan2(m[1][0], m[0][0]);
    int32_t s, c;
    math_SinCos(yaw, &s, &c);
    const int64_t negM10 = -static_cast<int64_t>(m[1][0]);
    const int32_t b = sub32(mulShift(m[0][0], c, 22), mulShift(negM10, s, 22));
    const BinAngle pitch = angleFromAtan2(m[2][0], b);

    int32_t s2, c2;
    math_SinCos(pitch, &s2, &c2);
    const int64_t negM12 = -static_cast<int64_t>(m[1][2]);
    const int32_t a = sub32(mulShift(m[0][2], c, 22), mulShift(negM12, s, 22));
    const int32_t n = add32(mulShift(m[0][2], s, 22), mulShift(negM12, c, 22));
    const int32_t d = sub32(mulShift(m[2][2], c2, 22), mulShift(a, s2, 22));
    const BinAngle roll = angleFromAtan2(n, d);

    out->pos = {m[0][3], m[1][3], m[2][3]};
    out->yaw = yaw;
    out->pitch = pitch;
    out->roll = roll;
}

// Kept in 64 bits and saturated: the 32-bit form wraps past about 2980 world
// units and would make a far object look near.
int32_t math_FastDistance(int32_t a, int32_t b, int32_t c) {
    int32_t hi = a, mid = b, lo = c;
    if (hi < mid) std::swap(hi, mid);
    if (mid < lo) std::swap(mid, lo);
    if (hi < mid) std::swap(hi, mid);
    const int64_t d =
        static_cast<int64_t>(hi) + ((11 * static_cast<int64_t>(mid)) >> 5) + (static_cast<int64_t>(lo) >> 2);
    if (d > INT32_MAX) return INT32_MAX;
    if (d < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(d);
}

// The squared length and its root are 64-bit, so vectors longer than about
// 181 world units normalise correctly; shorter ones give the 32-bit results.
void math_FixNormalize(int32_t* x, int32_t* y, int32_t* z) {
    const int64_t vx = *x, vy = *y, vz = *z;
    const int64_t q = ((vx * vx) >> 16) + ((vy * vy) >> 16) + ((vz * vz) >> 16);
    const int64_t r = std::llround(std::sqrt(static_cast<double>(q)));
    const int64_t len = (r << 8) | 0x80;
    *x = lo32(vx * 65536 / len);
    *y = lo32(vy * 65536 / len);
    *z = lo32(vz * 65536 / len);
}

void math_FixCross(FixVec* out, const FixVec* a, const FixVec* b) {
    const FixVec r = {sub32(mulShift(a->y, b->z, 16), mulShift(a->z, b->y, 16)),
                      sub32(mulShift(a->z, b->x, 16), mulShift(a->x, b->z, 16)),
                      sub32(mulShift(a->x, b->y, 16), mulShift(a->y, b->x, 16))};
    *out = r;
}

void math_SeedRandom1(uint32_t seed) { g_math.random1 = seed; }
void math_SeedRandom2(uint32_t seed) { g_math.random2 = seed; }
void math_SeedRandom4(uint32_t seed) { g_math.random4 = seed; }
uint32_t math_Random1() { return stepRandom(&g_math.random1); }
uint32_t math_Random2() { return stepRandom(&g_math.random2); }
uint32_t math_Random3() { return stepRandom(&math_Random3State); }
uint32_t math_Random4() { return stepRandom(&g_math.random4); }

// A linear congruential step; the draw is bits 16..30 of the new word.
uint32_t math_RandomGeneral() {
    g_math.general = g_math.general * 1103515245u + 12345u;
    return (g_math.general >> 16) & 0x7FFFu;
}
void math_SeedRandomGeneral(uint32_t seed) { g_math.general = seed; }

void math_ResetRandom() {
    g_math = {};
    math_Random3State = 0;
}

void math_FixIdentity(FixMatrix* m) {
    std::memset(m->m, 0, sizeof m->m);
    m->m[0][0] = m->m[1][1] = m->m[2][2] = kRotOne;
}

void math_FixRotationAxis(FixMatrix* m, int32_t axis, int32_t cosine, int32_t sine) {
    std::memset(m->m, 0, sizeof m->m);
    auto& r = m->m;
    if (axis == 0) {
        r[0][0] = kRotOne;
        r[1][1] = cosine, r[1][2] = -sine;
        r[2][1] = sine, r[2][2] = cosine;
    } else if (axis == 1) {
        r[0][0] = cosine, r[0][2] = -sine;
        r[1][1] = kRotOne;
        r[2][0] = sine, r[2][2] = cosine;
    } else {
        r[0][0] = cosine, r[0][1] = -sine;
        r[1][0] = sine, r[1][1] = cosine;
        r[2][2] = kRotOne;
    }
}

void math_FixTranslate(FixMatrix* m, int32_t x, int32_t y, int32_t z) {
    math_FixIdentity(m);
    m->m[0][3] = x;
    m->m[1][3] = y;
    m->m[2][3] = z;
}

void math_FixMultiply(const FixMatrix* a, const FixMatrix* b, FixMatrix* out) {
    int32_t t[3][4];
    const auto& A = a->m;
    const auto& B = b->m;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            const int64_t sum = static_cast<int64_t>(A[i][0]) * B[0][j] +
                                static_cast<int64_t>(A[i][1]) * B[1][j] +
                                static_cast<int64_t>(A[i][2]) * B[2][j] + 0x200000;
            t[i][j] = lo32(sum >> 22);
        }
        t[i][3] = add32(A[i][3], t[i][3]);
    }
    storeRows(out, t);
}

void math_FixInverse(const FixMatrix* m, FixMatrix* out) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out->m[i][j] = m->m[j][i];
        out->m[i][3] = lo32(-static_cast<int64_t>(m->m[i][3]));
    }
}

// The reciprocal of the squared scale only fits its 32-bit word for scales
// of 2897..2097151 (about 0.044 to just under 32.0); a scale outside that
// range (0 and negative magnitudes included) is taken at the nearest end.
void math_FixInverseScaled(const FixMatrix* m, FixMatrix* out, int32_t scale) {
    int64_t mag = std::llabs(static_cast<int64_t>(scale));
    if (mag < 2897) mag = 2897;
    if (mag > 2097151) mag = 2097151;
    const int64_t s6 = mag << 6;
    const uint64_t s2 = static_cast<uint64_t>((s6 * s6) >> 22);
    const int64_t inv = static_cast<int64_t>((uint64_t{1} << 44) / s2);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out->m[i][j] = mulShift(inv, m->m[j][i], 22);
        out->m[i][3] = lo32(-static_cast<int64_t>(m->m[i][3]));
    }
    out->m[3][3] = kRotOne;
}

void math_FixMatrixFromAngles(FixMatrix* out, const FixPose* pose) {
    buildFromPose(out, pose, kRotOne, false);
}

// The second routine carries the translation column through the rotations
// and then overwrites it; the result is the same matrix.
void math_FixMatrixFromAngles2(FixMatrix* out, const FixPose* pose) {
    buildFromPose(out, pose, kRotOne, true);
}

void math_FixMatrixFromAnglesScaled(FixMatrix* out, const FixPose* pose, int32_t scale) {
    buildFromPose(out, pose, static_cast<int32_t>(static_cast<uint32_t>(scale) << 6), false);
}

void math_FixOrthonormalize(FixMatrix* m) {
    Col c[3] = {column(m, 0), column(m, 1), column(m, 2)};
    c[0] = cross22(c[1], c[2]);
    c[1] = cross22(c[2], c[0]);
    c[2] = cross22(c[0], c[1]);
    for (int k = 0; k < 3; ++k) {
        const double x = c[k].x, y = c[k].y, z = c[k].z;
        const double len = std::sqrt(x * x + y * y + z * z);
        if (len != 0.0) {
            const double f = 4194304.0 / len;
            c[k] = {math_TruncToInt(x * f), math_TruncToInt(y * f), math_TruncToInt(z * f)};
        }
        m->m[0][k] = c[k].x;
        m->m[1][k] = c[k].y;
        m->m[2][k] = c[k].z;
    }
}

void math_FixRotationFromAngles(FixMatrix* m, BinAngle yaw, BinAngle pitch, BinAngle roll) {
    FixMatrix r;
    int32_t t[3][4];
    setDiagonal(t, kRotOne);
    rotateByAngles(t, yaw, pitch, roll, kRotOne, 3);
    storeRows(&r, t);
    math_FixMultiply(m, &r, m);
}

void math_FixTransformPoint(const FixMatrix* m, const FixVec* p, FixVec* out) {
    int32_t r[3];
    for (int i = 0; i < 3; ++i) {
        const int64_t sum = static_cast<int64_t>(m->m[i][0]) * p->x +
                            static_cast<int64_t>(m->m[i][1]) * p->y +
                            static_cast<int64_t>(m->m[i][2]) * p->z + 0x200000;
        r[i] = add32(m->m[i][3], lo32(sum >> 22));
    }
    *out = {r[0], r[1], r[2]};
}

void math_FixRotateVector(const FixMatrix* m, const FixVec* v, FixVec* out) {
    int32_t r[3];
    for (int i = 0; i < 3; ++i) {
        const int64_t sum = static_cast<int64_t>(m->m[i][0]) * v->x +
                            static_cast<int64_t>(m->m[i][1]) * v->y +
                            static_cast<int64_t>(m->m[i][2]) * v->z + 0x200000;
        r[i] = lo32(sum >> 22);
    }
    *out = {r[0], r[1], r[2]};
}

void math_FixAxisVector(const FixMatrix* m, FixVec* out) {
    *out = {m->m[0][0] >> 6, m->m[1][0] >> 6, m->m[2][0] >> 6};
}
