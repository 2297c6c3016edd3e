/*
 * Computes two tables of 256 azimuths by eight signed gains at startup and publishes them through
 * two pointers. pan_BuildS fills the stereo one from a constant-power curve, quarter by quarter;
 * pan_BuildM fades between the two speakers next to each azimuth and then overwrites two ranges
 * from fixed lists. Nothing writes the tables afterwards.
 */
#include "sound/pan_tables.h"

#include <cmath>

namespace {

struct PanTables {
    PanEntry s[256];
    PanEntry m[256];
};

int8_t pan_Round(double x) { return static_cast<int8_t>(std::lround(x)); }

// Constant power between the front sides: f towards the left, g the right.
double pan_F(int32_t x) { return 127.0 * std::sqrt((64.0 + x) / 128.0); }
double pan_G(int32_t x) { return 127.0 * std::sqrt((64.0 - x) / 128.0); }

void pan_BuildS(PanEntry* s) {
    for (int32_t a = 0; a < 256; ++a) {
        int8_t* e = s[a];
        if (a <= 64) {
            e[0] = pan_Round(pan_F(a));
            e[1] = pan_Round(pan_G(a));
        } else if (a <= 128) {
            // k falls from 1 at the side to 0.75 straight behind: at 128 the gains are 67 and -67.
            // Past 128 the inverted side changes from right to left.
            const double k = 1.0 - (a - 64) / 256.0;
            e[0] = pan_Round(pan_F(128 - a) * k);
            e[1] = static_cast<int8_t>(-pan_Round(pan_G(128 - a) * k));
        } else if (a <= 192) {
            const double k = 1.0 - (192 - a) / 256.0;
            e[0] = static_cast<int8_t>(-pan_Round(pan_G(a - 128) * k));
            e[1] = pan_Round(pan_F(a - 128) * k);
        } else {
            e[0] = pan_Round(pan_G(256 - a));
            e[1] = pan_Round(pan_F(256 - a));
        }
        e[2] = e[3] = e[4] = e[5] = 90;
        e[6] = e[7] = 127;
    }
}

// The speakers' columns in azimuth order, the centre again closing the turn.
constexpr int32_t kSpeakerAzimuth[6] = {0, 32, 96, 160, 224, 256};
constexpr int32_t kSpeakerColumn[6] = {2, 0, 4, 5, 1, 2};

// Between the front left speaker and the side the pan keeps some centre.
constexpr int8_t kFrontLeftNear[16] = {125, 123, 122, 120, 119, 118, 117, 116,
                                       115, 114, 113, 113, 112, 111, 111, 110};
constexpr int8_t kCentreNear[16] = {22, 30, 36, 40, 44, 47, 50, 52, 54, 56, 57, 59, 60, 61, 62, 64};

void pan_BuildM(PanEntry* m) {
    for (int32_t a = 0; a < 256; ++a) {
        int8_t* e = m[a];
        for (int32_t c = 0; c < 8; ++c) e[c] = 0;
        // The closing 256 ends this search for every a. At 64 the pair is front left and rear
        // left, w is 64 and t 32, so both get 90.
        int32_t pair = 0;
        while (a >= kSpeakerAzimuth[pair + 1]) ++pair;
        const double w = kSpeakerAzimuth[pair + 1] - kSpeakerAzimuth[pair];
        const double t = a - kSpeakerAzimuth[pair];
        e[kSpeakerColumn[pair]] = pan_Round(127.0 * std::sqrt((w - t) / w));
        e[kSpeakerColumn[pair + 1]] = pan_Round(127.0 * std::sqrt(t / w));
        e[3] = 90;
        e[6] = e[7] = 127;
    }
    // Entries 33 to 48, and their mirror images 223 down to 208, replace what the loop above
    // computed, so this has to come after it; the rear gain there becomes 0.
    for (int32_t i = 0; i < 16; ++i) {
        int8_t* left = m[33 + i];
        left[0] = kFrontLeftNear[i];
        left[2] = kCentreNear[i];
        left[4] = 0;
        int8_t* right = m[223 - i];
        right[1] = kFrontLeftNear[i];
        right[2] = kCentreNear[i];
        right[5] = 0;
    }
}

PanTables pan_Build() {
    PanTables t{};
    pan_BuildS(t.s);
    pan_BuildM(t.m);
    return t;
}

// Built before main, so both threads only ever read them.
const PanTables pan_Tables = pan_Build();

}  // namespace

const PanEntry* const pan_TableS = pan_Tables.s;
const PanEntry* const pan_TableM = pan_Tables.m;
