// Plays at a point of the world and without one, the listener, and the ramp
// and Doppler helpers.
#include <cmath>
#include <cstdlib>
#include <utility>

#include "combat/combat.h"
#include "runtime/game/gameloop.h"
#include "session/session.h"
#include "sound/sndtrig_game.h"
#include "world/world.h"

namespace {

// Turns a play at a world point into a distance and an azimuth relative to sound_Listener, then
// hands them to the game bank through playParams. sound_PlayAt3D drops what is out of range before
// it pays for the sight lines; the delayed path parks far sounds in sound_Delayed until
// sound_TickDelayed plays them. sound_SetListener keeps the position, heading and velocity that
// the position and Doppler work needs. Positions and distances are 16.16, entry ranges whole
// units, hence the shifts by 16.
constexpr uint32_t kUnitRate = 0x10000;
constexpr int64_t kQuarterUnit = 0x4000;
constexpr int32_t kRaiseHalfUnit = -32768;
constexpr uint32_t kNearDelayUnits = 30;
constexpr double kPi = 3.14159265358979323846;

int64_t abs64(int64_t v) { return v < 0 ? -v : v; }

struct Offset {
    int64_t dx, dy, dz;
};

Offset offsetOf(const FixVec* pos) {
    return {int64_t{pos->x} - sound_Listener.pos.x, int64_t{pos->y} - sound_Listener.pos.y,
            int64_t{pos->z} - sound_Listener.pos.z};
}

int32_t playParams(const SoundEntry* entry, uint32_t azimuth, uint32_t volume, int64_t distance) {
    SoundParams p{};
    p.rate = kUnitRate;
    p.azimuth = azimuth;
    p.volume = volume;
    p.distance = distance > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(distance);
    return sndtrig_PlayEntry(const_cast<SoundEntry*>(entry), &p, &sound_GameBank);
}

}  // namespace

// Sorts the three, then takes hi + 11/32 mid + 1/4 lo instead of a square root; the arguments must
// be absolute values. For 300, 400 and 0 it gives 400 + 103 = 503 against a true 500.
int64_t sound_FastDistance(int64_t a, int64_t b, int64_t c) {
    int64_t hi = a, mid = b, lo = c;
    if (hi < mid) std::swap(hi, mid);
    if (mid < lo) std::swap(mid, lo);
    if (hi < mid) std::swap(hi, mid);
    return hi + ((11 * mid) >> 5) + (lo >> 2);
}

uint8_t sound_AzimuthOf(int64_t dx, int64_t dy) {
    if (abs64(dx) <= kQuarterUnit && abs64(dy) <= kQuarterUnit) return 0;
    // The -pi..pi of atan2 becomes -2^31..2^31, passed through int64 because +2^31 does not fit an
    // int32.
    const double a = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 2147483648.0 / kPi;
    const BinAngle angle = static_cast<BinAngle>(static_cast<int64_t>(a));
    // Half of a 1/256 turn is added before the top byte is kept, so the angle rounds to the
    // nearest step: dx 0, dy 1 unit and heading 0 give 0x40.
    return static_cast<uint8_t>((angle - sound_Listener.heading + 0x800000u) >> 24);
}

// Each of the two line tests that fails adds half of d: 10 units are heard as 10, 15 or 20.
int64_t sound_OccludedDistance(int64_t d, const FixVec* pos, DCB* source) {
    FixVec from = sound_Listener.pos, to = *pos;
    int64_t count = los_TestEyeLine(player_LocalObject, source, &from, &to, 0, 0) ? 2 : 3;
    if (!los_TestEyeLine(player_LocalObject, source, &from, &to, kRaiseHalfUnit, 0)) ++count;
    return count * (d >> 1);
}

int32_t sound_PlayAt3D(const SoundEntry* entry, const FixVec* pos, DCB* source, uint32_t volume) {
    if (!mp_LocalOutput || !entry || !pos) return 0;
    const int64_t range = int64_t{entry->range} << 16;
    const Offset o = offsetOf(pos);
    if (abs64(o.dx) > range || abs64(o.dy) > range || abs64(o.dz) > range) return 0;
    const int64_t d = sound_FastDistance(abs64(o.dx), abs64(o.dy), abs64(o.dz));
    if (d > range) return 0;
    const int64_t heard = sound_OccludedDistance(d, pos, source);
    // Failed line tests can push a near sound out: range 100, d 60 and both tests failing make
    // 120, so nothing plays.
    if (heard > range) return 0;
    if (volume > 255) volume = 255;
    return playParams(entry, sound_AzimuthOf(o.dx, o.dy), (sound_EffectsLevel * volume) >> 8, heard);
}

int32_t sound_PlayAtObject(const SoundEntry* entry, const FixVec* pos, DCB* source) {
    return sound_PlayAt3D(entry, pos, source, 255);
}

int32_t sound_PlayAt(const SoundEntry* entry, const FixVec* pos) { return sound_PlayAt3D(entry, pos, nullptr, 255); }

int32_t sound_PlayAtVolume(const SoundEntry* entry, const FixVec* pos, uint32_t volume) {
    return sound_PlayAt3D(entry, pos, nullptr, volume);
}

