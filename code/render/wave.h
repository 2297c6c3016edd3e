// Waveform tables: ten periodic shapes sampled by phase, for the animated
// materials and lights (the shared table) and the camera shakes (their own).
#pragma once

#include <cstdint>

// Eleven 256-entry wave shapes, in this order. The cosine is filled but no
// wave type reads it; the eleventh is zeroed and only type 15 reads it.
struct WaveTable {
    uint8_t square[256], sine[256], cosine[256], triangle[256], sawUp[256], sawDown[256];
    uint8_t noise[256], halfSine[256], pulse[256], modulatedSine[256], extra[256];
};

// Process lifetime: the table the animated materials and lights sample, built
// once before the game runs.
extern WaveTable wave_Shared;

// Fills every table of t; the noise takes the next 256 draws of the general
// generator, so two tables built one after the other differ. Returns t.
WaveTable* wave_InitTables(WaveTable* t);
// The smoothed noise of 256 draws (each taken & 0xFFF): every even draw
// becomes the mean of its odd neighbours, then two 1-2-1 passes (indices
// wrap) and the top byte of the 16-fold sum.
void wave_SmoothNoise(uint8_t noise[256], const uint32_t draws[256]);
// Wave type (type & 15) at an 8.8 phase (256 = one period, negative phases
// wrap): 0 to 65280. Types 7 and 10 interpolate on the phase's low byte; type
// 6 is a fresh draw each call; types 0 and 11 to 14 give 0.
int32_t wave_Sample(const WaveTable* table, uint32_t type, int32_t phase);
