// The fixed-point operations against their float and libm equivalents.
// Every input of a measured call changes each iteration, so no part of the
// work can be lifted out of the loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "ratio_report.h"
#include "runtime/math_fixed.h"
#include "runtime/math_render.h"

namespace {

// The constructor of this global fills the sine table during static initialisation, so the table
// is ready before the first benchmark runs and its cost falls in no measurement.
struct Setup {
    Setup() { math_InitSineTable(); }
} setup;

// The next pose: every angle steps by its own irrational fraction of a
// turn.
void pose_Step(FixPose* p) {
    // As fractions of 2^32 the three steps are about 0.618, 0.414 and 0.732, so the angles drift
    // apart and do not fall into a short cycle.
    p->yaw += 0x9E3779B9u;
    p->pitch += 0x6A09E667u;
    p->roll += 0xBB67AE85u;
}

// Keeps a float angle within one turn. A single subtraction is enough while a starts in range and
// step is under a turn: 6.0 + 0.618 = 6.618 goes back to about 0.335.
float angle_Step(float a, float step) {
    a += step;
    return a > 6.2831853f ? a - 6.2831853f : a;
}

void SinCosFixed(benchmark::State& state) {
    BinAngle a = 0x12345;
    for (auto _ : state) {
        int32_t s, c;
        math_SinCos(a, &s, &c);
        // Both results must be marked as used, or the compiler could drop the work behind the one
        // that is not.
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
        a += 0x9E3779B9u;
    }
}
BENCHMARK(SinCosFixed);

void SinCosLibm(benchmark::State& state) {
    float a = 0.1f;
    for (auto _ : state) {
        float s = sinf(a), c = cosf(a);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
        // The step is 0.618 radians, not 0.618 of a turn as in SinCosFixed, so the two loops visit
        // different angles.
        a = angle_Step(a, 0.61803398f);
    }
}
BENCHMARK(SinCosLibm);

void FixMatrixFromAngles(benchmark::State& state) {
    // The same starting pose and steps as in RenderMatrixFromAngles, so both builders work through
    // the same sequence of angles.
    FixPose p = {{1, 2, 3}, 0x12345678, 0x0ABCDEF0, 0x3456789A};
    FixMatrix m;
    for (auto _ : state) {
        math_FixMatrixFromAngles(&m, &p);
        benchmark::DoNotOptimize(m);
        pose_Step(&p);
    }
}
BENCHMARK(FixMatrixFromAngles);

void RenderMatrixFromAngles(benchmark::State& state) {
    FixPose p = {{1, 2, 3}, 0x12345678, 0x0ABCDEF0, 0x3456789A};
    RenderMatrix r;
    for (auto _ : state) {
        math_RenderMatrixFromAngles(&r, &p);
        benchmark::DoNotOptimize(r);
        pose_Step(&p);
    }
}
BENCHMARK(RenderMatrixFromAngles);

// The float baseline for both matrix builders: six libm calls, then the nine entries of yaw times
// pitch times roll. It builds the rotation alone; the pose's first three numbers have no
// counterpart here.
void FloatMatrixFromAngles(benchmark::State& state) {
    float yaw = 0.3f, pitch = 0.2f, roll = 0.1f;
    for (auto _ : state) {
        const float cy = cosf(yaw), sy = sinf(yaw), cp = cosf(pitch), sp = sinf(pitch), cr = cosf(roll),
                    sr = sinf(roll);
        float m[3][3] = {{cy * cp, cy * sp * sr - sy * cr, cy * sp * cr + sy * sr},
                         {sy * cp, sy * sp * sr + cy * cr, sy * sp * cr - cy * sr},
                         {-sp, cp * sr, cp * cr}};
        benchmark::DoNotOptimize(m);
        yaw = angle_Step(yaw, 0.61803398f);
        pitch = angle_Step(pitch, 0.41421356f);
        roll = angle_Step(roll, 0.73205081f);
    }
}
BENCHMARK(FloatMatrixFromAngles);

void FixMultiply(benchmark::State& state) {
    FixMatrix a, b, out;
    const FixPose pa = {{1, 2, 3}, 0x12345678, 0x0ABCDEF0, 0x3456789A};
    const FixPose pb = {{4, 5, 6}, 0x22345678, 0x1ABCDEF0, 0x4456789A};
    math_FixMatrixFromAngles(&a, &pa);
    math_FixMatrixFromAngles(&b, &pb);
    for (auto _ : state) {
        // The operands keep their values; passing them through DoNotOptimize makes the compiler
        // assume they changed, which keeps the multiply inside the loop.
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        math_FixMultiply(&a, &b, &out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(FixMultiply);

void FloatMultiply3x3(benchmark::State& state) {
    float a[3][3] = {{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, {0.7f, 0.8f, 0.9f}};
    float b[3][3] = {{0.9f, 0.8f, 0.7f}, {0.6f, 0.5f, 0.4f}, {0.3f, 0.2f, 0.1f}};
    float out[3][3];
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(FloatMultiply3x3);

void RenderMultiply(benchmark::State& state) {
    RenderMatrix a, b;
    math_MatRotateX(&a, 0.3f);
    math_MatRotateY(&b, 0.7f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(math_MatMultiply(&a, &b));
    }
}
BENCHMARK(RenderMultiply);

// The last two strings of a row are the names BENCHMARK registers, so renaming a function means
// changing its rows too.
const BenchRatio ratios[] = {
    {"math_SinCos / sinf+cosf", "SinCosFixed", "SinCosLibm"},
    {"math_FixMatrixFromAngles / float builder", "FixMatrixFromAngles", "FloatMatrixFromAngles"},
    {"math_RenderMatrixFromAngles / float builder", "RenderMatrixFromAngles", "FloatMatrixFromAngles"},
    {"math_FixMultiply / float 3x3 multiply", "FixMultiply", "FloatMultiply3x3"},
    {"math_MatMultiply / float 3x3 multiply", "RenderMultiply", "FloatMultiply3x3"},
};

}  // namespace
