// The world position of a named attach point of an object's model.
#include "combat/combat.h"
#include "gfx/mission_gfx.h"
#include "gfx/model_file.h"
#include "world/obj_hull.h"
#include "world/world.h"

namespace {

constexpr uint32_t kAttachOffset = 0;  // x, y, z (16.16) of the point in its node

}  // namespace

// Until the animation playback and the node matrices of the model exist,
// every node stands at the object's render matrix, so the point is that
// matrix applied to its offset.
void obj_GetNamedPoint(DCB* object, const char* name, FixVec* point) {
    if (object == nullptr) return;
    *point = object->pos;
    if (object->def != nullptr && object->def->preDraw != nullptr) object->def->preDraw(object);
    ModelRecord* model = object->model;
    if (model == nullptr || name == nullptr) return;
    const int32_t index = gpm_FindAttachIndex(model, name);
    const uint8_t* points = model->header.blocks.attachPoints;
    if (index < 0 || points == nullptr || index >= gpm_AttachCount(&model->header)) return;
    const uint8_t* p = points + int64_t{index} * kModelAttachPointSize;
    const FixVec offset{gpm_ReadI32(p + kAttachOffset), gpm_ReadI32(p + kAttachOffset + 4),
                        gpm_ReadI32(p + kAttachOffset + 8)};
    const int32_t scale = object->scale != 0 ? object->scale : object->def != nullptr ? object->def->scale : 0;
    const FixPose pose{object->pos, object->yaw, object->pitch, object->roll};
    FixMatrix m;
    if (scale != 0)
        math_FixMatrixFromAnglesScaled(&m, &pose, scale);
    else
        math_FixMatrixFromAngles(&m, &pose);
    math_FixTransformPoint(&m, &offset, point);
}
