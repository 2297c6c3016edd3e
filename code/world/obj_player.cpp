// The local player's share of the pass: the smoothed HUD gauges and their
// registers, and the turning keys of its soldier.
#include "ai/ai.h"
#include "combat/combat.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "render/render.h"
#include "runtime/game/input_cmd.h"
#include "session/session.h"
#include "world/ctrlreg.h"
#include "world/obj_motion.h"
#include "world/world.h"

namespace {

constexpr BinAngle kTurnStep = 0x1fffffe;      // about 2.8 degrees
// Exactly half of the normal step.
constexpr BinAngle kTurnStepSlow = 0xffffff;   // with command bit 0x800
constexpr uint32_t kCommandSlowTurn = 0x800;
constexpr uint32_t kCommandYawUp = 0x1000, kCommandYawDown = 0x2000;
constexpr uint32_t kCommandPitchUp = 0x4000, kCommandPitchDown = 0x8000;
// A quarter turn either way from level; the lower limit is the wrapped form of minus 90 degrees.
constexpr BinAngle kPitchUp = 0x40000000, kPitchDown = 0xc0000000;

// Gives the gauge's share of its maximum in 16.16: 75 of 100 becomes 49152. The zero test comes
// first because it guards the division.
int32_t gaugeRegister(float gauge, int32_t maximum) {
    if (maximum == 0) return 0;
    const float r = gauge / static_cast<float>(maximum);
    if (r < 0.0f) return 0;
    if (r < 1.0f) return static_cast<int32_t>(r * 65536.0f);
    return 0x10000;
}

}  // namespace

void obj_StepGauges() {
    ai_StepBrains();
    wake_StepAll();
    cine_Frame();
    const float now[2] = {static_cast<float>(client_GetLocalHitPoints()),
                          static_cast<float>(client_GetLocalSecondGauge())};
    // Each step closes an eighth of the gap: a gauge at 100 with 60 hit points goes to 95, then
    // 90.625.
    for (int i = 0; i < 2; ++i) objpass_Gauges[i] = (now[i] + 7.0f * objpass_Gauges[i]) / 8.0f;
}

void obj_SetGaugeRegisters() {
    const DCB* player = player_LocalObject;
    // Without a player the registers keep their last values.
    if (player == nullptr || player->def == nullptr) return;
    ctrlreg_Values[ctrlreg_FindIndex("HUD_HEALTH")] = gaugeRegister(objpass_Gauges[0], player->def->hitPoints);
    ctrlreg_Values[ctrlreg_FindIndex("HUD_MANA")] = gaugeRegister(objpass_Gauges[1], player->def->secondMax);
}

void obj_PlayerTurnKeys() {
    DCB* d = player_LocalObject;
    if (d != nullptr && !(input_LockWord & kInputLockTurning)) {
        const BinAngle step = (d->commandBits & kCommandSlowTurn) ? kTurnStepSlow : kTurnStep;
        if (d->commandBits & kCommandYawUp) d->yaw += step;
        if (d->commandBits & kCommandYawDown) d->yaw -= step;
        if (d->commandBits & kCommandPitchUp) d->pitch += step;
        if (d->commandBits & kCommandPitchDown) d->pitch -= step;
        // The angle wraps, so the half circle decides which limit was passed. A pitch of
        // 0x3fffffff plus one normal step is 0x41fffffd and is cut to 0x40000000.
        if (d->pitch > kPitchUp && d->pitch <= 0x80000000u) d->pitch = kPitchUp;
        if (d->pitch > 0x80000000u && d->pitch < kPitchDown) d->pitch = kPitchDown;
        // The rider is placed after the turn so that the placement uses the new angles. A vehicle
        // with both attributes takes the gun branch.
        DCB* vehicle = d->vehicle;
        if (vehicle != nullptr && vehicle->def != nullptr) {
            if (vehicle->def->attributes & ITEMDEF_EWEAP)
                ewep_PlaceUserAtGun(d, vehicle);
            else if (vehicle->def->attributes & ITEMDEF_PLAYER_CONTROL)
                seat_PlaceRider(d, vehicle);
        }
    }
    static constexpr int32_t kFlags[kViewRequests][2] = {{0, 1}, {1, 0}, {0, 0}};
    // Requests are handled even with turning locked or no player. Each is cleared once used, and
    // the last pending one decides the flags: with 0 and 1 both set, the result is 1, 0.
    for (int32_t r = 0; r < kViewRequests; ++r) {
        if (view_Requests[r] == 0) continue;
        view_Flags[0] = kFlags[r][0];
        view_Flags[1] = kFlags[r][1];
        view_Requests[r] = 0;
    }
}
