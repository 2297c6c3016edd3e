// A weapon type's check form and the CRC peers compare.
#include <initializer_list>

#include "combat/check.h"
#include "combat/check_form.h"
#include "combat/weapon.h"
#include "combat/weapon_types.h"
#include "runtime/keys.h"

// Lays a weapon type out in a fixed order of fields and reduces that form to one number. Pointers
// and icon ids belong to the running game, so zeros hold their places and the plain numbers and
// texts decide the result. wpn_TypeCrc fills the form on the stack and passes it to check_Answer,
// with 0 for an index that has no type.
void check_WriteWeaponType(const WeaponType* r, uint8_t out[kWeaponTypeCheckBytes]) {
    FormWriter w{out};
    for (int32_t v : {r->category, r->rank, r->statid, r->clipsize, r->startrounds}) w.I32(v);
    w.Ints(r->classrounds, 4);
    w.I32(r->round_type);
    w.U32(r->flags);
    w.U32(r->charfilter);
    for (int32_t v : {r->scope_max_zero, r->scope_max_mag, r->special_hold, r->run_anim, r->error_up, r->error_hip,
                      r->powerupItemId, r->ammoclass, r->clipslot, r->unitsPerRound})
        w.I32(v);
    w.Ints(r->pos, 6);
    w.Ints(r->poseCopy, 6);
    w.Ints(r->tpos, 6);
    for (int32_t v : {r->targetpitchmax, r->targetpitchmin, r->targetyawmax, r->targetyawmin}) w.I32(v);
    w.F32(r->renderfov);
    w.Zeros(4 + 1 + 2);  // the four models, the animation object, crosshair and hudicon
    for (const WeaponSight& s : r->sights) {
        w.Zeros(2);  // texture and material
        for (int32_t v : {s.x0, s.y0, s.x1, s.y1, s.scale}) w.I32(v);
    }
    w.I32(r->sightsCount);
    // Holds the place of hudclipgfx[0], the loaded icon; the zero below does the same for
    // hudrndgfx[0].
    w.I32(0);
    w.Ints(r->hudclipgfx + 1, 2);
    w.I32(0);
    w.Ints(r->hudrndgfx + 1, 4);
    w.Zeros(3 + kWeaponActions);  // sound entries, actions
    // wpn_ResolveTypes sets this and scopePoint from the world model, so the number can differ
    // before and after that step.
    w.U8(r->launchPoint);
    w.U8(r->scopePoint);
    w.U8(r->hudrndgfxByte);
    w.Text(r->name, sizeof r->name);
    w.Text(r->launchuserpoint, sizeof r->launchuserpoint);
    w.Text(r->soundfireloop, sizeof r->soundfireloop);
    w.Text(r->soundtrailoff, sizeof r->soundtrailoff);
    w.Text(r->soundhead, sizeof r->soundhead);
    w.Text(r->loadout_menu_icon, 32);
    w.Zeros(2);  // the two game texts
    for (int32_t v : {r->weapon_class, r->loadout_selectable, r->loadout_subclasses}) w.I32(v);
}

uint32_t wpn_TypeCrc(int32_t index) {
    const WeaponType* type = wpn_GetType(index);
    if (type == nullptr) return 0;
    uint8_t form[kWeaponTypeCheckBytes];
    check_WriteWeaponType(type, form);
    return check_Answer(form, kWeaponTypeCheckBytes, 0);
}

// A constant, independent of the table in memory.
uint32_t wpn_DefaultCrc() { return kWeaponDefaultCrc; }