void sound_PlayAtDelayed(const SoundEntry* entry, const FixVec* pos, DCB* source) {
    if (!mp_LocalOutput || !entry || !pos) return;
    const Offset o = offsetOf(pos);
    const int64_t units = sound_FastDistance(abs64(o.dx), abs64(o.dy), abs64(o.dz)) >> 16;
    if (units > int64_t{entry->range}) return;
    // A speed under one unit a second would divide by 0: such sounds play at once.
    const int64_t speed = sound_SpeedOfSound >> 16;
    if (units < kNearDelayUnits || speed <= 0) {
        sound_PlayAtObject(entry, pos, source);
        return;
    }
    // The first free slot takes the sound; with none free it is dropped. The source is not kept,
    // so the later play tests its lines with a null source.
    for (SoundDelayed& s : sound_Delayed) {
        if (s.inUse) continue;
        // Travel time in steps, divided by 4 to count calls of sound_TickDelayed. At least 1,
        // since the tick decrements before it tests.
        const int64_t frames = (units * kSoundStepsPerSecond / speed) >> 2;
        s = SoundDelayed{1, entry, *pos, static_cast<uint32_t>(frames < 1 ? 1 : frames)};
        return;
    }
}

void sound_TickDelayed() {
    for (SoundDelayed& s : sound_Delayed) {
        if (!s.inUse) continue;
        if (--s.framesLeft > 0) continue;
        // Copied out and cleared first, so the slot is already free when the play is started.
        const SoundDelayed due = s;
        s = SoundDelayed{};
        sound_PlayAt3D(due.entry, &due.pos, nullptr, 255);
    }
}

int32_t sound_Play2D(const SoundEntry* entry) {
    if (!mp_LocalOutput || !entry) return 0;
    return playParams(entry, 0, sound_EffectsLevel, 0);
}

// The caller's distance is used as given, with no range or sight line test here; layers with a
// range still fade it out.
int32_t sound_PlayWithDistance(const SoundEntry* entry, uint32_t distance, uint32_t azimuth) {
    if (!entry) return 0;
    return playParams(entry, azimuth, sound_EffectsLevel, distance);
}

int64_t sound_GetRange(const SoundEntry* entry) { return entry ? int64_t{entry->range} << 16 : 0; }

void sound_RampValue(int32_t* out, int32_t x, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    if (!out || x0 >= x1) return;
    if (x < x0) {
        *out = y0;
    } else if (x > x1) {
        *out = y1;
    } else {
        // Worked in double so the product cannot overflow 32 bits; y1 below y0 gives a falling
        // ramp. An x of 5 in 0..10 over 100..200 gives 150.
        const double step = (static_cast<double>(x) - x0) * (static_cast<double>(y1) - y0) /
                            (static_cast<double>(x1) - x0);
        *out = static_cast<int32_t>(static_cast<int64_t>(y0) + static_cast<int64_t>(step));
    }
}

void sound_SetListener(int32_t x, int32_t y, int32_t z, BinAngle heading, uint32_t word5) {
    const int32_t now = gameloop_FrameCount;
    if (now <= 0) return;
    SoundListener& l = sound_Listener;
    const int64_t steps = int64_t{now} - l.lastStep;
    if (!l.stored || steps < 0) {
        // The first update of a mission, or a step counter set back (a
        // saved game): nothing to measure a velocity against.
        l.velocity = FixVec{0, 0, 0};
        l.lastStep = now;
    } else if (steps >= 1) {
        // Measured against the stored position, so it must come before l.pos is overwritten. A
        // second call in the same step skips this and keeps the old velocity.
        const int64_t v[3] = {(int64_t{x} - l.pos.x) / steps, (int64_t{y} - l.pos.y) / steps,
                              (int64_t{z} - l.pos.z) / steps};
        // A move this fast on one axis counts as a jump, and a velocity of 0 keeps it from bending
        // the pitch.
        const bool jump = abs64(v[0]) > kSoundListenerJump || abs64(v[1]) > kSoundListenerJump ||
                          abs64(v[2]) > kSoundListenerJump;
        l.velocity = jump ? FixVec{0, 0, 0}
                          : FixVec{static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2])};
        l.lastStep = now;
    }
    l.pos = FixVec{x, y, z};
    l.heading = heading;
    l.word5 = word5;
    l.stored = 1;
}

void sound_ApplyDoppler(uint32_t* rate, const FixVec* listenerPos, const FixVec* listenerVelocity,
                        const FixVec* sourcePos, const FixVec* sourceVelocity) {
    if (!rate || !listenerPos || !listenerVelocity || !sourcePos || !sourceVelocity) return;
    const FixVec& vl = *listenerVelocity;
    const FixVec& vs = *sourceVelocity;
    if (!vl.x && !vl.y && !vl.z && !vs.x && !vs.y && !vs.z) return;
    constexpr double kUnit = 65535.0;
    const auto diff = [](int32_t a, int32_t b) { return (static_cast<double>(a) - b) / kUnit; };
    const double d[3] = {diff(listenerPos->x, sourcePos->x), diff(listenerPos->y, sourcePos->y),
                         diff(listenerPos->z, sourcePos->z)};
    const double m[3] = {diff(vl.x, vs.x), diff(vl.y, vs.y), diff(vl.z, vs.z)};
    const double moved[3] = {d[0] + m[0], d[1] + m[1], d[2] + m[2]};
    // How much nearer the two get in one step; a positive value raises the rate. With c 10 and a
    // distance going from 100 to 98, the rate becomes 12/10 of itself.
    double delta = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) -
                   std::sqrt(moved[0] * moved[0] + moved[1] * moved[1] + moved[2] * moved[2]);
    if (delta == 0.0) return;
    const double c = sound_SpeedOfSound / kUnit / kSoundStepsPerSecond;
    if (c <= 0.0) return;
    // Held within half the speed either way: 1.5x approaching, 0.5x receding
    // at the limit, with no jump where the limit begins.
    if (delta > c / 2) delta = c / 2;
    if (delta < -c / 2) delta = -c / 2;
    const double r = (c + delta) / c * static_cast<double>(*rate);
    *rate = r >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(r);
}
