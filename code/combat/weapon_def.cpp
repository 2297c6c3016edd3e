// weapon.def: one block per weapon type between "weapon" and "end", with
// "action" blocks for its states; the end of a block gives every state its
// record, handler and timing.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "combat/combat.h"
#include "combat/weapon.h"
#include "combat/weapon_types.h"
#include "runtime/ascii.h"
#include "runtime/defread.h"
#include "runtime/errlog.h"
#include "runtime/numparse.h"
#include "world/action.h"
#include "world/animmap.h"
#include "world/bone.h"

namespace {

constexpr const char* kActionNames[kWeaponActions] = {"idle",   "emptyidle", "fire",       "recoil",    "reload",
                                                      "empty",  "switchto",  "switchfrom", "switchrank"};
constexpr ActionFn kStateActions[kWeaponActions] = {wpn_std_idle,   wpn_std_emptyidle, wpn_std_fire,
                                                    wpn_std_recoil, wpn_std_reload,    wpn_std_empty,
                                                    wpn_std_switchto, wpn_std_switchfrom, wpn_std_switchrank};

struct NamedBit {
    const char* name;
    uint32_t bit;
};
constexpr NamedBit kFlags[] = {{"Scoped", 0x1},      {"Sighted", 0x2},       {"Underwater", 0x4},
                               {"AutoLob", 0x8},     {"NoClipsNoDraw", 0x10}, {"Burst", 0x20},
                               {"NotDropable", 0x40}, {"Emplaced", 0x80},     {"Auto", 0x100},
                               {"norangecheck", 0x200}, {"Primary", 0x400},   {"Secondary", 0x800}};
constexpr const char* kCharacters[4] = {"cqb", "medic", "zodira", "gunner"};
constexpr NamedBit kClasses[] = {{"primary", 1}, {"secondary", 2}, {"grenade", 3}, {"accessory", 0}};
constexpr int64_t kDegree = 11930464;  // BinAngle units of one degree

bool is(const char* a, const char* b) { return ascii_SameIgnoringCase(a, b); }

int32_t sat(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}
int32_t magnitude(const char* t) { return sat(std::llabs(static_cast<int64_t>(num_ParseInt(t)))); }
int32_t degrees(const char* t) { return sat(static_cast<int64_t>(num_ParseInt(t)) * kDegree); }
int32_t fixed(const char* t) {
    const double v = static_cast<double>(num_ParseFloat(t)) * 65536.0;
    if (!(v == v)) return 0;
    return v >= 2147483647.0 ? INT32_MAX : v <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(v);
}
void copyCut(char* out, size_t size, const char* text) {
    const size_t n = strnlen(text, size - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
}

// "weapon.def: NAME" " in item KEYWORD" " with param VALUE" ": MESSAGE",
// each part only when given.
void report(const char* who, const char* keyword, const char* param, const char* message) {
    if (!wpn_Parse.reports || errlog_On == 0) return;
    char text[256];
    int n = who != nullptr ? std::snprintf(text, sizeof text, "weapon.def: %s", who)
                           : std::snprintf(text, sizeof text, "weapon.def");
    const auto add = [&](const char* format, const char* part) {
        if (part != nullptr && n > 0 && n < static_cast<int>(sizeof text))
            n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), format, part);
    };
    add(" in item %s", keyword);
    add(" with param %s", param);
    add(": %s", message);
    errlog_Write(text);
}
void reportOpen(const char* keyword, const char* param, const char* message) {
    wpn_ReportOpen(keyword, param, message);
}

void resetRecord(WeaponType* w, const char* name) {
    wpn_ReleaseAssets(w);
    const int32_t index = wpn_TypeIndexOf(w);
    if (index >= 0) wpn_ModelParts[index] = WeaponModelParts{};
    *w = WeaponType{};
    w->clipsize = 1;
    w->startrounds = -1;
    w->round_type = -1;
    w->renderfov = 100.0f;
    copyCut(w->name, sizeof w->name, name);
}

