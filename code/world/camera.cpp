// The game camera: target changes, the per-step smoothing, the per-frame
// pose of the eye, chase, still and fly-by modes, and the sound listener.
#include "world/camera.h"

#include <cmath>

#include "combat/combat.h"
#include "hud/hud.h"
#include "render/render.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/input_cmd.h"
#include "sound/audio.h"
#include "sound/sndtrig.h"
#include "sound/sndtrig_game.h"
#include "terrain/polytrn_height.h"
#include "world/obj_hull.h"

namespace {

// Computes where the view sits and points for one followed object. camera_SetTarget picks the
// object and mode and snaps the smoothed reference to it; camera_Smooth then draws that reference
// after the target once per simulation step, and camera_Update turns it into camera_Position and
// the angles in camera_State once per drawn frame. Outside eye mode the pose is built in a fixed
// order: orbit frame, look point, position, then the angles from position to look point.
// camera_SetListener reads the finished pose, so it hears the current frame only when called after
// camera_Update.
constexpr int32_t kUnit = 0x10000;
constexpr BinAngle kFlyByTurn = 0x71C71C0;  // 10 degrees
constexpr int32_t kFlyByDistance = 6 * kUnit;
constexpr int32_t kMarchStep = 4096;  // 1/16 unit: the march's step and sphere
constexpr int32_t kClearance = kUnit / 4;
constexpr int32_t kDeadFastAbove = 7 * kUnit;
constexpr int32_t kChaseMarchBelow = 8 * kUnit;

// Clamps where a plain cast would wrap, so a coordinate past the 32-bit range sticks at the edge
// and does not jump to the opposite side of the world.
int32_t sat32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// Subtracts in 64 bits because coordinates of opposite sign can lie more than INT32_MAX apart;
// such a gap saturates.
int32_t absDiff(int32_t a, int32_t b) {
    const int64_t d = int64_t{a} - b;
    return sat32(d < 0 ? -d : d);
}

DCB* target() { return dcb_Resolve(camera_State.target); }

bool isPerson(const DCB* d) { return d->def != nullptr && d->def->kind == ITEMDEF_KIND_PERSON; }

bool playerDead() { return player_LocalObject != nullptr && (player_LocalObject->flags & DCB_DEAD) != 0; }

// Maps a point given in the frame's own axes to the world: a positive back lies behind the origin
// on the forward axis, up on the frame's vertical axis.
FixVec along(const FixMatrix& m, int32_t back, int32_t up) {
    const FixVec local{sat32(-int64_t{back}), 0, up};
    FixVec out;
    math_FixTransformPoint(&m, &local, &out);
    return out;
}

// Puts the point 6 units from the target, 10 degrees off its heading, so that it passes close by.
// Sine and cosine are 2.22, hence the shift by 22: a cosine of 1.0 gives the full 393216. The
// height is one unit above the terrain there, but never below the target.
void chooseFlyBy(const DCB* t) {
    int32_t s, c;
    math_SinCos(t->yaw - kFlyByTurn, &s, &c);
    const int32_t x = sat32(t->pos.x + ((int64_t{kFlyByDistance} * c) >> 22));
    const int32_t y = sat32(t->pos.y + ((int64_t{kFlyByDistance} * s) >> 22));
    const int32_t z = sat32(int64_t{polytrn_GetHeight(x, y)} + kUnit);
    camera_State.flyBy = FixVec{x, y, z > t->pos.z ? z : t->pos.z};
}

// The orbit frame around the smoothed reference point.
FixMatrix orbitFrame(const DCB* t) {
    // Yaw comes from the last simulation step, pitch straight from the target; the target's roll
    // is left out so the horizon stays level.
    const FixPose pose{camera_Smoothing.reference, camera_Smoothing.targetYaw + camera_Yaw, t->pitch + camera_Pitch,
                       0};
    FixMatrix m;
    math_FixMatrixFromAngles(&m, &pose);
    return m;
}

// The chase point: behind the reference at the distance, or marched out in
// 1/16 steps from the look point until a sphere there meets a near object,
// then pulled in by the push along the frame's forward axis.
FixVec chasePoint(DCB* t, const FixMatrix& m, const FixVec& look) {
    const int32_t distance = camera_Distance;
    // The march is needed only with objects in contact and a distance under 8 units; otherwise one
    // transform gives the point.
    if (t->contactCount <= 0 || t->contacts == nullptr || distance >= kChaseMarchBelow)
        return along(m, distance, 0);
    FixVec point = look;
    const int32_t radius = kMarchStep;
    // At distance 3.0 (196608) k runs from 1 to 47, so an unobstructed march ends at 2.9375. Below
    // 8192 the loop does not run and the look point itself is returned.
    for (int32_t k = 1; k < (distance >> 12); ++k) {
        const int32_t d = k * kMarchStep < distance ? k * kMarchStep : distance;
        point = along(m, d, 0);
        int64_t sum[3] = {0, 0, 0};
        bool hit = false;
        for (int32_t i = 0; i < t->contactCount; ++i) {
            DCB* near = t->contacts[i];
            FixVec push{0, 0, 0};
            if (near == nullptr || !hull_CollideSpheres(&point, &radius, 1, near, &push)) continue;
            hit = true;
            sum[0] += push.x, sum[1] += push.y, sum[2] += push.z;
        }
        // A zero push is no hit: its direction is undefined.
        if (!hit || (sum[0] == 0 && sum[1] == 0 && sum[2] == 0)) continue;
        const double length = std::sqrt(static_cast<double>(sum[0]) * sum[0] + static_cast<double>(sum[1]) * sum[1] +
                                        static_cast<double>(sum[2]) * sum[2]);
        // Cosine between the summed push and the frame's forward axis, which is the matrix's first
        // column scaled by kRotOne.
        const double forward = (sum[0] * static_cast<double>(m.m[0][0]) + sum[1] * static_cast<double>(m.m[1][0]) +
                                sum[2] * static_cast<double>(m.m[2][0])) /
                               (length * kRotOne);
        // Sliding along the axis by length / cosine clears the same depth as the push. With d
        // 40960, length 2048 and cosine 0.5 the point moves in by 4096 to 36864. The floor of 0.01
        // keeps a sideways push from dividing by zero, and the result stays at least one step
        // behind the reference.
        const double c = std::fabs(forward) < 0.01 ? 0.01 : std::fabs(forward);
        const int64_t e = int64_t{d} - static_cast<int64_t>(std::trunc(length / c));
        return along(m, sat32(e > kMarchStep ? e : kMarchStep), 0);
    }
    return point;
}

void raiseAboveGround(FixVec* p) {
    const int32_t water = sat32(int64_t{env_WaterLevel} + kClearance);
    if (p->z < water) p->z = water;
    // On a floor the terrain height is ignored, as it may differ from the floor's level; only the
    // water level and height 0 still bound the eye.
    if (player_LocalObject != nullptr && (player_LocalObject->flags & DCB_ON_FLOOR)) {
        if (p->z < 0) p->z = 0;
        return;
    }
    const int32_t ground = sat32(int64_t{polytrn_GetHeight(p->x, p->y)} + kClearance);
    if (p->z < ground) p->z = ground;
}

// The shake's smoothed offsets (32-bit shifts of the varying word).
void shakeEye() {
    // Each shift brings a different part of the word to the sign bit, and the arithmetic shift by
    // 5 then limits every input to about 5.6 degrees either way.
    const uint32_t w = camera_Inputs.shakeWord;
    int32_t* o = camera_Smoothing.shake;
    const int32_t in[3] = {static_cast<int32_t>(w * 2u) >> 5, static_cast<int32_t>(w << 17) >> 5,
                           static_cast<int32_t>(w << 9) >> 5};
    // One eighth of the new input joins seven eighths of the old offset: from 0, a steady input of
    // 8000 gives 1000, then 1875.
    for (int i = 0; i < 3; ++i) o[i] = sat32((int64_t{in[i]} + 7 * int64_t{o[i]}) >> 3);
    camera_State.yaw += static_cast<BinAngle>(o[0]);
    camera_State.pitch += static_cast<BinAngle>(o[1]);
    camera_State.roll += static_cast<BinAngle>(o[2]);
}

void eyePose(DCB* t) {
    camera_Position = t->pos;
    camera_State.yaw = t->yaw, camera_State.pitch = t->pitch, camera_State.roll = t->roll;
    if (!isPerson(t)) {
        camera_Position.z = sat32(int64_t{camera_Position.z} + kUnit);
    } else if (t->vehicle == nullptr) {
        camera_Position = FixVec{sat32(int64_t{t->pos.x} + t->eyeOffset.x), sat32(int64_t{t->pos.y} + t->eyeOffset.y),
                                 sat32(int64_t{t->pos.z} + t->eyeOffset.z)};
        camera_State.pitch += t->kick();
        camera_State.roll += static_cast<BinAngle>(t->lean >> 2);
    } else {
        FixPose seat{};
        ewep_GetSeatCamera(&seat, t);
        camera_Position = seat.pos;
        camera_State.yaw = seat.yaw, camera_State.pitch = seat.pitch, camera_State.roll = seat.roll;
    }
    // Must come last, since the shake adds to whichever angles the branches above have set.
    if (hud_ShakeAmount != 0) shakeEye();
}

// Runs once per chase update: from 10.0 the distance drops by whole units to 7.0, then by an
// eighth of its excess over 3.0, so next to 6.5. An excess under 9 snaps to the end, because the
// integer division would soon yield 0 and stall.
void shrinkWhileDead() {
    if (!playerDead()) return;
    if (camera_Distance > kDeadFastAbove) {
        camera_Distance -= kUnit;
    } else if (camera_Distance > kCameraStartDistance) {
        const int32_t excess = camera_Distance - kCameraStartDistance;
        camera_Distance = excess < 9 ? kCameraStartDistance : camera_Distance - excess / 8;
    }
}

void lookAt(const FixVec& look) {
    const FixVec& p = camera_Position;
    // Doubles hold the squared differences, which would overflow integer arithmetic.
    const double dx = static_cast<double>(look.x) - p.x, dy = static_cast<double>(look.y) - p.y;
    const double dz = static_cast<double>(look.z) - p.z;
    camera_State.yaw = obj_Bearing(p.x, p.y, look.x, look.y);
    const double elevation = std::atan2(dz, std::sqrt(dx * dx + dy * dy));
    // Half a turn is 2^31 in a BinAngle, so an elevation of 45 degrees becomes 0x20000000;
    // negative values wrap to the matching downward angle.
    camera_State.pitch = static_cast<BinAngle>(static_cast<int64_t>(std::llround(elevation * 2147483648.0 / M_PI)));
    camera_State.roll = 0;
    const int32_t s = hud_ShakeAmount;
    if (s == 0) return;
    // The amplitude ranges from 64 to 319 angle units; the shake amount and the frame count only
    // set the phase of the waves.
    const double a = static_cast<double>((camera_Inputs.shakeWord & 255) + 64);
    const double f = static_cast<double>(gameloop_FrameCount);
    const double fs = static_cast<double>(s);
    camera_State.yaw += static_cast<BinAngle>(math_TruncToInt(std::sin(0.4 * fs) * a));
    camera_State.pitch += static_cast<BinAngle>(math_TruncToInt(std::sin(0.2857143 * fs) * a) -
                                                (math_TruncToInt(std::sin(0.7352941 * f) * a) >> 2));
    camera_State.roll = static_cast<BinAngle>(math_TruncToInt(std::sin(0.18181819 * fs) * a) -
                                              (math_TruncToInt(std::cos(0.862069 * f) * a) >> 2));
}

}  // namespace

