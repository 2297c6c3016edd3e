// The per-object projector table: a skinned object's projected lights
// brought into its frame before it is drawn.
#include <cstring>

#include "gfx/model_draw.h"
#include "gfx/model_file.h"

static_assert(sizeof(ModelPreparedProjector::record) == kModelProjectorSize);

ModelProjectorTable model_Projectors;

void model_ClearProjectors() { model_Words.projectorCount = 0; }

void model_PrepareProjectors(const ModelHeader* model, const RenderMatrix* object) {
    model_Words.projectorCount = 0;
    const ModelRModel* rm = model != nullptr ? model->blocks.rmodels[0] : nullptr;
    if (rm == nullptr) return;
    const RenderMatrix inverse = *math_MatInverse(object);
    // The table has room for 8; a model file may list more.
    const int32_t count = rm->projectorCount < kModelMaxProjectors ? rm->projectorCount : kModelMaxProjectors;
    for (int32_t i = 0; i < count; ++i) {
        const ModelProjector& r = rm->projectors[i];
        ModelPreparedProjector& q = model_Projectors.entries[i];
        std::memcpy(q.record, r.bytes, sizeof q.record);
        q.material = r.material;
        q.deviceMaterial = r.deviceMaterials[1];
        RenderMatrix m;
        std::memcpy(&m, r.bytes + kProjectorMatrix, sizeof m);
        q.matrix = *math_MatMultiply(&inverse, &m);
        const float d[3] = {gpm_ReadFloat(r.bytes + kProjectorDirection), gpm_ReadFloat(r.bytes + kProjectorDirection + 4),
                            gpm_ReadFloat(r.bytes + kProjectorDirection + 8)};
        float o[3];
        for (int j = 0; j < 3; ++j) o[j] = d[0] * inverse.m[0][j] + d[1] * inverse.m[1][j] + d[2] * inverse.m[2][j];
        q.direction = {o[0], o[1], o[2]};
    }
    model_Words.projectorCount = count;
}