int32_t openWeapon(const char* name) {
    if (wpn_Parse.open != nullptr) {
        reportOpen("weapon", name, "weapon didn't have an end");
        return 1;
    }
    int32_t index = wpn_FindTypeIndex(name);
    if (index < 0)
        for (int32_t i = 0; i < kWeaponTypes && index < 0; ++i)
            if (wpn_Types[i].name[0] == '\0') index = i;
    if (index <= 0) {
        report(name, "weapon", name, "need more space in table");
        return 1;
    }
    wpn_Parse.open = &wpn_Types[index];
    resetRecord(wpn_Parse.open, name);
    return 0;
}

void readPose(int32_t* pose, int32_t* copy, const TokenList* t) {
    if (t->count < 7) {
        reportOpen(t->token[0], nullptr, "too few params");
        return;
    }
    for (int32_t i = 0; i < 3; ++i) pose[i] = num_ParseInt(t->token[1 + i]);
    for (int32_t i = 3; i < 6; ++i) pose[i] = degrees(t->token[1 + i]);
    if (copy != nullptr) std::memcpy(copy, pose, sizeof(int32_t) * 6);
}

int32_t characterIndex(const char* name) {
    for (int32_t i = 0; i < 4; ++i)
        if (is(name, kCharacters[i])) return i;
    return -1;
}

void weaponField(WeaponType* w, TokenList* t) {
    if (wpn_ParseAssetLine(w, t)) return;
    const char* k = t->token[0];
    const char* v = t->token[1];
    struct IntField {
        const char* name;
        int32_t WeaponType::*field;
    };
    static constexpr IntField kInts[] = {
        {"statid", &WeaponType::statid},           {"clipsize", &WeaponType::clipsize},
        {"startrounds", &WeaponType::startrounds}, {"special_hold", &WeaponType::special_hold},
        {"run_anim", &WeaponType::run_anim},       {"scope_max_zero", &WeaponType::scope_max_zero},
        {"scope_max_mag", &WeaponType::scope_max_mag}, {"loadout_selectable", &WeaponType::loadout_selectable},
        {"loadout_subclasses", &WeaponType::loadout_subclasses}};
    for (const IntField& f : kInts)
        if (is(k, f.name)) {
            w->*f.field = num_ParseInt(v);
            return;
        }
    if (is(k, "category") || is(k, "rank")) {
        const int32_t n = num_ParseInt(v);
        const bool category = is(k, "category");
        const bool ok = n >= 0 && n <= (category ? 9 : 17);
        if (!ok) reportOpen(k, v, category ? "category out of range, reset to zero" : "rank out of range, reset to zero");
        (category ? w->category : w->rank) = ok ? n : 0;
    } else if (is(k, "classrounds")) {
        const int32_t c = characterIndex(v);
        if (c < 0) reportOpen(k, v, "unrecognized character type");
        else w->classrounds[c] = num_ParseInt(t->token[2]);
    } else if (is(k, "charfilter")) {
        const int32_t c = characterIndex(v);
        if (c < 0) reportOpen(k, v, "unrecognized character type");
        else w->charfilter |= 1u << c;
    } else if (is(k, "error_hip")) {
        w->error_hip = fixed(v);
    } else if (is(k, "error_up")) {
        w->error_up = fixed(v);
    } else if (is(k, "round_type")) {
        const int32_t a = ammo_FindByName(v);
        if (a == 0) reportOpen(k, v, "unknown round");
        else w->round_type = a;
    } else if (is(k, "animadm") || is(k, "animcal")) {
        copyCut(wpn_Parse.animFile, sizeof wpn_Parse.animFile, v);
    } else if (is(k, "flags")) {
        bool known = false;
        for (const NamedBit& f : kFlags)
            if (is(v, f.name)) {
                w->flags |= f.bit;
                known = true;
            }
        if (!known) reportOpen("flag", v, "unrecognized flag");
    } else if (is(k, "clipslot")) {
        w->clipslot = magnitude(v);
    } else if (is(k, "ammoclass")) {
        w->ammoclass = wpn_FindAmmoClass(v);
        if (w->ammoclass == 0) reportOpen(k, v, "unrecognized ammo class");
        w->unitsPerRound = magnitude(t->token[2]);
    } else if (is(k, "targetpitchmax")) {
        w->targetpitchmax = degrees(v);
    } else if (is(k, "targetpitchmin")) {
        w->targetpitchmin = sat(-static_cast<int64_t>(degrees(v)));
    } else if (is(k, "targetyawrange")) {
        w->targetyawmax = degrees(v);
        w->targetyawmin = sat(-static_cast<int64_t>(w->targetyawmax));
    } else if (is(k, "launchuserpoint")) {
        copyCut(w->launchuserpoint, sizeof w->launchuserpoint, v);
    } else if (is(k, "soundfireloop")) {
        copyCut(w->soundfireloop, sizeof w->soundfireloop, v);
    } else if (is(k, "soundtrailoff")) {
        copyCut(w->soundtrailoff, sizeof w->soundtrailoff, v);
    } else if (is(k, "soundhead")) {
        copyCut(w->soundhead, sizeof w->soundhead, v);
    } else if (is(k, "pos")) {
        readPose(w->pos, w->poseCopy, t);
    } else if (is(k, "tpos")) {
        readPose(w->tpos, nullptr, t);
    } else if (is(k, "renderfov")) {
        w->renderfov = static_cast<float>(num_ParseInt(v));
    } else if (is(k, "weapon_class")) {
        for (const NamedBit& c : kClasses)
            if (is(v, c.name)) w->weapon_class = static_cast<int32_t>(c.bit);
    }
}

