/*
 * Checks the 256-entry waveform tables and the function that reads them. The fixture builds a new
 * table for each test, so a test may overwrite entries freely. A sample is a table entry times
 * 256: bits 8 to 15 of the phase pick the entry, and the low byte is a fraction that the noise and
 * modulated sine types use to blend towards the next entry. Noise depends on the state of the
 * shared random generator, so tests that compare it reset that generator first.
 */
#include "render/wave.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "runtime/math_fixed.h"

namespace {

class Wave : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before wave_InitTables, which draws the noise from this generator; otherwise
        // the noise would depend on which tests ran earlier.
        math_ResetRandom();
        wave_InitTables(&table);
    }
    WaveTable table;
};

// The entries sit at the turning points of each shape. The triangle climbs by two, from 2 at index
// 1 to 254 at 127, holds 254 at 128 and is back at 0 by 255.
TEST_F(Wave, TableEntries) {
    struct Case {
        const uint8_t* shape;
        const char* name;
        int index;
        int value;
    } cases[] = {
        {table.square, "square", 127, 255},  {table.square, "square", 128, 0},
        {table.sine, "sine", 0, 127},        {table.sine, "sine", 32, 217},
        {table.sine, "sine", 64, 255},       {table.sine, "sine", 192, 0},
        {table.cosine, "cosine", 0, 255},    {table.cosine, "cosine", 128, 0},
        {table.triangle, "triangle", 127, 254}, {table.triangle, "triangle", 128, 254},
        {table.triangle, "triangle", 255, 0}, {table.triangle, "triangle", 1, 2},
        {table.sawUp, "saw up", 200, 200},   {table.sawDown, "saw down", 200, 55},
        {table.halfSine, "half sine", 32, 180}, {table.halfSine, "half sine", 128, 0},
        {table.pulse, "pulse", 32, 255},     {table.pulse, "pulse", 64, 0},
        {table.modulatedSine, "modulated sine", 9, 141},
        {table.modulatedSine, "modulated sine", 10, 142},
        {table.modulatedSine, "modulated sine", 64, 37},
    };
    for (const Case& c : cases) EXPECT_EQ(c.shape[c.index], c.value) << c.name << "[" << c.index << "]";
}

TEST_F(Wave, EleventhTableIsZeroedEvenOverOldBytes) {
    WaveTable dirty;
    std::memset(&dirty, 0xAB, sizeof dirty);
    wave_InitTables(&dirty);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(dirty.extra[i], 0) << i;
    // Index 64 of a table left unfilled would give 0xAB * 256 = 43776 here.
    EXPECT_EQ(wave_Sample(&dirty, 15, 0x4000), 0);
}

// Type 17 reads as type 1. Type 10 blends: phase 0x0980 lies halfway between entries 141 and 142,
// so 141 * 256 + 128 = 36224, while type 2 at 0x80 stays at 127 * 256 = 32512.
TEST_F(Wave, Samples) {
    struct Case {
        uint32_t type;
        int32_t phase;
        int32_t value;
    } cases[] = {
        {2, 0x4000, 65280}, {2, 0x80, 32512},  {4, -256, 65280}, {17, 0x7F00, 65280},
        {1, 0x8000, 0},     {3, 0x7F00, 65024}, {5, 0x0100, 254 << 8}, {8, 0x2000, 180 << 8},
        {9, 0x2000, 65280}, {10, 0x0980, 36224}, {0, 0x4000, 0},   {11, 0x4000, 0},
        {12, 0x4000, 0},    {13, 0x4000, 0},   {14, 0x4000, 0},   {15, 0x4000, 0},
        {2, 0x14000, 65280},  // whole periods wrap
    };
    for (const Case& c : cases)
        EXPECT_EQ(wave_Sample(&table, c.type, c.phase), c.value) << "type " << c.type << " phase " << c.phase;
}

TEST_F(Wave, SmoothNoiseOfGivenDraws) {
    uint32_t draws[256] = {};
    draws[1] = 4095;
    uint8_t noise[256];
    wave_SmoothNoise(noise, draws);
    // One full draw at index 1 spreads over seven entries, three to each side, and wraps below 0
    // to 254 and 255.
    const int lit[][2] = {{254, 7}, {255, 47}, {0, 119}, {1, 159}, {2, 119}, {3, 47}, {4, 7}};
    uint8_t want[256] = {};
    for (const auto& l : lit) want[l[0]] = static_cast<uint8_t>(l[1]);
    for (int k = 0; k < 256; ++k) EXPECT_EQ(noise[k], want[k]) << k;

    for (uint32_t& d : draws) d = 0xFFFFF;  // only the low twelve bits count
    wave_SmoothNoise(noise, draws);
    for (int k = 0; k < 256; ++k) ASSERT_EQ(noise[k], 255) << k;
}

TEST_F(Wave, NoiseInterpolatesOnThePhaseFraction) {
    table.noise[0] = 10;
    table.noise[1] = 20;
    table.noise[255] = 200;
    EXPECT_EQ(wave_Sample(&table, 7, 0x80), 15 * 256);
    EXPECT_EQ(wave_Sample(&table, 7, 0x0000), 10 * 256);
    EXPECT_EQ(wave_Sample(&table, 7, -0x80), 200 * 256 + (10 - 200) * 128);  // index 255 blends into 0
}

TEST_F(Wave, NoiseComesFromTheGeneralGeneratorInOrder) {
    math_ResetRandom();
    EXPECT_EQ(math_RandomGeneral(), 16838u);
    EXPECT_EQ(math_RandomGeneral(), 5758u);
    EXPECT_EQ(math_RandomGeneral(), 10113u);

    // The three draws above moved the generator on, so it goes back to the start before the
    // expected noise is drawn.
    math_ResetRandom();
    uint32_t draws[256];
    for (uint32_t& d : draws) d = math_RandomGeneral();
    uint8_t want[256];
    wave_SmoothNoise(want, draws);
    WaveTable first, second;
    math_ResetRandom();
    wave_InitTables(&first);
    EXPECT_EQ(std::memcmp(first.noise, want, sizeof want), 0);
    // the next table takes the next draws; a reset gives the first table again
    wave_InitTables(&second);
    EXPECT_NE(std::memcmp(first.noise, second.noise, sizeof want), 0);
    math_ResetRandom();
    wave_InitTables(&second);
    EXPECT_EQ(std::memcmp(first.noise, second.noise, sizeof want), 0);
}

TEST_F(Wave, RandomTypeIgnoresPhaseAndDraws) {
    std::set<int32_t> seen;
    for (int i = 0; i < 16; ++i) {
        const int32_t v = wave_Sample(&table, 6, 0);
        // Each value is a multiple of 16 up to 4095 * 16 = 0xFFF0.
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 0xFFF0);
        EXPECT_EQ(v & 15, 0);
        seen.insert(v);
    }
    EXPECT_GT(seen.size(), 8u);
}

}  // namespace
