// Attach points of a model placed by a matrix, and the lights of an
// object's light points.
#include "world/attach.h"

#include <cstring>

#include "combat/combat.h"
#include "gfx/anim.h"
#include "gfx/light.h"
#include "gfx/model_file.h"
#include "gfx/model_nodes.h"
#include "runtime/math_render.h"
#include "world/dcb.h"
#include "world/obj_hull.h"

namespace {

// Reads three consecutive 32-bit values, 16.16 in attach points, from the model's raw bytes.
FixVec readVec(const uint8_t* p) { return FixVec{gpm_ReadI32(p), gpm_ReadI32(p + 4), gpm_ReadI32(p + 8)}; }

// The render matrix of the point's node with every node based on the
// object matrix; without node data the object matrix itself. Node -1, and
// a node past the model's, is node 0.
void nodeMatrix(RenderMatrix* out, const FixMatrix* objectMatrix, const uint8_t* point, const ModelRecord* model) {
    RenderMatrix base;
    math_FixMatrixToRender(&base, objectMatrix);
    const ModelRModel* rmodel = model != nullptr ? model->header.blocks.rmodels[0] : nullptr;
    if (rmodel == nullptr || rmodel->nodeRecords == nullptr || rmodel->segmentCount <= 0) {
        *out = base;
        return;
    }
    // Limits the count to the size of the inputs array below; the node index is checked against
    // the same limited count.
    const int32_t count = rmodel->segmentCount < kModelMaxSegments ? rmodel->segmentCount : kModelMaxSegments;
    RenderMatrix inputs[kModelMaxSegments];
    for (int32_t i = 0; i < count; ++i) inputs[i] = base;
    const RenderMatrix* nodes = model_ComputeNodeMatrices(rmodel, inputs, nullptr);
    int32_t node = gpm_ReadI32(point + kAttachNode);
    if (node < 0 || node >= count) node = 0;
    *out = nodes[node];  // the shared result: copied out before anything else runs
}

}  // namespace

// The result points into the model's own block and is not a copy, so it must not outlive the
// model. With 48-byte points, index 2 starts at byte 96.
const uint8_t* model_GetAttachPoint(const ModelRecord* model, int32_t index) {
    if (model == nullptr || model->header.blocks.attachPoints == nullptr) return nullptr;
    if (index < 0 || index >= gpm_AttachCount(&model->header)) return nullptr;
    return model->header.blocks.attachPoints + static_cast<size_t>(index) * kModelAttachPointSize;
}

void model_GetAttachPointPose(FixPose* pose, const FixMatrix* objectMatrix, FixVec* direction, DCB* object,
                              const uint8_t* point, const ModelRecord* model) {
    if (pose == nullptr || object == nullptr) return;
    if (object->def == nullptr || point == nullptr || objectMatrix == nullptr) {
        *pose = FixPose{object->pos, object->yaw, object->pitch, object->roll};
        return;
    }
    RenderMatrix r;
    // A null model is accepted here: nodeMatrix then gives the object matrix, and the point is
    // placed relative to the object itself.
    nodeMatrix(&r, objectMatrix, point, model);
    FixMatrix m;
    math_RenderMatrixToFix(&m, &r);
    // Just the three angles of this pose are used. The position comes from the point's offset,
    // carried through the whole matrix, translation included.
    FixPose angles{};
    math_AnglesFromMatrix(&angles, &m);
    const FixVec offset = readVec(point + kAttachOffset);
    math_FixTransformPoint(&m, &offset, &pose->pos);
    pose->yaw = angles.yaw;
    pose->pitch = angles.pitch;
    pose->roll = angles.roll;
    if (direction != nullptr) {
        const FixVec dir = readVec(point + kAttachDirection);
        // Rotated without the translation, since a direction has no place.
        math_FixRotateVector(&m, &dir, direction);
    }
}

