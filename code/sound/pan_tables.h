// The mixer's pan tables: per azimuth (256 steps a turn, 0 ahead, 64 a
// quarter turn left) eight signed gains. Columns 0..3 feed the four direct
// words, 4..5 two further direct words, 6..7 the effect send; a negative
// gain inverts the phase.
//   S, stereo: 0 left, 1 right, 2..5 90, 6..7 127. The front half pans with
//     constant power; the rear mirrors it at up to 0.75 with one side inverted.
//   M, six channels: 0 front left, 1 front right, 2 centre, 3 90 (the
//     low-frequency feed), 4 rear left, 5 rear right, 6..7 127; the pan runs
//     between neighbouring speakers at centre 0, front left 32, rear left 96,
//     rear right 160, front right 224.
#pragma once

#include <cstdint>

using PanEntry = int8_t[8];

extern const PanEntry* const pan_TableS;  // 256 entries
extern const PanEntry* const pan_TableM;  // 256 entries