void camera_Reset() {
    // Dropping the target makes the next camera_SetTarget start a fresh orbit. camera_Smoothing is
    // kept.
    camera_State = CameraState{};
    camera_Mode = kCameraEye;
    camera_Yaw = camera_Pitch = 0;
    camera_Distance = 0;
    camera_Position = FixVec{};
    world_ViewFollowOn = 0;
}

DCB* camera_SetTarget(DCB* object, uint32_t mode) {
    if (object == nullptr) return nullptr;
    // Only a new object resets the orbit; setting the same one again keeps the player's angles and
    // distance. Snapping the reference avoids a glide from the old target.
    if (target() != object) {
        camera_Yaw = 0;
        camera_Pitch = kCameraStartPitch;
        camera_Distance = kCameraStartDistance;
        camera_Smoothing.reference = object->pos;
        camera_Smoothing.targetYaw = object->yaw;
        camera_State.target = dcb_MakeRef(object);
    }
    world_ViewFollowOn = 1;
    sndtrig_SetFlags(mode != 0 ? 4 : 2);
    // Chooses a new point on every call, even if the mode was already fly-by.
    if (mode == kCameraFlyBy) {
        camera_Mode = mode;
        chooseFlyBy(object);
        return object;
    }
    if (mode != camera_Mode) {
        camera_Mode = mode;
        // Only a change of mode pulls the camera out, so repeating the call does not restart the
        // shrinking in shrinkWhileDead.
        if (playerDead()) camera_Distance = kCameraDeadDistance;
    }
    return object;
}

