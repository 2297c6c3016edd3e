// The game camera: one target followed through its eyes (mode 0), as a
// chase camera orbiting behind it (1), standing still and watching it (2) or
// from a fly-by point beside its path (3). The smoothing step moves the
// reference point each simulation step; the update computes the pose once
// per drawn frame; the listener of the positional sound sits at the pose.
//
// The shell's words in world.h are this camera: camera_Mode, camera_Yaw and
// camera_Pitch (the orbit offsets added to the target's angles),
// camera_Distance (chase distance, 16.16) and camera_Position (the pose's
// position); world_ViewFollowOn is 1 while a target is set.
#pragma once

#include <cstdint>

#include "runtime/math_fixed.h"
#include "world/world.h"

constexpr uint32_t kCameraEye = 0;
constexpr uint32_t kCameraChase = 1;
constexpr uint32_t kCameraStill = 2;
constexpr uint32_t kCameraFlyBy = 3;

// The orbit a new target starts with, and the one the reset commands give.
constexpr BinAngle kCameraStartPitch = 0x4000000;
constexpr int32_t kCameraStartDistance = 3 << 16;
constexpr int32_t kCameraDeadDistance = 10 << 16;
constexpr int32_t kCameraOrbitDistance = 1 << 16;
// The orbit keys' turn per step.
constexpr BinAngle kCameraOrbitStep = 0x1000000;
// A fly-by point is chosen again once the target is this far from it.
constexpr int32_t kCameraFlyByReach = 20 << 16;

// Mission lifetime, cleared by camera_Reset: the target, the pose's angles
// (its position is camera_Position), the fly-by point and the look point of
// the last update.
struct CameraState {
    DcbRef target;
    BinAngle yaw, pitch, roll;
    FixVec flyBy;
    FixVec look;
};
extern CameraState camera_State;

// Kept across camera_Reset: the smoothed reference point, the target's yaw,
// the shake offsets (yaw, pitch, roll) and the first-person weapon's sway
// lag per axis with the previous scaled movement.
struct CameraSmoothing {
    FixVec reference;
    BinAngle targetYaw;
    int32_t shake[3];
    int32_t sway[3];
    int32_t swayPrevious[3];
};
extern CameraSmoothing camera_Smoothing;

// What the camera reads of game states not kept here: the fly-by lock (a
// game flag), the environment's varying word that drives the shake, and a
// playing cinematic with its camera pose. The shell and the cinematics set
// them.
struct CameraInputs {
    int32_t flyByLocked;
    uint32_t shakeWord;
    int32_t cinematic;
    FixPose cinematicPose;
};
extern CameraInputs camera_Inputs;

void camera_Reset();
// camera_SetTarget, camera_Smooth, camera_ResetOrbit and camera_SetListener
// are the shell's (world.h).
// Per drawn frame: the pose (zero without a target or a local player).
void camera_Update();
// camera_Reset, then the local player's soldier followed in the current
// mode, distance 1.0, orbit offsets 0.
void camera_ResetToPlayer();
// Smoothing state and inputs back to their values at program start.
void camera_ResetAll();
