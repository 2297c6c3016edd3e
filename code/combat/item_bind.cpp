// An object taking its definition, and the stock debris effects of the
// definitions, found once the mission's particle effects are loaded.
#include <cstdint>

#include "combat/combat.h"
#include "combat/item.h"
#include "world/dcb.h"

namespace {
// The order is fixed by the kind numbers: kind 1 reads entry 0 and kind 8 reads entry 7.
constexpr const char* kDebrisEffects[] = {"Effect_pover_cact", "Effect_pover_palm", "Effect_pover_scrb",
                                          "Effect_pover_bana", "Effect_pover_pine", "Effect_pover_cbls",
                                          "Effect_pover_spin", "Effect_pover_mrsh"};
}  // namespace

void item_BindObject(DCB* object) {
    // Index 0 marks an unused slot, as in the traces, so it takes no definition.
    if (object == nullptr || object->defIndex < 1 || object->defIndex >= static_cast<uint32_t>(itemdef_Count)) return;
    ItemDef* d = item_GetDef(static_cast<int32_t>(object->defIndex));
    object->def = d;
    object->classThink = d->message;
    object->controlUpdate = d->update;
    object->model = d->model;
    object->huskModel = d->huskModel;
    object->model3 = d->model3;
    object->destroyTiming = d->destroyTiming;
    object->hitPoints = d->hitPoints;
    object->mana = d->secondMax;
    dcb_MarkChanged(object);
    // Runs last, so the handler sees the copied fields and can change them. A definition naming
    // this function as its own handler would otherwise recurse without end.
    if (d->spawn != nullptr && d->spawn != item_BindObject) d->spawn(object);
}

const char* item_DebrisEffectName(int32_t kind) { return kind >= 1 && kind <= 8 ? kDebrisEffects[kind - 1] : nullptr; }

void item_ResolveDebrisEffects(int32_t (*findEffect)(const char* name)) {
    for (int32_t i = 0; i < itemdef_Count; ++i) {
        ItemDef* d = item_GetDef(i);
        const char* name = item_DebrisEffectName(d->debrisKind);
        // Definitions without a kind are written too, so no effect index from an earlier call
        // stays behind.
        d->debrisEffect = name != nullptr ? findEffect(name) : 0;
    }
}
