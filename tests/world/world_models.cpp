// The graphics layer's model queries over the fixture's models made in code,
// in place of the model manager's, for the set-up's tests.
#include <cstdint>

#include "gfx/mission_gfx.h"
#include "fakes/gfx_fake.h"
#include "world_fake_fixture.h"

namespace {

// Test lifetime: the models given to objects.
constexpr int32_t kKnownModels = 16;
// Borrowed pointers, of which the first g_modelCount count. A model has to outlive its use by the
// queries below.
FakeModel* g_models[kKnownModels];
int32_t g_modelCount = 0;
struct KnownCollision {
    const ModelRecord* model;
    FakeCollision* collision;
};
KnownCollision g_collisions[kKnownModels];
int32_t g_collisionCount = 0;

const FakeCollision* collision_Known(const ModelRecord* record) {
    for (int32_t i = 0; i < g_collisionCount; ++i)
        if (g_collisions[i].model == record) return g_collisions[i].collision;
    return nullptr;
}

// Compares addresses before anything is read, so a record that was not registered here is never
// read as a FakeModel.
const FakeModel* model_Known(const ModelRecord* record) {
    for (int32_t i = 0; i < g_modelCount; ++i)
        if (reinterpret_cast<const ModelRecord*>(g_models[i]) == record) return g_models[i];
    return nullptr;
}

}  // namespace

// Registers a model once, however many objects share it. With the table full, a seventeenth model
// is still set on the object, but the queries treat it as unknown. The attach-point pointer aims
// into the model's own vector, which must not grow afterwards.
void fake_UseModel(DCB* object, FakeModel* model) {
    if (model_Known(reinterpret_cast<const ModelRecord*>(model)) == nullptr && g_modelCount < kKnownModels)
        g_models[g_modelCount++] = model;
    object->model = reinterpret_cast<ModelRecord*>(model);
    gfx_GameFake.attachPoints = model->attachPoints.data();
    gfx_GameFake.attachPointCount = static_cast<int32_t>(model->attachPoints.size());
}

// Resetting the counts is enough, since lookups stop there; objects keep their model pointers.
void fake_ForgetModels() { g_modelCount = g_collisionCount = 0; }

// A second call for the same model replaces its collision instead of taking another slot.
void fake_UseCollision(const ModelRecord* model, FakeCollision* collision) {
    for (int32_t i = 0; i < g_collisionCount; ++i)
        if (g_collisions[i].model == model) {
            g_collisions[i].collision = collision;
            return;
        }
    if (g_collisionCount < kKnownModels) g_collisions[g_collisionCount++] = {model, collision};
}

void gpm_GetModelBounds(const ModelRecord* record, FixVec* min, FixVec* max) {
    const FakeModel* m = model_Known(record);
    *min = m != nullptr ? m->min : FixVec{};
    *max = m != nullptr ? m->max : FixVec{};
}

int32_t gpm_GetModelRadius(const ModelRecord* record) {
    const FakeModel* m = model_Known(record);
    return m != nullptr ? m->radius : 0;
}

// Answers for part 0 alone. On -1 the caller's normal is left as it was.
int32_t gpm_GetFaceNormal(const ModelRecord* record, int32_t part, int32_t face, FixVec* normal) {
    const FakeCollision* m = collision_Known(record);
    if (m == nullptr || part != 0 || face < 0 || face >= static_cast<int32_t>(m->faceNormals.size())) return -1;
    *normal = m->faceNormals[static_cast<size_t>(face)];
    return 0;
}

