// The person skeleton: region angles, bone matrices about their pivots, the
// grip points, and the launch and weapon poses built on them.
#include <cstring>

#include "combat/combat.h"
#include "combat/player.h"
#include "combat/weapon.h"
#include "gfx/model_file.h"
#include "gfx/model_nodes.h"
#include "world/attach.h"
#include "world/bone.h"
#include "world/dcb.h"
#include "world/skeleton.h"

namespace {

// Poses a person's model by turning each bone about its own pivot with the animation and then
// placing it with the matrix of one of nine body regions. skel_ComputeRegionAngles blends look,
// body, lean and kick angles into those regions, and org_ComputeSkeletonPose turns them into bone
// matrices, then hides broken bones and reads off the grip points. The launch and weapon poses run
// that computation again for a fresh skeleton, or take a vehicle's attach matrix instead. Render
// matrices here act on row vectors, so in a product the left factor applies first.
constexpr int32_t kAnimRollLeft = 155, kAnimRollRight = 156;
constexpr uint32_t kCommandProne = 0x20;
// The two-handed hold's pitch and roll offsets of the hands' region.
constexpr int32_t kTwoHandedTurn = 262470208;

// Indexed by bone number. Bone 14 alone follows region A, and a bone past the table's end falls
// back to region B in skel_RegionOfBone.
const SkelRegion kBoneRegions[19] = {kRegionB, kRegionG, kRegionF, kRegionE, kRegionE, kRegionE, kRegionI,
                                     kRegionC, kRegionD, kRegionE, kRegionI, kRegionC, kRegionD, kRegionE,
                                     kRegionA, kRegionI, kRegionE, kRegionC, kRegionD};

// Angle blends: differences wrapped to 32 bits before they are divided,
// sums wrapping as angles do.
int32_t diff(BinAngle a, BinAngle b) { return static_cast<int32_t>(a - b); }
// A negative step wraps through the unsigned cast: 0x10 plus -0x20 gives 0xFFFFFFF0, just below
// zero on the circle.
BinAngle add(BinAngle a, int32_t b) { return a + static_cast<BinAngle>(b); }

const ModelRModel* skeletonOf(const DCB* person) {
    return person != nullptr && person->model != nullptr ? person->model->header.blocks.rmodels[0] : nullptr;
}

// Zero for a model without segments, which keeps the bone loops from running and the pivots from
// being read. The cap matches the fixed arrays of kSkelMaxBones matrices.
int32_t boneCount(const ModelRModel* rm) {
    if (rm == nullptr || rm->segments == nullptr || rm->segmentCount <= 0) return 0;
    return rm->segmentCount < kSkelMaxBones ? rm->segmentCount : kSkelMaxBones;
}

// Does no range check: the bone must be below boneCount of the same render model.
RenderVec pivotOf(const ModelRModel* rm, int32_t bone) {
    const uint8_t* b = rm->segments[bone].bytes + kSegPivot;
    return RenderVec{gpm_ReadFloat(b), gpm_ReadFloat(b + 4), gpm_ReadFloat(b + 8)};
}

// Treats p as a row vector with w = 1, so the translation sits in row 3.
RenderVec apply(const RenderMatrix& m, RenderVec p) {
    return RenderVec{p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                     p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                     p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

RenderMatrix translation(float x, float y, float z) {
    RenderMatrix t;
    math_MatTranslate(&t, x, y, z);
    return t;
}

// math_MatMultiply's result is shared: every product is copied out.
RenderMatrix multiply(const RenderMatrix& a, const RenderMatrix& b) { return *math_MatMultiply(&a, &b); }

// The object's own skeleton data takes precedence over the data of the playing animation.
const BoneData* playingData(const AnimObject* anim) {
    if (anim == nullptr) return nullptr;
    return anim->skeleton != nullptr ? anim->skeleton : anim->play.data;
}

// Falls back to the type named by weaponIndex when the person has no slot or an empty one.
WeaponType* currentType(DCB* person) {
    if (person->weapon != nullptr && person->weapon->type != nullptr) return person->weapon->type;
    return wpn_GetType(person->weaponIndex);
}

void personMatrix(RenderMatrix* out, const DCB* person) { math_FixMatrixToRender(out, &person->matrix); }

// The bone's matrix with its translation at the point (pivot + offset).
void gripOf(RenderMatrix* out, const RenderMatrix* bones, int32_t count, const ModelRModel* rm, int32_t bone,
            const DCB* person) {
    // This test must come before the pivot is read, since rm can be null when count is 0.
    if (bone >= count) {
        personMatrix(out, person);
        return;
    }
    *out = bones[bone];
    const RenderVec c = pivotOf(rm, bone);
    const RenderVec at = apply(bones[bone], {c.x + kSkelGripOffset[0], c.y + kSkelGripOffset[1], c.z + kSkelGripOffset[2]});
    out->m[3][0] = at.x;
    out->m[3][1] = at.y;
    out->m[3][2] = at.z;
}

// A FixMatrix keeps its translation in column 3, where a RenderMatrix keeps it in row 3.
void poseFromMatrix(FixPose* pose, const FixMatrix* m) {
    math_AnglesFromMatrix(pose, m);
    pose->pos = FixVec{m->m[0][3], m->m[1][3], m->m[2][3]};
}

}  // namespace

SkelRegion skel_RegionOfBone(int32_t bone) {
    return bone >= 0 && bone < static_cast<int32_t>(sizeof kBoneRegions / sizeof kBoneRegions[0]) ? kBoneRegions[bone]
                                                                                                   : kRegionB;
}

// Regions B, C and D share the tilt pitch and differ in yaw. The others mix look and body angles
// according to whether the person rides, stands, or is prone, swimming or on a ladder.
void skel_ComputeRegionAngles(DCB* person, SkelAngles out[kSkelRegions]) {
    const BinAngle y0 = person->yaw, p0 = person->pitch;
    const int32_t id = person->anim != nullptr ? person->anim->currentId : -1;
    // While either roll animation plays, the person's own roll is left out, so only lean and the
    // hold's offset can still roll a region.
    const BinAngle r = id == kAnimRollLeft || id == kAnimRollRight ? 0 : person->roll;
    const BinAngle yb = person->bodyYaw(), tp = person->tiltPitch();
    const int32_t kick = static_cast<int32_t>(person->kick());
    const int32_t lean = person->lean;
    const DcbPersonArea& pa = person->kind.person;
    SkelAngles& A = out[kRegionA];
    SkelAngles& B = out[kRegionB];
    SkelAngles& E = out[kRegionE];
    A = {y0, p0, add(r, lean / 2)};
    B = {yb, tp, r};
    out[kRegionC] = {pa.upperYaw, tp, r};
    out[kRegionD] = {pa.lowerYaw, tp, r};
    if (person->vehicle != nullptr) {
        E = {add(yb, -(diff(y0, yb) / 4)), add(add(tp, kick / 2), -(diff(p0, tp) / 2)), add(r, lean)};
        out[kRegionF] = {add(yb, -(diff(y0, yb) / 8)), add(tp, kick / 2), add(r, lean / 2)};
        out[kRegionG] = B;
        out[kRegionH] = out[kRegionI] = E;
    } else {
        // A quarter of the way from the look yaw back to the body yaw: with look 100 and body 60,
        // diff is -40 and the result is 90.
        E = {add(y0, diff(yb, y0) / 4), add(p0, kick), add(r, lean)};
        const int32_t prone = (person->commandBits & kCommandProne) != 0 && pa.holdCarrier == nullptr;
        const int32_t ladder = (person->flags & DCB_LADDER) != 0;
        if (!prone && !ladder && (person->flags & DCB_SWIMMING) == 0) {
            out[kRegionG] = {add(y0, diff(yb, y0) / 2), add(add(tp, diff(p0, tp) / 4), kick / 2), add(r, lean / 2)};
            out[kRegionF] = out[kRegionH] = out[kRegionI] = E;
            if (wpn_GetHoldKind(currentType(person)) == 1)
                out[kRegionI] = {add(y0, diff(yb, y0) / 4), add(static_cast<BinAngle>(static_cast<int32_t>(p0) / 2),
                                                                  kick - kTwoHandedTurn),
                                 add(r, lean + kTwoHandedTurn)};
        } else {
            if (ladder) E = B;
            out[kRegionG] = out[kRegionF] = B;
            out[kRegionH] = out[kRegionI] = E;
        }
    }
    // Comes last because it overrides every blend above: the whole skeleton then moves rigidly
    // with region B.
    if (person->def != nullptr && (person->def->attributes & ITEMDEF_LANDABLE) != 0)
        for (int32_t i = 0; i < kSkelRegions; ++i) out[i] = B;
}

int32_t org_ComputeSkeletonPose(RenderMatrix* out, DCB* person, RenderMatrix* grip16, RenderMatrix* grip15,
                                RenderVec* point5) {
    if (person == nullptr) return 0;
    const ModelRModel* rm = skeletonOf(person);
    const int32_t count = boneCount(rm);
    RenderMatrix local[kSkelMaxBones];
    // The local array lets a caller ask for a grip point alone by passing no output array.
    RenderMatrix* bones = out != nullptr ? out : local;

    // The animation's transforms by the bones their tracks drive, in the
    // render frame; undriven bones and those past the animated ones keep
    // the identity, and tracks naming a bone past the model's are skipped.
    RenderMatrix anim[kSkelMaxBones];
    const int32_t animated = bone_ComputeRenderTurns(person->anim, anim, count);

    SkelAngles angles[kSkelRegions];
    skel_ComputeRegionAngles(person, angles);
    RenderMatrix regions[kSkelRegions];
    // All nine matrices share the person's position, so a bone's region changes its orientation
    // without moving the skeleton's origin.
    for (int32_t i = 0; i < kSkelRegions; ++i) {
        const FixPose pose{person->pos, angles[i].yaw, angles[i].pitch, angles[i].roll};
        math_RenderMatrixFromAngles(&regions[i], &pose);
    }

    const int32_t riderHidesGun = person->vehicle != nullptr && (person->flags & DCB_PLAYER) == 0;
    for (int32_t i = 0; i < count; ++i) {
        // Each bone turns about its pivot, then follows its region.
        const RenderVec c = pivotOf(rm, i);
        // Moves the pivot to the origin, turns, and moves it back, so the pivot itself stays put
        // under a pure turn. The region matrix must come after this, as pivots are given in model
        // space.
        const RenderMatrix about = multiply(multiply(translation(-c.x, -c.y, -c.z), anim[i]), translation(c.x, c.y, c.z));
        bones[i] = multiply(about, regions[skel_RegionOfBone(i)]);
    }
    // The first bone past the animated ones carries bone 14's matrix (the
    // identity when the model has no bone 14).
    if (animated > 0 && animated < count) {
        // With 19 animated bones and a count of 20, bone 19 takes bone 14's matrix. This needs the
        // loop above finished, since it copies the placed matrix.
        if (14 < count)
            bones[animated] = bones[14];
        else
            math_MatIdentity(&bones[animated]);
    }
    // Runs after the copy above, so hiding bone 14 does not hide the bone that carries its matrix.
    for (int32_t i = 0; i < count; ++i) {
        // Only the 32 bits of brokenParts hide bones; bones 32 and up stay.
        const int32_t hidden = (i < 32 && ((person->brokenParts >> i) & 1u) != 0) || (i == 16 && riderHidesGun);
        if (!hidden) continue;
        // A zeroed matrix collapses the bone's geometry to a single point at the origin, while the
        // 1 in the corner keeps w valid.
        std::memset(&bones[i], 0, sizeof bones[i]);
        bones[i].m[3][3] = 1.0f;
    }

    // Grips are read after hiding, so a hidden bone gives a zeroed matrix whose translation is the
    // origin.
    if (grip16 != nullptr) gripOf(grip16, bones, count, rm, 16, person);
    if (grip15 != nullptr) gripOf(grip15, bones, count, rm, 15, person);
    if (point5 != nullptr) {
        if (5 < count) {
            *point5 = apply(bones[5], pivotOf(rm, 5));
        } else {
            RenderMatrix m;
            personMatrix(&m, person);
            *point5 = RenderVec{m.m[3][0], m.m[3][1], m.m[3][2]};
        }
    }
    return count;
}

// Starts from the person's own pose, which stands whenever a later step returns early.
void org_GetLaunchPose(FixPose* pose, DCB* person, int32_t point) {
    if (pose == nullptr || person == nullptr) return;
    *pose = FixPose{person->pos, person->yaw, person->pitch, person->roll};
    // In a vehicle the attach matrix decides the pose and the point number is not used.
    if (person->vehicle != nullptr) {
        FixMatrix m;
        wpn_GetAttachMatrix(pose, 0, &m, person->vehicle, person->weapon, 0);
        return;
    }
    // Point 1 is index 0; zero or a negative number means no point.
    const uint8_t* ap = point > 0 ? model_GetAttachPoint(person->model, point - 1) : nullptr;
    if (ap == nullptr) return;
    RenderMatrix bones[kSkelMaxBones];
    const int32_t count = org_ComputeSkeletonPose(bones, person, nullptr, nullptr, nullptr);
    if (count <= 0) return;
    int32_t node = gpm_ReadI32(ap + kAttachNode);
    if (node < 0 || node >= count) node = 0;
    // Reorders the stored 16.16 words (x, y, z) into the render frame as (-y, z, x): 65536,
    // 131072, 32768 become -2, 0.5, 1. Widening to 64 bits first keeps the negation from
    // overflowing on the lowest 32-bit value.
    const RenderVec off{static_cast<float>(-static_cast<int64_t>(gpm_ReadI32(ap + 4))) / 65536.0f,
                        static_cast<float>(gpm_ReadI32(ap + 8)) / 65536.0f,
                        static_cast<float>(gpm_ReadI32(ap)) / 65536.0f};
    const RenderVec at = apply(bones[node], off);
    // Replaces only the position; the angles remain the person's.
    math_RenderVecToFix(&pose->pos, &at);
}

// The cases are tried in order: a vehicle's mount, the third-person grip, the first-person view
// model, then the person's own matrix. The last also serves a first-person call without a view
// model.
void org_GetWeaponPose(DCB* person, WeaponSlot* slot, FixMatrix* matrix, FixPose* pose, int32_t firstPerson) {
    if (person == nullptr || matrix == nullptr || pose == nullptr) return;
    *pose = FixPose{};
    WeaponType* type = slot != nullptr ? slot->type : nullptr;
    ModelRecord* view = wpn_GetViewModel(type);
    const DCB* vehicle = person->vehicle;
    if (vehicle != nullptr && vehicle->def != nullptr && (vehicle->def->attributes & ITEMDEF_EWEAP) != 0 &&
        view == nullptr) {
        wpn_GetAttachMatrix(pose, 0, matrix, person->vehicle, slot, 0);
        return;
    }
    if (firstPerson == 0 && person->model != nullptr) {
        RenderMatrix grip;
        org_ComputeSkeletonPose(nullptr, person, &grip, nullptr, nullptr);
        math_RenderMatrixToFix(matrix, &grip);
        poseFromMatrix(pose, matrix);
        return;
    }
    if (firstPerson != 0 && view != nullptr) {
        // The update must come before the read, or the matrix would be the one from an earlier
        // call.
        player_UpdateWeaponMatrix();
        *matrix = *player_GetWeaponMatrix();
        const ModelRModel* rm = view->header.blocks.rmodels[0];
        const int32_t k = wpn_GetViewNode(type);
        // When the node is 0 or out of range, the plain weapon matrix stands.
        if (rm != nullptr && rm->nodeRecords != nullptr && k > 0 && k < rm->segmentCount && k < kModelMaxSegments) {
            RenderMatrix base;
            math_FixMatrixToRender(&base, matrix);
            RenderMatrix inputs[kModelMaxSegments];
            // Each segment starts from the weapon's matrix, so the computed node lands in the same
            // space as the weapon.
            for (int32_t i = 0; i < rm->segmentCount && i < kModelMaxSegments; ++i) inputs[i] = base;
            const RenderMatrix node = model_ComputeNodeMatrices(rm, inputs, nullptr)[k];
            math_RenderMatrixToFix(matrix, &node);
        }
        poseFromMatrix(pose, matrix);
        return;
    }
    *pose = FixPose{person->pos, person->yaw, person->pitch, person->roll};
    *matrix = person->matrix;
}

void skel_ApplyBaseMatrix(RenderMatrix* nodes, const RenderMatrix* base, int32_t nodeCount, const AnimObject* anim) {
    if (nodes == nullptr || base == nullptr || nodeCount <= 0) return;
    const BoneData* data = playingData(anim);
    int32_t animated = data != nullptr ? data->trackCount : 0;
    // With 19 tracks and 12 nodes, all 12 are multiplied and the second loop does nothing. Without
    // animation data every node becomes the base.
    if (animated > nodeCount) animated = nodeCount;
    for (int32_t i = 0; i < animated; ++i) nodes[i] = multiply(nodes[i], *base);
    for (int32_t i = animated; i < nodeCount; ++i) nodes[i] = *base;
}

void org_SetTargetPoint(DCB* person, const FixVec* point) {
    if (person == nullptr || point == nullptr) return;
    person->kind.person.targetPoint = *point;
    // Clearing the object keeps an earlier target from lingering beside the new point.
    person->kind.person.targetObject = nullptr;
}
