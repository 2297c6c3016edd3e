// Every loaded object set up and linked to the others in a fixed order of
// arrays, and the set-up of one object, also for objects made at run time.
#include <cstdint>

#include "combat/combat.h"
#include "gfx/mission_gfx.h"
#include "render/render.h"
#include "world/bms.h"
#include "world/person_ext.h"
#include "world/world.h"

namespace {

constexpr int32_t kBoundLimit = 0x40000000;

// The floor of the square root.
uint64_t isqrt64(uint64_t v) {
    // Finds the root one binary digit at a time, starting from the highest power of four. For 10,
    // the steps at 4 and 1 both succeed: r becomes 4, then 2 + 1 = 3, with 1 left over.
    uint64_t r = 0;
    for (uint64_t bit = uint64_t{1} << 62; bit != 0; bit >>= 2) {
        if (v >= r + bit) {
            v -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
    }
    return r;
}

int32_t fix_Scale(int32_t v, int32_t scale) {
    // A 16.16 product: 3.0 times 0.5 is 196608 * 32768 >> 16 = 98304, or 1.5. A result too large
    // for 32 bits wraps; it does not saturate.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(int64_t{v} * scale) >> 16));
}

void attach_Cache(ItemDef* def, const ModelRecord* model) {
    auto find = [model](const char* name) {
        const int32_t index = gpm_FindAttachIndex(model, name);
        // Stored one higher than the index, which leaves 0 to mean no such point.
        return index >= 0 ? index + 1 : 0;
    };
    // The definition is shared by its objects, so a point already found is kept. One the model
    // lacks stays 0 and is searched for again with the next object. The weapon slots below have no
    // such test and take the result of the latest model.
    if (def->targetPoint == 0) def->targetPoint = find("TARGET");
    if (def->lookPoint == 0) def->lookPoint = find("LOOK");
    for (ItemDefWeaponSlot& w : def->weapons)
        if (w.attachName[0] != '\0') w.attachPoint = find(w.attachName);
}

// An object's shadow caster once its definition's texture loads; a person's
// caster and face whatever its texture.
void shadow_Setup(DCB* d, ItemDef* def) {
    // With shadows off, people get no face here either.
    if (shadow_Setting < 1) return;
    if (def->kind != ITEMDEF_KIND_PERSON) {
        if (def->shadowName[0] == '\0') return;
        // Loaded once per definition and shared; after a failed load the pointer is still null and
        // the next object tries again.
        if (def->shadowTexture == nullptr) def->shadowTexture = shadow_LoadTexture(def->shadowName);
        if (d->shadow == 0 && def->shadowTexture != nullptr) d->shadow = shadow_AddCaster(d, 0);
        return;
    }
    if (d->shadow == 0) d->shadow = shadow_AddCaster(d, 1);
    if (d->face == 0) d->face = face_Create(d, def->graphic);
}

void spawn_Call(DCB* d) {
    // Empty slots and definitions without a handler are passed over, which lets callers run it
    // over a whole array unchecked.
    if (d->def != nullptr && d->def->spawn != nullptr) d->def->spawn(d);
}

}  // namespace

void dcb_SetBox(DCB* d, FixVec min, FixVec max, int32_t modelRadius, int32_t scale) {
    const int32_t lo[3] = {min.x < kBoundLimit ? min.x : kBoundLimit, min.y < kBoundLimit ? min.y : kBoundLimit,
                           min.z < kBoundLimit ? min.z : kBoundLimit};
    const int32_t hi[3] = {max.x > -kBoundLimit ? max.x : -kBoundLimit, max.y > -kBoundLimit ? max.y : -kBoundLimit,
                           max.z > -kBoundLimit ? max.z : -kBoundLimit};
    int32_t centre[3];
    int64_t half[3];
    for (int i = 0; i < 3; ++i) {
        const int64_t difference = int64_t{hi[i]} - lo[i];
        // The midpoint by way of a 64-bit difference, since the sum or difference of two bounds
        // can exceed 32 bits. From -2.0 to 4.0 the centre is 1.0 and the half extent 3.0.
        centre[i] = static_cast<int32_t>(lo[i] + (difference >> 1));
        const int64_t extent = int64_t{hi[i]} - centre[i];
        // Dividing by 16 keeps the squares summed below small; the factor returns in the final
        // multiplication.
        half[i] = (extent < 0 ? -extent : extent) / 16;
        if (scale != 0) {
            centre[i] = fix_Scale(centre[i], scale);
            half[i] = (half[i] * scale) >> 16;
        }
    }
    if (scale != 0) modelRadius = fix_Scale(modelRadius, scale);
    d->boxCentre = {centre[0], centre[1], centre[2]};
    const uint64_t sum = static_cast<uint64_t>(half[0] * half[0]) + static_cast<uint64_t>(half[1] * half[1]) +
                         static_cast<uint64_t>(half[2] * half[2]);
    // Dividing the sum by 65536 takes 256 off the root, and 4096 is 256 times the earlier 16. Half
    // extents of 3.0, 4.0 and 0 give 12288 and 16384, a quotient of 6400, a root of 80 and a
    // radius of 327680, or 5.0. The result is rounded down to a sixteenth of a unit.
    const uint64_t root = isqrt64(sum / 65536) * 4096;
    d->boxRadius = root > INT32_MAX ? INT32_MAX : static_cast<int32_t>(root);
    // The model's own radius plus a quarter unit, independent of the box radius above.
    d->radius = static_cast<int32_t>(static_cast<uint32_t>(modelRadius) + 0x4000u);
}

void dcb_BuildMatrix(DCB* d) {
    // The object's own scale wins over its definition's, and 0 means unscaled. dcb_SetupObject
    // chooses the box's scale in the same way, and the two must agree for the box to fit the drawn
    // model.
    const int32_t scale = d->scale != 0 ? d->scale : d->def != nullptr ? d->def->scale : 0;
    const FixPose pose{d->pos, d->yaw, d->pitch, d->roll};
    if (scale != 0)
        math_FixMatrixFromAnglesScaled(&d->matrix, &pose, scale);
    else
        math_FixMatrixFromAngles(&d->matrix, &pose);
}

void dcb_SetupObject(DCB* d) {
    if (d == nullptr || d->def == nullptr) return;
    ItemDef* def = d->def;
    if (def->attributes & ITEMDEF_NO_TARGET) d->flags |= DCB_NO_TARGET;
    // An object loaded without hit points starts out as a wreck.
    if (d->hitPoints == 0) {
        d->flags |= DCB_DEAD | DCB_HUSK;
        d->containerSlot = 255;
    }
    const int32_t scale = d->scale != 0 ? d->scale : def->scale;
    // Without a model the box and both radii keep their earlier values.
    if (d->model != nullptr) {
        attach_Cache(def, d->model);
        FixVec min, max;
        gpm_GetModelBounds(d->model, &min, &max);
        dcb_SetBox(d, min, max, gpm_GetModelRadius(d->model), scale);
    }
    dcb_BuildMatrix(d);
    const FixPose pose{d->pos, d->yaw, d->pitch, d->roll};
    // Objects, buildings and structures are static even with a control update; other kinds are
    // static only when they have none.
    if (d->controlUpdate == nullptr || def->kind == ITEMDEF_KIND_OBJECT || def->kind == ITEMDEF_KIND_BUILDING ||
        def->kind == ITEMDEF_KIND_STRUCTURE)
        d->flags |= DCB_STATIC;
    if (d->person != nullptr) {
        d->person->storedPos = d->pos;
        d->person->storedYaw = d->yaw;
    }
    // Cut to 16 bits before the halving, so that no higher bit can shift down into the stored
    // value.
    uint32_t heat = static_cast<uint32_t>(def->heatSig) & 0xFFFF;
    uint32_t radar = static_cast<uint32_t>(def->radarSig) & 0xFFFF;
    if ((def->attributes & ITEMDEF_EASY) && mission_Rules.gameModeWord == -1) {
        heat >>= 1;
        radar >>= 1;
    }
    d->heatSig = static_cast<uint16_t>(heat);
    d->radarSig = static_cast<uint16_t>(radar);
    // The previous pose starts equal to the current one, so a comparison of the two shows no
    // movement at first.
    d->prevPose = pose;
    shadow_Setup(d, def);
}

void mission_LinkObjects() {
    // Forgets every definition's texture, so that shadow_Setup loads it afresh for this mission.
    for (int32_t i = 0; i < itemdef_Count; ++i) item_GetDef(i)->shadowTexture = nullptr;
    for (int32_t i = 0; i < dcb_DecorationCount; ++i)
        if (dcb_Decorations[i].def != nullptr) dcb_SetupObject(&dcb_Decorations[i]);
    for (int32_t i = 0; i < dcb_ItemCount; ++i)
        if (dcb_Items[i].def != nullptr) dcb_SetupObject(&dcb_Items[i]);
    // Spawn handlers wait until all decorations and items are set up, so a handler may look at any
    // of them. Markers and people are instead set up and spawned one by one.
    for (int32_t i = 0; i < dcb_DecorationCount; ++i) spawn_Call(&dcb_Decorations[i]);
    for (int32_t i = 0; i < dcb_ItemCount; ++i) spawn_Call(&dcb_Items[i]);
    for (int32_t i = 0; i < dcb_MarkerCount; ++i) {
        if (dcb_Markers[i].def == nullptr) continue;
        dcb_SetupObject(&dcb_Markers[i]);
        spawn_Call(&dcb_Markers[i]);
    }
    // Placed before the people's loop, so their spawn handlers run with the near-object lists
    // already rebuilt.
    obj_RelinkAll();
    for (int32_t i = 0; i < dcb_PeopleCount; ++i) {
        if (dcb_People[i].def == nullptr) continue;
        dcb_SetupObject(&dcb_People[i]);
        spawn_Call(&dcb_People[i]);
    }
}
