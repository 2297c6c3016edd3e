// The person skeleton in the world: the bone matrices of a person, its body
// regions following different blends of its body, upper-body, lower-body
// and look angles, ground tilt, lean and kick; the hands' grip points, the
// launch pose at an attach point and the pose of the weapon held.
//
// A person's bones are the segments of its model's first render model, in
// segment order, each turning about its segment's pivot.
#pragma once

#include <cstdint>

#include "runtime/math_fixed.h"
#include "runtime/math_render.h"

struct AnimObject;
struct DCB;
struct WeaponSlot;

constexpr int32_t kSkelMaxBones = 64;
// The regions, by the blends of the person's angles they take.
enum SkelRegion : uint8_t { kRegionA, kRegionB, kRegionC, kRegionD, kRegionE, kRegionF, kRegionG, kRegionH, kRegionI,
                            kSkelRegions };
// The region bone i follows.
SkelRegion skel_RegionOfBone(int32_t bone);
// The nine regions' yaw, pitch and roll for the person as it stands.
struct SkelAngles {
    BinAngle yaw, pitch, roll;
};
void skel_ComputeRegionAngles(DCB* person, SkelAngles out[kSkelRegions]);
// The grip points' offset from bones 16 and 15's pivots, render frame.
constexpr float kSkelGripOffset[3] = {0.05f, -0.05f, 0.051f};

// The bone matrices (out holds kSkelMaxBones) of the person's model; the
// number of bones. Each optional output: grip16 and grip15 = bone 16's
// (15's) matrix with its translation at its grip point, point5 = bone 5's
// pivot through its matrix; a missing bone gives the person's matrix.
int32_t org_ComputeSkeletonPose(RenderMatrix* out, DCB* person, RenderMatrix* grip16, RenderMatrix* grip15,
                                RenderVec* point5);
// The pose a person fires from at its 1-based attach point: the point on
// its posed skeleton with the person's angles; a mounted weapon's pose in a
// vehicle; the person's own pose without the point.
void org_GetLaunchPose(FixPose* pose, DCB* person, int32_t point);
// The weapon's matrix and pose as the person holds it, in third or first
// person.
void org_GetWeaponPose(DCB* person, WeaponSlot* slot, FixMatrix* matrix, FixPose* pose, int32_t firstPerson);
// nodeCount node matrices placed by base: the animated ones multiplied by
// it, the others base itself.
void skel_ApplyBaseMatrix(RenderMatrix* nodes, const RenderMatrix* base, int32_t nodeCount, const AnimObject* anim);
// The AI's target point: the point, and no target object.
void org_SetTargetPoint(DCB* person, const FixVec* point);