int32_t actionLine(WeaponType* w, TokenList* t) {
    int32_t i = 0;
    while (i < kWeaponActions && !is(t->token[1], kActionNames[i])) ++i;
    if (i == kWeaponActions) {
        reportOpen(t->token[0], t->token[1], "invalid action");
        return 0;
    }
    wpn_Parse.inAction = true;
    action_ParseLine(t, nullptr, w->name);
    wpn_Parse.action = action_GetCurrentParse();
    w->actions[i] = wpn_Parse.action;
    return 0;
}

int32_t endLine(TokenList* t) {
    if (wpn_Parse.inAction) {
        if (wpn_Parse.action == nullptr) report("unknown", "end", nullptr, "missing end with action");
        wpn_Parse.inAction = false;
        action_ParseLine(t, nullptr, wpn_Parse.open != nullptr ? wpn_Parse.open->name : nullptr);
        wpn_Parse.action = nullptr;
        return 0;
    }
    if (wpn_Parse.open == nullptr) {
        report(nullptr, "end", nullptr, "missing end with weapon \"name\"");
        return 0;
    }
    wpn_FinishType(wpn_Parse.open);
    wpn_Parse.open = nullptr;
    wpn_Parse.animFile[0] = '\0';
    return 0;
}

// An "auto" timing of the record from its animation's current variant in
// the weapon's animation object (the rotation moves on); 0 when there is
// none.
int32_t autoLength(ActionRecord* a, WeaponType* w) {
    if (a->animName[0] == '\0') return 0;
    if (w->animObject == nullptr) {
        report(w->name, a->name, nullptr, "Error, need to define a anim adm");
        return 0;
    }
    const int32_t id = animmap_GetAnimId(a->animName);
    AnimMapEntry** slots = w->animObject->slots;
    AnimMapEntry* entry = id >= 0 && id < kAnimMapSlots && slots != nullptr ? slots[id] : nullptr;
    if (entry == nullptr || entry->data == nullptr) {
        report(w->name, a->name, a->animName, "could not find anim");
        return 0;
    }
    a->anim = id;
    if (entry->next != nullptr) slots[id] = entry->next;
    return wpn_AutoTiming(static_cast<int32_t>(entry->data->frames), static_cast<float>(entry->data->fps));
}

