// Kill zones at a model's named attach points: what object handlers and
// destruction set off where a model says its charges lie.
#include <cstring>
#include <strings.h>

#include "combat/combat.h"
#include "combat/round.h"
#include "gfx/model_file.h"
#include "world/attach.h"
#include "world/bms.h"

namespace {

constexpr size_t kAttachNameSize = 16;

bool sameName(const uint8_t* point, const char* name) {
    return std::strlen(name) <= kAttachNameSize &&
           strncasecmp(reinterpret_cast<const char*>(point + kAttachName), name, kAttachNameSize) == 0;
}

}  // namespace

void round_AddImpactsAtPoints(int32_t ammo, DCB* object, const ModelRecord* model, const char* name, int32_t tag) {
    if (object == nullptr || model == nullptr || name == nullptr || name[0] == '\0') return;
    bool placed = (object->flags & DCB_STATIC) != 0;
    for (int32_t i = 0;; ++i) {
        const uint8_t* p = model_GetAttachPoint(model, i);
        if (p == nullptr) return;
        if (!sameName(p, name)) continue;
        // A ready matrix stays; otherwise it is built once, on the first match.
        if (!placed) dcb_BuildMatrix(object);
        placed = true;
        const FixVec offset{gpm_ReadI32(p + kAttachOffset), gpm_ReadI32(p + kAttachOffset + 4),
                            gpm_ReadI32(p + kAttachOffset + 8)};
        FixVec at;
        math_FixTransformPoint(&object->matrix, &offset, &at);
        round_AddImpact(ammo, &at, nullptr, tag);
    }
}
