// The graphics layer's model queries over the fixture's models made in code,
// in place of the model manager's, for the set-up's tests.
#include <cstdint>

#include "gfx/mission_gfx.h"
#include "fakes/gfx_fake.h"
#include "world_fixture.h"

namespace {

// Test lifetime: the models given to objects.
constexpr int32_t kKnownModels = 16;
FakeModel* g_models[kKnownModels];
int32_t g_modelCount = 0;

const FakeModel* model_Known(const ModelRecord* record) {
    for (int32_t i = 0; i < g_modelCount; ++i)
        if (reinterpret_cast<const ModelRecord*>(g_models[i]) == record) return g_models[i];
    return nullptr;
}

}  // namespace

void fake_UseModel(DCB* object, FakeModel* model) {
    if (model_Known(reinterpret_cast<const ModelRecord*>(model)) == nullptr && g_modelCount < kKnownModels)
        g_models[g_modelCount++] = model;
    object->model = reinterpret_cast<ModelRecord*>(model);
    gfx_GameFake.attachPoints = model->attachPoints.data();
    gfx_GameFake.attachPointCount = static_cast<int32_t>(model->attachPoints.size());
}

void fake_ForgetModels() { g_modelCount = 0; }

void gpm_GetModelBounds(const ModelRecord* record, FixVec* min, FixVec* max) {
    const FakeModel* m = model_Known(record);
    *min = m != nullptr ? m->min : FixVec{};
    *max = m != nullptr ? m->max : FixVec{};
}

int32_t gpm_GetModelRadius(const ModelRecord* record) {
    const FakeModel* m = model_Known(record);
    return m != nullptr ? m->radius : 0;
}