// Builds the matrix in render space: the offset goes through the node matrix for the position, the
// direction's own rotation is combined with the node's, and the result is converted to fixed point
// at the end.
void model_GetAttachPointMatrix(FixMatrix* out, const FixMatrix* objectMatrix, DCB* object, const uint8_t* point,
                                const ModelRecord* model) {
    if (out == nullptr || object == nullptr) return;
    if (object->def == nullptr || point == nullptr || objectMatrix == nullptr) {
        *out = object->matrix;
        return;
    }
    RenderMatrix m;
    nodeMatrix(&m, objectMatrix, point, model);
    const FixVec o = readVec(point + kAttachOffset);
    const FixVec d = readVec(point + kAttachDirection);
    constexpr float kUnit = 1.0f / 65536.0f;
    // Turns world axes into render axes, (x, y, z) to (-y, z, x), and 16.16 into float: the offset
    // (65536, 131072, 0) becomes (-2, 0, 1). Negating in 64 bits keeps the lowest 32-bit value
    // from overflowing.
    const float p[3] = {static_cast<float>(-static_cast<int64_t>(o.y)) * kUnit, static_cast<float>(o.z) * kUnit,
                        static_cast<float>(o.x) * kUnit};
    float world[3];
    // Points are row vectors here, with the translation in row 3 of the matrix.
    for (int32_t c = 0; c < 3; ++c) world[c] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c];
    // The direction keeps the sign of its y, unlike the offset.
    const RenderVec dir{static_cast<float>(d.y) * kUnit, static_cast<float>(d.z) * kUnit,
                        static_cast<float>(d.x) * kUnit};
    const RenderMatrix turn = *math_MatFromDirection(&dir);
    RenderMatrix product = *math_MatMultiply(&turn, &m);
    // The product's rotation is kept, but its translation row is replaced by the point's position
    // worked out above, which includes the offset.
    for (int32_t c = 0; c < 3; ++c) product.m[3][c] = world[c];
    math_RenderMatrixToFix(out, &product);
}

void obj_CreateModelLights(DCB* object) {
    if (object == nullptr || object->model == nullptr) return;
    const ModelHeader* h = &object->model->header;
    const int32_t count = gpm_LightEntryCount(h);
    const uint8_t* points = gpm_LightEntries(h);
    if (count <= 0 || points == nullptr) return;
    uint32_t rooms[kDcbFloorContacts] = {};
    int32_t found = 0;
    // A building does not look for a floor under itself. Its found stays 0, so its lights get no
    // other building as owner.
    if (object->def == nullptr || object->def->kind != ITEMDEF_KIND_BUILDING) obj_FloorContactsAt(&object->pos, rooms, &found);
    // The building of the first floor found, when its decoration is in use.
    DCB* building = nullptr;
    if (found > 0 && dcb_Decorations != nullptr) {
        // The unsigned index needs one comparison for its range. A room word 0x00305000 gives
        // decoration 3 here and room 5 in the line below.
        const uint32_t index = rooms[0] >> kRoomWordIndexShift;
        if (index < static_cast<uint32_t>(kDcbDecorations) && dcb_Decorations[index].defIndex != 0)
            building = &dcb_Decorations[index];
    }
    const int32_t room = static_cast<int32_t>((rooms[0] >> 12) & 0x1F);
    RenderMatrix placed;
    const FixPose pose{object->pos, object->yaw, object->pitch, object->roll};
    // The lights are placed from the object's position and angles, not from its stored matrix.
    math_RenderMatrixFromAngles(&placed, &pose);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* lp = points + static_cast<size_t>(i) * kModelLightEntrySize;
        const RenderVec p{gpm_ReadFloat(lp + kLightPointPos), gpm_ReadFloat(lp + kLightPointPos + 4),
                          gpm_ReadFloat(lp + kLightPointPos + 8)};
        RenderVec w;
        // The light's position is already in render axes, so it needs no swapping of axes as
        // attach points do; it is converted to fixed point only after being placed.
        w.x = p.x * placed.m[0][0] + p.y * placed.m[1][0] + p.z * placed.m[2][0] + placed.m[3][0];
        w.y = p.x * placed.m[0][1] + p.y * placed.m[1][1] + p.z * placed.m[2][1] + placed.m[3][1];
        w.z = p.x * placed.m[0][2] + p.y * placed.m[1][2] + p.z * placed.m[2][2] + placed.m[3][2];
        FixVec at;
        math_RenderVecToFix(&at, &w);
        // The radius becomes 16.16: 2.5 gives 163840. The product is formed in double before it is
        // cut to an integer.
        const int32_t radius = math_TruncToInt(static_cast<double>(gpm_ReadFloat(lp + kLightPointRadius)) * 65536.0);
        const LightHandle handle = light_Create(&at, radius, 0xFFFFFFFFu, 1, -1);
        // Handle 0 means no light was made, so neither colour nor owner is set for it.
        if (handle != 0) {
            // A nonzero first byte means the point carries animation data, which starts at that
            // same byte, so the point's address is passed as it is.
            if (lp[kLightPointAnim] != 0) light_SetAnimColor(handle, reinterpret_cast<const AnimColor*>(lp));
            const uint8_t own = lp[kLightPointRoom];
            // A room number in the light point ties the light to this object. Otherwise it goes to
            // the building and room the object stands in, and without such a building no owner is
            // set.
            if (own != 0)
                light_SetOwner(handle, object, own);
            else if (building != nullptr)
                light_SetOwner(handle, building, room);
        }
        object->light = static_cast<uint16_t>(handle);
    }
}
