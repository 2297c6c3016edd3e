// The motion controllers: an object carried by the support it rests on
// (turned about the support's centre), a rider that falls once its carrier
// is gone, and a parachute's tilt and descent.
#include "world/bms.h"
#include "world/obj_motion.h"
#include "world/world.h"

namespace {

constexpr int32_t kOffsetShift = 8;  // the offset's finer fixed point
constexpr int64_t kOffsetRound = 127;
constexpr int32_t kRideFallSpeed = -16384;
constexpr int64_t kChuteRate = 300;
constexpr int64_t kChuteTiltScale = 16384;
constexpr BinAngle kQuarterTurn = 0x40000000;
constexpr int32_t kChuteSlowDrop = 1024, kChuteFastDrop = 3072;
constexpr int32_t kChuteLowest = -0x100000;  // -16.0
constexpr int32_t kChuteNeverThink = 0x0FFFFFFF;

int32_t lo32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// (a, b) turned by the angle: a' = a cos - b sin, b' = a sin + b cos (2.22).
void turn(int64_t* a, int64_t* b, BinAngle angle) {
    int32_t s, c;
    math_SinCos(angle, &s, &c);
    const int64_t na = (*a * c - *b * s) >> 22;
    const int64_t nb = (*a * s + *b * c) >> 22;
    *a = na;
    *b = nb;
}

// Carries d with its live support s by the support's move and turn since
// its last step; the move clears the matrix's up-to-date flag only when
// asked, the turn always.
void followSupport(DCB* d, const DCB* s, bool moveClearsMatrix) {
    d->prevPose = FixPose{d->pos, d->yaw, d->pitch, d->roll};
    if (s == nullptr) return;
    const int64_t dx = int64_t{s->pos.x} - s->prevPose.pos.x;
    const int64_t dy = int64_t{s->pos.y} - s->prevPose.pos.y;
    const int64_t dz = int64_t{s->pos.z} - s->prevPose.pos.z;
    if (dx != 0 || dy != 0 || dz != 0) {
        d->pos = FixVec{lo32(d->pos.x + dx), lo32(d->pos.y + dy), lo32(d->pos.z + dz)};
        if (moveClearsMatrix) d->flags &= ~DCB_STATIC;
    }
    const BinAngle dYaw = s->yaw - s->prevPose.yaw;
    const BinAngle dPitch = s->pitch - s->prevPose.pitch;
    const BinAngle dRoll = s->roll - s->prevPose.roll;
    if (dYaw == 0 && dPitch == 0 && dRoll == 0) return;
    int64_t v[3] = {(int64_t{d->pos.x} - s->pos.x) * (1 << kOffsetShift) | kOffsetRound,
                    (int64_t{d->pos.y} - s->pos.y) * (1 << kOffsetShift) | kOffsetRound,
                    (int64_t{d->pos.z} - s->pos.z) * (1 << kOffsetShift) | kOffsetRound};
    turn(&v[0], &v[1], 0u - s->prevPose.yaw);
    turn(&v[0], &v[2], 0u - s->prevPose.pitch);
    turn(&v[1], &v[2], 0u - s->prevPose.roll);
    turn(&v[1], &v[2], s->roll);
    turn(&v[0], &v[2], s->pitch);
    turn(&v[0], &v[1], s->yaw);
    d->pos = FixVec{lo32(s->pos.x + (v[0] >> kOffsetShift)), lo32(s->pos.y + (v[1] >> kOffsetShift)),
                    lo32(s->pos.z + (v[2] >> kOffsetShift))};
    int32_t sine, cosine;
    math_SinCos(s->yaw - d->yaw, &sine, &cosine);
    const int64_t pitchChange = static_cast<int32_t>(dPitch), rollChange = static_cast<int32_t>(dRoll);
    d->yaw += dYaw;
    d->roll += static_cast<BinAngle>(lo32((cosine * rollChange + sine * pitchChange) >> 22));
    d->pitch += static_cast<BinAngle>(lo32((cosine * pitchChange - sine * rollChange) >> 22));
    d->flags &= ~DCB_STATIC;
}

}  // namespace

void obj_FollowSupport(DCB* d) {
    followSupport(d, dcb_Resolve(d->support), true);
    if (!(d->flags & DCB_STATIC)) {
        dcb_BuildMatrix(d);
        d->flags |= DCB_STATIC;
    }
}

void ctrl_RideSupport(DCB* d) {
    // A support kept but no longer live counts as dead; none at all (a
    // landing on the ground) does not.
    const DCB* s = dcb_Resolve(d->support);
    followSupport(d, s, false);
    const bool kept = d->support.object != nullptr;
    if (kept && (s == nullptr || (s->flags & DCB_DEAD))) {
        d->bounceCount = 1;
        d->controlUpdate = obj_FallUpdate;
        d->controlSecond = nullptr;
        d->velocity.z = kRideFallSpeed;
        d->support = DcbRef{nullptr, 0};
    }
    dcb_BuildMatrix(d);
}

void ctrl_UpdateParachute(DCB* d) {
    const int64_t rise = kChuteRate * d->thinkCountdown;
    if (rise <= 0x10000) {
        d->pitch = static_cast<BinAngle>(static_cast<uint64_t>(rise * kChuteTiltScale));
        d->pos.z = lo32(int64_t{d->pos.z} - kChuteSlowDrop);
    } else {
        d->pitch = kQuarterTurn;
        d->pos.z = lo32(int64_t{d->pos.z} - kChuteFastDrop);
    }
    if (d->pos.z < kChuteLowest) d->thinkCountdown = kChuteNeverThink;
}