void finishAction(WeaponType* w, int32_t i) {
    ActionRecord* a = w->actions[i];
    if (a == nullptr) {
        // "WEAPON_STATE", cut to the record's name.
        char name[kActionNameSize];
        copyCut(name, sizeof name, w->name);
        const size_t n = std::strlen(name);
        if (n + 1 < sizeof name) {
            name[n] = '_';
            copyCut(name + n + 1, sizeof name - n - 1, kActionNames[i]);
        }
        a = action_FindByName(name);
        if (a == nullptr) {
            a = action_FindFree();
            if (a == nullptr) {
                report(w->name, kActionNames[i], nullptr, "no free action record, using the fallback");
                a = &wpn_FallbackActions[i];
                action_InitRecord(a);
                a->handler = kStateActions[i];
                w->actions[i] = a;
                return;
            }
            action_InitRecord(a);
            action_NameRecord(a, name);
        }
        w->actions[i] = a;
        report(w->name, kActionNames[i], nullptr, "generating default action");
    }
    if (a->handler == nullptr || a->handler == action_Null) {
        a->handler = kStateActions[i];
        report(w->name, kActionNames[i], nullptr, "assigning default fcn");
    }
    if (a->delayStart != kActionAuto && a->delay != kActionAuto) return;
    const int32_t length = autoLength(a, w);
    if (a->delayStart == kActionAuto) a->delayStart = length;
    if (a->delay == kActionAuto) a->delay = length;
    if (length == 0) return;
    if (a->delay > a->delayStart) a->delay -= a->delayStart;
    report(w->name, kActionNames[i], a->animName, "anim for action found");
}

}  // namespace

void wpn_ReportOpen(const char* keyword, const char* param, const char* message) {
    report(wpn_Parse.open != nullptr ? wpn_Parse.open->name : nullptr, keyword, param, message);
}

int32_t wpn_AutoTiming(int32_t frames, float rate) {
    if (!(rate > 0.0f)) return 0;
    const double steps = std::round(static_cast<double>(frames) * 62.5 / static_cast<double>(rate)) + 1.0;
    return steps >= 2147483647.0 ? INT32_MAX : steps <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(steps);
}

int32_t wpn_ParseLine(TokenList* t, int32_t) {
    if (t == nullptr || t->count == 0) return 0;
    const char* k = t->token[0];
    if (is(k, "weapon")) return openWeapon(t->token[1]);
    if (is(k, "end")) return endLine(t);
    if (is(k, "ammoclass_max_carry")) {
        const int32_t c = wpn_FindAmmoClass(t->token[1]);
        if (c == 0) reportOpen(k, t->token[1], "unrecognized ammo class");
        else wpn_MaxCarry[c] = magnitude(t->token[2]);
        return 0;
    }
    WeaponType* w = wpn_Parse.open;
    if (w == nullptr) return 0;
    if (wpn_Parse.inAction) {
        action_ParseLine(t, nullptr, w->name);
        return 0;
    }
    if (is(k, "action")) return actionLine(w, t);
    weaponField(w, t);
    return 0;
}

void wpn_FinishType(WeaponType* w) {
    wpn_LoadPendingAnim(w);
    if (w->unitsPerRound == 0 && w->ammoclass != 0) w->unitsPerRound = 1;
    for (int32_t i = 0; i < kWeaponActions; ++i) finishAction(w, i);
    if (w->animObject != nullptr) animmap_SetAnimation(w->animObject, 1);
    wpn_CreatePowerupItem(w);
}

void wpn_InitTypes() {
    for (WeaponType& w : wpn_Types) resetRecord(&w, "");
    for (const AMMODEFS*& a : wpn_KnownAmmo) a = nullptr;
    wpn_Parse = WeaponParse{};
    resetRecord(&wpn_Types[0], "null");
    wpn_FinishType(&wpn_Types[0]);
}

namespace {
// The power-up items exist once the first whole read is done.
int32_t afterRead(int32_t result) {
    wpn_Parse.reports = false;
    wpn_Powerups.made = true;
    return result;
}
void beforeRead(uint32_t key) {
    wpn_Parse = WeaponParse{};
    wpn_Parse.reports = true;
    wpn_Parse.key = key;
}
}  // namespace

int32_t wpn_LoadDefsBuffer(char* data, uint32_t size, uint32_t key) {
    beforeRead(key);
    return afterRead(def_ReadKeywordBuffer(data, size, wpn_ParseLine, key));
}

int32_t wpn_LoadDefs(const char* fileName, uint32_t key) {
    beforeRead(key);
    return afterRead(def_ReadKeywordFile(fileName, wpn_ParseLine, key));
}