void camera_Smooth() {
    DCB* t = target();
    if (t == nullptr) return;
    if (DCB* p = player_LocalObject) {
        const int64_t moved[3] = {int64_t{p->pos.x} - p->prevPose.pos.x, int64_t{p->pos.y} - p->prevPose.pos.y,
                                  int64_t{p->pos.z} - p->prevPose.pos.z};
        for (int i = 0; i < 3; ++i) {
            const int32_t scaled = sat32(moved[i] * 256);
            int32_t& lag = camera_Smoothing.sway[i];
            // The lag closes 1/32 of the way to the drop in movement since the last step, so it
            // fades at constant speed. Starting from rest with a scaled movement of 262144 gives
            // -8192, and the next equal step -7936.
            lag = sat32(lag + ((int64_t{camera_Smoothing.swayPrevious[i]} - lag - scaled + 16) >> 5));
            camera_Smoothing.swayPrevious[i] = scaled;
        }
    }
    camera_Smoothing.targetYaw = t->yaw;
    if (input_CameraFlags & 0x10) camera_Yaw -= kCameraOrbitStep;
    if (input_CameraFlags & 0x40) camera_Yaw += kCameraOrbitStep;
    const FixVec eye = player_LocalObject != nullptr ? player_LocalObject->eyeOffset : FixVec{};
    const int64_t goal[3] = {int64_t{t->pos.x} + eye.x, int64_t{t->pos.y} + eye.y, int64_t{t->pos.z} + eye.z};
    int32_t* ref[3] = {&camera_Smoothing.reference.x, &camera_Smoothing.reference.y, &camera_Smoothing.reference.z};
    // Closes a quarter of the gap, rounded: a gap of 100 moves 25, and gaps from -2 to 1 no longer
    // move.
    for (int i = 0; i < 3; ++i) *ref[i] = sat32(*ref[i] + ((goal[i] - *ref[i] + 2) >> 2));
}

