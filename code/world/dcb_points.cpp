// The aim, look and centre points of objects, the model to draw, the death
// animation that fits a hit, and the hit points a definition gives.
#include "combat/combat.h"
#include "gfx/model_file.h"
#include "world/bms.h"
#include "world/dcb_manage.h"
#include "world/world.h"

namespace {

constexpr int32_t kLookRaise = 0xC000;  // 0.75
constexpr int32_t kBones = 32;
constexpr int32_t kDirections = 4;

// The zone of each bone of the person's skeleton.
constexpr uint8_t kBoneZone[kBones] = {
    0,  1,  1,  1,  1,  3,  4,  9,  10, 5,  6,  11, 12, 2,  2,  8,
    7,  13, 14, 7,  7,  7,  8,  8,  8,  7,  7,  8,  8,  1,  1,  1,
};

bool IsPerson(const DCB* d) { return d->def != nullptr && d->def->kind == ITEMDEF_KIND_PERSON; }

// The stored eye offset is scaled down unevenly: x and y count a quarter, z a half. An offset of
// (8, 4, 6) moves the point by (2, 1, 3), and the division rounds toward zero.
void EyePoint(FixVec* point, const DCB* d) {
    *point = {d->pos.x + d->eyeOffset.x / 4, d->pos.y + d->eyeOffset.y / 4, d->pos.z + d->eyeOffset.z / 2};
}

// The model whose box and attach points stand for the object: its model,
// or while dead its husk model.
const ModelRecord* ShapeModel(const DCB* d) {
    // The main model wins even while the object is dead; the husk stands in only for a dead object
    // that has no main model. Null tells the callers to fall back to the bare position.
    if (d->model != nullptr) return d->model;
    return (d->flags & DCB_DEAD) ? d->huskModel : nullptr;
}

// Attach point `number` (1-based) of the object's model through its matrix;
// false when the model has no such point.
bool AttachPointInWorld(const DCB* d, int32_t number, FixVec* point) {
    // Only the main model is searched, so an object shown by its husk alone has no attach point
    // here. The object's matrix is used as it stands, so a caller that needs the current pose must
    // rebuild it first.
    const ModelRecord* model = d->model;
    if (model == nullptr || number <= 0) return false;
    const uint8_t* points = model->header.blocks.attachPoints;
    if (points == nullptr || number > gpm_AttachCount(&model->header)) return false;
    // Numbers start at 1 and 0 means none, so number 3 skips two records.
    const uint8_t* p = points + int64_t{number - 1} * kModelAttachPointSize;
    const FixVec offset{gpm_ReadI32(p), gpm_ReadI32(p + 4), gpm_ReadI32(p + 8)};
    math_FixTransformPoint(&d->matrix, &offset, point);
    return true;
}

int16_t Saturate16(int32_t v) {
    return static_cast<int16_t>(v > INT16_MAX ? INT16_MAX : v < INT16_MIN ? INT16_MIN : v);
}

}  // namespace

// Tries the most exact point first, and the result tells which one was used. A null object returns
// 3 like the plain position, but leaves the point unwritten.
int32_t dcb_GetAimPoint(FixVec* point, DCB* object) {
    if (object == nullptr) return 3;
    if (IsPerson(object)) {
        EyePoint(point, object);
        return 4;
    }
    if (ShapeModel(object) != nullptr) {
        // Both transforms below read the object's matrix, so it is rebuilt first; a static object
        // keeps the one it has.
        if (!(object->flags & DCB_STATIC)) dcb_BuildMatrix(object);
        if (object->def != nullptr && AttachPointInWorld(object, object->def->targetPoint, point)) return 1;
        math_FixTransformPoint(&object->matrix, &object->boxCentre, point);
        return 2;
    }
    *point = object->pos;
    return 3;
}

int32_t dcb_GetLookPoint(FixVec* point, DCB* object) {
    if (object == nullptr) return 3;
    if (IsPerson(object)) {
        EyePoint(point, object);
        return 1;
    }
    // Unlike the aim point, a husk does not count here: without a main model the plain position is
    // the answer.
    if (object->model == nullptr || object->def == nullptr) {
        *point = object->pos;
        return 3;
    }
    if (AttachPointInWorld(object, object->def->lookPoint, point)) return 1;
    *point = {object->pos.x, object->pos.y, object->pos.z + kLookRaise};
    return 2;
}

int32_t dcb_GetCentrePoint(FixVec* point, DCB* object) {
    if (object == nullptr) return 2;
    if (ShapeModel(object) == nullptr) {
        *point = object->pos;
        return 2;
    }
    // The matrix is built locally from the pose, so the object's own matrix is neither relied on
    // nor changed. The object's scale goes before the definition's, and 0 in both means unscaled.
    FixMatrix m;
    const int32_t scale = object->scale != 0 ? object->scale : object->def != nullptr ? object->def->scale : 0;
    const FixPose pose{object->pos, object->yaw, object->pitch, object->roll};
    if (scale != 0)
        math_FixMatrixFromAnglesScaled(&m, &pose, scale);
    else
        math_FixMatrixFromAngles(&m, &pose);
    math_FixTransformPoint(&m, &object->boxCentre, point);
    return 1;
}

ModelRecord* dcb_GetDrawModel(const DCB* object) {
    if (object == nullptr) return nullptr;
    // The husk flag decides here, not the dead flag that ShapeModel tests, so the drawn model and
    // the one used for aiming can differ.
    if ((object->flags & DCB_HUSK) && object->huskModel != nullptr) return object->huskModel;
    return object->model;
}

int32_t dcb_DeathAnimation(const DCB*, int32_t bone, int32_t direction, int32_t kind) {
    if (bone < 0 || bone >= kBones) bone = 0;
    if (direction < 0 || direction >= kDirections) direction = 0;
    switch (kind) {
        // Bone 5 lies in zone 3, so direction 2 gives 178 + 2 + 12 = 192. The highest result, zone
        // 14 with direction 3, is 237, just below the first grenade animation; a larger zone would
        // run into those.
        case 1: return kDeathAnimBullet + direction + (bone != 0 ? 4 * kBoneZone[bone] : 0);
        case 2: return kDeathAnimGrenade + direction;
        case 3: return kDeathAnimFire;
        case 4: return kDeathAnimPungi;
        case 5: return kDeathAnimDrown;
        default: return kDeathAnimBullet;
    }
}

void dcb_ResetHitPoints(DCB* object) {
    if (object == nullptr) return;
    object->hitPoints = object->def != nullptr ? object->def->hitPoints : 0;
}

void dcb_ResetHitPointsMode(DCB* object) {
    if (object == nullptr) return;
    const int32_t points = object->def != nullptr ? object->def->hitPoints : 0;
    // The product is formed in 32 bits and then limited: 10000 points become 30000, while 12000
    // would be 36000 and stop at 32767 instead of wrapping negative.
    object->hitPoints = Saturate16(mission_Rules.gameModeWord == -1 ? points * 3 : points);
}
