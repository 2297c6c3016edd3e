// The continuous effects that definitions name, started on their objects at
// mission start, and the dynamic lights of the models' light points.
#include <cstdint>

#include "combat/combat.h"
#include "mission/mission_passes.h"
#include "particles/particles.h"
#include "runtime/ascii.h"
#include "runtime/text_cut.h"
#include "world/attach.h"
#include "world/bms.h"
#include "world/world.h"

namespace {

// Starts the particle effects that object definitions name and creates the lights of people and
// decoration models. The effect pass walks people, items and decorations, drops slots without a
// definition or effect name, and hands the rest to obj_AttachDefinitionEffect, which also accepts
// a single object from elsewhere. Definitions must be bound before either entry does useful work,
// because the effect names and the model are read from the object.
constexpr size_t kAttachNameSize = 16;

bool hasMatrix(const DCB* object) {
    for (const auto& row : object->matrix.m)
        for (int32_t v : row)
            if (v != 0) return true;
    return false;
}

// The point's name, read within its field.
bool pointNamed(const uint8_t* point, const char* name) {
    // One byte more than the field, so that a name filling all 16 characters still fits with its
    // terminator.
    char own[kAttachNameSize + 1];
    text_CopyCut(own, sizeof own, reinterpret_cast<const char*>(point + kAttachName));
    return ascii_SameIgnoringCase(own, name);
}

// People and items that are power-ups carry no effect of their definition.
void attachArray(DCB* first, int32_t count, bool powerupsToo) {
    for (int32_t i = 0; i < count; ++i) {
        DCB* d = &first[i];
        if (d->defIndex == 0 || d->def == nullptr || d->def->particleFx[0] == '\0') continue;
        if (!powerupsToo && (d->def->attributes & ITEMDEF_POWERUP)) continue;
        obj_AttachDefinitionEffect(d);
    }
}

}  // namespace

void obj_AttachDefinitionEffect(DCB* object) {
    if (object == nullptr || object->def == nullptr) return;
    const ItemDef* def = object->def;
    char effect[sizeof def->particleFx];
    char pointName[sizeof def->particleFxPoint];
    text_CopyCut(effect, sizeof effect, def->particleFx);
    text_CopyCut(pointName, sizeof pointName, def->particleFxPoint);
    if (effect[0] == '\0') return;
    // An all-zero matrix counts as not built yet. It has to be filled before the loop, which
    // derives each attach point's pose from it.
    if (!hasMatrix(object)) dcb_BuildMatrix(object);
    const int32_t handle = particle_FindEffect(effect);
    bool matched = false;
    const uint8_t* point = nullptr;
    // The index runs until the model has no further point. There is no stop at the first match, so
    // two points of the same name give two emitters.
    for (int32_t i = 0; (point = model_GetAttachPoint(object->model, i)) != nullptr; ++i) {
        if (!pointNamed(point, pointName)) continue;
        matched = true;
        FixPose pose{};
        FixVec dir{};
        model_GetAttachPointPose(&pose, &object->matrix, &dir, object, point, object->model);
        const ParticleEmitterRec emitter{kEmitterAtPoint, handle, object, pose.pos, dir, 0, nullptr};
        object->particles = particle_SpawnEffect(&emitter, 0);
    }
    // Without a matching point the effect starts by name at the object's own position, so a
    // misspelt point name moves the effect rather than suppressing it.
    if (!matched)
        object->particles =
            particle_SpawnEffectByName(object, nullptr, object->pos.x, object->pos.y, object->pos.z, effect);
    dcb_MarkChanged(object);
}

void mission_AttachObjectEffects() {
    attachArray(dcb_People, dcb_PeopleCount, false);
    attachArray(dcb_Items, dcb_ItemCount, false);
    attachArray(dcb_Decorations, dcb_DecorationCount, true);
}

void mission_CreateModelLights() {
    for (int32_t i = 0; i < dcb_PeopleCount; ++i)
        if (dcb_People[i].defIndex != 0) obj_CreateModelLights(&dcb_People[i]);
    for (int32_t i = 0; i < dcb_DecorationCount; ++i)
        if (dcb_Decorations[i].defIndex != 0) obj_CreateModelLights(&dcb_Decorations[i]);
}