void camera_Update() {
    DCB* t = target();
    if (t == nullptr || player_LocalObject == nullptr) {
        camera_Position = FixVec{};
        camera_State.yaw = camera_State.pitch = camera_State.roll = 0;
        return;
    }
    if (camera_Mode == kCameraEye) {
        eyePose(t);
        return;
    }
    // Has to precede chasePoint, which reads the distance. Still mode takes neither branch below,
    // so it keeps the position already stored and only turns towards the look point.
    if (camera_Mode == kCameraChase) shrinkWhileDead();
    const FixMatrix m = orbitFrame(t);
    const FixVec look = along(m, kUnit / 4, kUnit / 8);
    camera_State.look = look;
    if (camera_Mode == kCameraChase) {
        camera_Position = chasePoint(t, m, look);
        raiseAboveGround(&camera_Position);
    } else if (camera_Mode == kCameraFlyBy) {
        const int32_t away = math_FastDistance(absDiff(t->pos.x, camera_State.flyBy.x),
                                               absDiff(t->pos.y, camera_State.flyBy.y),
                                               absDiff(t->pos.z, camera_State.flyBy.z));
        if (away > kCameraFlyByReach && !camera_Inputs.flyByLocked) chooseFlyBy(t);
        camera_Position = camera_State.flyBy;
    }
    lookAt(look);
}

void camera_SetListener() {
    if (!audio_On.load()) return;
    // A cinematic overrides every mode. Eye mode listens from the local player's object, not from
    // the camera's target.
    if (camera_Inputs.cinematic) {
        const FixPose& c = camera_Inputs.cinematicPose;
        sound_SetListener(c.pos.x, c.pos.y, c.pos.z, c.yaw, 0);
    } else if (camera_Mode == kCameraEye && player_LocalObject != nullptr) {
        const DCB* p = player_LocalObject;
        sound_SetListener(p->pos.x, p->pos.y, p->pos.z, p->yaw, 0);
    } else {
        sound_SetListener(camera_Position.x, camera_Position.y, camera_Position.z, camera_State.yaw, 0);
    }
}

void camera_ResetOrbit() {
    camera_Distance = kCameraOrbitDistance;
    camera_Yaw = 0;
    camera_Pitch = 0;
}

void camera_ResetToPlayer() {
    // Saved because camera_Reset returns to eye mode. The orbit reset follows camera_SetTarget,
    // which would otherwise leave its starting pitch and distance. Without a local player the mode
    // stays at eye.
    const uint32_t mode = camera_Mode;
    camera_Reset();
    camera_SetTarget(player_LocalObject, mode);
    camera_ResetOrbit();
}
