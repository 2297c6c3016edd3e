// The part matrices of the tagged classes' rows: every part group at the
// object's pose (a rigid model's parts at its origin), hidden by the
// object's hiddenParts.
#include "gfx/model_file.h"
#include "world/obj_hull.h"
#include "world/objclass.h"
#include "world/world.h"

namespace {

// Step lifetime: the part matrices handed out.
FixMatrix g_partPoses[kHullMaxGroups];

// Builds the object's matrix once and copies it to each part group. The result is the shared
// array, so the next call overwrites it, and a caller must use it before then. Without a collision
// block or an object there is none.
FixMatrix* posePartsAtObject(ModelRecord* model, DCB* object) {
    const ModelCollision* c = model != nullptr ? model->header.blocks.collision : nullptr;
    if (c == nullptr || object == nullptr) return nullptr;
    const FixPose pose{object->pos, object->yaw, object->pitch, object->roll};
    FixMatrix m;
    math_FixMatrixFromAngles(&m, &pose);
    // Groups beyond the array's size get no matrix, so a caller must apply the same limit.
    const uint32_t n = c->counts[kCollParts] < static_cast<uint32_t>(kHullMaxGroups) ? c->counts[kCollParts]
                                                                                     : kHullMaxGroups;
    for (uint32_t i = 0; i < n; ++i) {
        g_partPoses[i] = m;
        // The corner element carries the hidden flag: hiddenParts of 5 marks parts 0 and 2 with 1.
        // Parts from 32 up have no bit and stay shown, which also avoids an undefined shift.
        g_partPoses[i].m[3][3] = i < 32 ? static_cast<int32_t>((object->hiddenParts >> i) & 1) : 0;
    }
    return g_partPoses;
}

}  // namespace

// Shares its array with the functions below.
FixMatrix* tagcls_GnrcPartMatrices(ModelRecord* model, DCB* object) { return posePartsAtObject(model, object); }
FixMatrix* tagcls_TgrpPartMatrices(ModelRecord* model, DCB* object) { return posePartsAtObject(model, object); }
FixMatrix* tagcls_BldgPartMatrices(ModelRecord* model, DCB* object) { return posePartsAtObject(model, object); }
FixMatrix* tagcls_EwpnPartMatrices(ModelRecord* model, DCB* object) { return posePartsAtObject(model, object); }
FixMatrix* tagcls_BonePartMatrices(ModelRecord* model, DCB* object) { return posePartsAtObject(model, object); }
FixMatrix* tagcls_DoorPartMatrices(ModelRecord* model, DCB* object) { return posePartsAtObject(model, object); }
FixMatrix* tagcls_TreePartMatrices(ModelRecord* model, DCB* object) { return posePartsAtObject(model, object); }
FixMatrix* tagcls_BfstPartMatrices(ModelRecord* model, DCB* object) { return posePartsAtObject(model, object); }
