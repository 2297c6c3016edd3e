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
#include "runtime/text_cut.h"
#include "world/action.h"
#include "world/animmap.h"
#include "world/bone.h"

namespace {

// Turns the lines of weapon.def into records of wpn_Types. A load function sets up wpn_Parse, then
// the reader hands lines to wpn_ParseLine, which passes them to the open weapon, its open action
// or the carry limits. wpn_Parse holds what must last between lines: the open weapon, the open
// action and the animation file still to be loaded. At a weapon's end wpn_FinishType loads the
// animation object, completes the states from it and makes the power-up item. wpn_InitTypes sets
// the defaults and takes record 0 before a first read.
constexpr const char* kActionNames[kWeaponActions] = {"idle",   "emptyidle", "fire",       "recoil",    "reload",
                                                      "empty",  "switchto",  "switchfrom", "switchrank"};
// Matched by index with kActionNames and with WeaponType::actions. The order matters outside this
// table too: wpn_GetHeatIncrement reads the recoil record as actions[3].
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
// The position is the index into classrounds and the bit number in charfilter: "medic" is
// classrounds[1] and bit value 2.
constexpr const char* kCharacters[4] = {"cqb", "medic", "zodira", "gunner"};
// These numbers are stored as they are in weapon_class and not combined as bits.
constexpr NamedBit kClasses[] = {{"primary", 1}, {"secondary", 2}, {"grenade", 3}, {"accessory", 0}};
// 2^32 / 360 with the fraction dropped, so 90 degrees gives 1073741760, 64 units short of a
// quarter of 2^32.
constexpr int64_t kDegree = 11930464;  // BinAngle units of one degree

bool is(const char* a, const char* b) { return ascii_SameIgnoringCase(a, b); }

int32_t sat(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}
// Widened first, because the magnitude of INT32_MIN does not fit in 32 bits; it ends as INT32_MAX.
int32_t magnitude(const char* t) { return sat(std::llabs(static_cast<int64_t>(num_ParseInt(t)))); }
// 180 degrees still fits, as 2147483520; 181 would not and becomes INT32_MAX.
int32_t degrees(const char* t) { return sat(static_cast<int64_t>(num_ParseInt(t)) * kDegree); }
// Fixed point with 16 fraction bits: 1.5 becomes 98304.
int32_t fixed(const char* t) {
    const double v = static_cast<double>(num_ParseFloat(t)) * 65536.0;
    // True for NaN alone, which must not reach the integer cast.
    if (!(v == v)) return 0;
    return v >= 2147483647.0 ? INT32_MAX : v <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(v);
}

// "weapon.def: NAME" " in item KEYWORD" " with param VALUE" ": MESSAGE",
// each part only when given.
void report(const char* who, const char* keyword, const char* param, const char* message) {
    if (!wpn_Parse.reports || errlog_On == 0) return;
    char text[256];
    int n = who != nullptr ? std::snprintf(text, sizeof text, "weapon.def: %s", who)
                           : std::snprintf(text, sizeof text, "weapon.def");
    const auto add = [&](const char* format, const char* part) {
        // snprintf returns the length it wanted, not what it wrote. Once n reaches the buffer
        // size, the later parts are left out instead of being written past the end.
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

// A record as wpn_InitTypes leaves it; a fresh one is named without being
// cleared again.
void resetRecord(int32_t index, const char* name) {
    WeaponType* w = &wpn_Types[index];
    // One bit per record in a 64-bit word, so the index has to stay below 64.
    const uint64_t bit = uint64_t{1} << index;
    if ((wpn_FreshTypes & bit) == 0) {
        // Must come before the record is cleared, since that drops the pointers to the sight
        // layers' textures and materials.
        wpn_ReleaseAssets(w);
        wpn_ModelParts[index] = WeaponModelParts{};
        *w = WeaponType{};
        w->clipsize = 1;
        w->startrounds = -1;
        w->round_type = -1;
        w->renderfov = 100.0f;
    }
    // An empty name marks the record as fresh. Naming it takes the mark away, so defining the same
    // weapon again clears the old values first.
    if (name[0] == '\0') {
        wpn_FreshTypes |= bit;
    } else {
        wpn_FreshTypes &= ~bit;
        text_CopyCut(w->name, sizeof w->name, name);
    }
    wpn_IndexTypeName(index);
}

int32_t openWeapon(const char* name) {
    if (wpn_Parse.open != nullptr) {
        reportOpen("weapon", name, "weapon didn't have an end");
        return 1;
    }
    // A known name takes its old record again, so a later read redefines the weapon in place.
    int32_t index = wpn_FindTypeIndex(name);
    // Records are named in table order during a read: the search for a
    // free one starts where the last one was found.
    for (int32_t& i = wpn_Parse.freeFrom; index < 0 && i < kWeaponTypes; ++i)
        if (wpn_Types[i].name[0] == '\0') index = i;
    // -1 means that no record is free. 0 is the "null" type made by wpn_InitTypes, which a file
    // may not redefine.
    if (index <= 0) {
        report(name, "weapon", name, "need more space in table");
        return 1;
    }
    resetRecord(index, name);
    wpn_Parse.open = &wpn_Types[index];
    return 0;
}

void readPose(int32_t* pose, int32_t* copy, const TokenList* t) {
    // The keyword and six values; a short line leaves the pose as it was.
    if (t->count < 7) {
        reportOpen(t->token[0], nullptr, "too few params");
        return;
    }
    for (int32_t i = 0; i < 3; ++i) pose[i] = num_ParseInt(t->token[1 + i]);
    // The first three values are taken as plain integers, the last three are angles in degrees.
    for (int32_t i = 3; i < 6; ++i) pose[i] = degrees(t->token[1 + i]);
    if (copy != nullptr) std::memcpy(copy, pose, sizeof(int32_t) * 6);
}

int32_t characterIndex(const char* name) {
    for (int32_t i = 0; i < 4; ++i)
        if (is(name, kCharacters[i])) return i;
    return -1;
}

// The weapon fields and the reader's own keywords by name, found with one
// hash of the keyword in place of a comparison against each in turn.
enum Field : int8_t {
    kNoField = -1,
    // The order is shared: kFieldNames follows it, and the entries up to kLoadoutSubclasses also
    // index kInts in weaponField. A new plain integer field needs the same place in all three.
    kStatid, kClipsize, kStartrounds, kSpecialHold, kRunAnim, kScopeMaxZero, kScopeMaxMag, kLoadoutSelectable,
    kLoadoutSubclasses, kCategory, kRank, kClassrounds, kCharfilter, kErrorHip, kErrorUp, kRoundType, kAnimadm,
    kAnimcal, kFlagBits, kClipslot, kAmmoclass, kTargetpitchmax, kTargetpitchmin, kTargetyawrange, kLaunchuserpoint,
    kSoundfireloop, kSoundtrailoff, kSoundhead, kPos, kTpos, kRenderfov, kWeaponClass,
    // These four are dealt with in wpn_ParseLine and do not reach weaponField.
    kWeaponLine, kEndLine, kMaxCarryLine, kActionLine, kFields
};
constexpr const char* kFieldNames[kFields] = {
    "statid", "clipsize", "startrounds", "special_hold", "run_anim", "scope_max_zero", "scope_max_mag",
    "loadout_selectable", "loadout_subclasses", "category", "rank", "classrounds", "charfilter", "error_hip",
    "error_up", "round_type", "animadm", "animcal", "flags", "clipslot", "ammoclass", "targetpitchmax",
    "targetpitchmin", "targetyawrange", "launchuserpoint", "soundfireloop", "soundtrailoff", "soundhead", "pos",
    "tpos", "renderfov", "weapon_class", "weapon", "end", "ammoclass_max_carry", "action"};
// The mask in the probe loops needs the power of two, and the search for an unknown word needs
// free slots to stop at.
constexpr uint32_t kFieldSlots = 128;  // a power of two well over the field count

// Length and three characters tell the fields apart well enough for a few probes.
uint32_t keyHash(const char* k, uint32_t n) {
    if (n == 0) return 0;
    const auto at = [&](uint32_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(ascii_Lower(k[i]))); };
    // "pos" gives 3*37 + 112*5 + 115*3 + 111 = 1127, which the mask turns into slot 103.
    return n * 37u + at(0) * 5u + at(n - 1) * 3u + at(n / 2);
}

Field fieldOf(const char* k) {
    struct Slots {
        int8_t field[kFieldSlots];
        uint8_t length[kFields];
    };
    // Built once, at the first call, and just read after that.
    static const Slots slots = [] {
        Slots s{};
        // Zero cannot mark an empty slot, because it is the index of statid.
        for (int8_t& f : s.field) f = kNoField;
        for (int32_t i = 0; i < kFields; ++i) {
            const uint32_t n = static_cast<uint32_t>(std::strlen(kFieldNames[i]));
            s.length[i] = static_cast<uint8_t>(n);
            uint32_t at = keyHash(kFieldNames[i], n) & (kFieldSlots - 1);
            while (s.field[at] != kNoField) at = (at + 1) & (kFieldSlots - 1);
            s.field[at] = static_cast<int8_t>(i);
        }
        return s;
    }();
    uint32_t n = 0;
    while (k[n] != 0 && n < 32) ++n;
    // No field name is that long.
    if (n == 32) return kNoField;
    // The names are lower case: only the keyword folds.
    const auto same = [&](const char* name) {
        for (uint32_t i = 0; i < n; ++i)
            if (ascii_Lower(k[i]) != name[i]) return false;
        return true;
    };
    // Probes in the same steps as the build above, so a field that was pushed on by a collision is
    // found again. An empty slot ends the search.
    for (uint32_t at = keyHash(k, n) & (kFieldSlots - 1);; at = (at + 1) & (kFieldSlots - 1)) {
        const int8_t f = slots.field[at];
        // The empty mark is tested first: as -1 it must not index the length and name tables.
        if (f == kNoField || (slots.length[f] == n && same(kFieldNames[f]))) return static_cast<Field>(f);
    }
}

void weaponField(WeaponType* w, TokenList* t, Field f) {
    const char* k = t->token[0];
    if (f == kNoField) {
        // The result is not used, so a keyword that neither table knows passes without a report.
        wpn_ParseAssetLine(w, t);
        return;
    }
    const char* v = t->token[1];
    static constexpr int32_t WeaponType::*kInts[kLoadoutSubclasses + 1] = {
        &WeaponType::statid,         &WeaponType::clipsize,      &WeaponType::startrounds,
        &WeaponType::special_hold,   &WeaponType::run_anim,      &WeaponType::scope_max_zero,
        &WeaponType::scope_max_mag,  &WeaponType::loadout_selectable, &WeaponType::loadout_subclasses};
    if (f <= kLoadoutSubclasses) {
        w->*kInts[f] = num_ParseInt(v);
        return;
    }
    switch (f) {
    case kCategory:
    case kRank: {
        const int32_t n = num_ParseInt(v);
        const bool category = f == kCategory;
        // Categories run from 0 to 9 and ranks from 0 to 17.
        const bool ok = n >= 0 && n <= (category ? 9 : 17);
        if (!ok) reportOpen(k, v, category ? "category out of range, reset to zero" : "rank out of range, reset to zero");
        (category ? w->category : w->rank) = ok ? n : 0;
        break;
    }
    case kClassrounds: {
        const int32_t c = characterIndex(v);
        if (c < 0) reportOpen(k, v, "unrecognized character type");
        else w->classrounds[c] = num_ParseInt(t->token[2]);
        break;
    }
    case kCharfilter: {
        const int32_t c = characterIndex(v);
        // Filter lines add up: one for "cqb" and one for "gunner" give 1 | 8 = 9.
        if (c < 0) reportOpen(k, v, "unrecognized character type");
        else w->charfilter |= 1u << c;
        break;
    }
    case kErrorHip: w->error_hip = fixed(v); break;
    case kErrorUp: w->error_up = fixed(v); break;
    case kRoundType: {
        const int32_t a = ammo_FindByName(v);
        // Index 0 means not found; round_type then keeps its value, -1 in a cleared record.
        if (a == 0) reportOpen(k, v, "unknown round");
        else w->round_type = a;
        break;
    }
    case kAnimadm:
    // Both keywords fill the same buffer, so the later line wins. Loading waits for the end of the
    // block.
    case kAnimcal: text_CopyCut(wpn_Parse.animFile, sizeof wpn_Parse.animFile, v); break;
    case kFlagBits: {
        bool known = false;
        for (const NamedBit& b : kFlags)
            if (is(v, b.name)) {
                w->flags |= b.bit;
                known = true;
            }
        if (!known) reportOpen("flag", v, "unrecognized flag");
        break;
    }
    case kClipslot: w->clipslot = magnitude(v); break;
    case kAmmoclass:
        w->ammoclass = wpn_FindAmmoClass(v);
        if (w->ammoclass == 0) reportOpen(k, v, "unrecognized ammo class");
        // A count of 0 is not final: wpn_FinishType makes it 1 when the class is known.
        w->unitsPerRound = magnitude(t->token[2]);
        break;
    case kTargetpitchmax: w->targetpitchmax = degrees(v); break;
    // The file gives the lower limit as a positive angle: 30 is stored as -357913920. The 64-bit
    // step lets INT32_MIN be negated.
    case kTargetpitchmin: w->targetpitchmin = sat(-static_cast<int64_t>(degrees(v))); break;
    case kTargetyawrange:
        // One number gives a range to both sides: 45 becomes 536870880 and -536870880.
        w->targetyawmax = degrees(v);
        w->targetyawmin = sat(-static_cast<int64_t>(w->targetyawmax));
        break;
    case kLaunchuserpoint: text_CopyCut(w->launchuserpoint, sizeof w->launchuserpoint, v); break;
    case kSoundfireloop: text_CopyCut(w->soundfireloop, sizeof w->soundfireloop, v); break;
    case kSoundtrailoff: text_CopyCut(w->soundtrailoff, sizeof w->soundtrailoff, v); break;
    case kSoundhead: text_CopyCut(w->soundhead, sizeof w->soundhead, v); break;
    case kPos: readPose(w->pos, w->poseCopy, t); break;
    case kTpos: readPose(w->tpos, nullptr, t); break;
    case kRenderfov: w->renderfov = static_cast<float>(num_ParseInt(v)); break;
    case kWeaponClass:
        for (const NamedBit& c : kClasses)
            if (is(v, c.name)) w->weapon_class = static_cast<int32_t>(c.bit);
        break;
    default: break;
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
    // The action parser reads the opening line itself; the record it has begun is then fetched and
    // put in the weapon's slot for this state.
    action_ParseLine(t, nullptr, w->name);
    wpn_Parse.action = action_GetCurrentParse();
    w->actions[i] = wpn_Parse.action;
    return 0;
}

int32_t endLine(TokenList* t) {
    // Actions and weapons close with the same word, so the inner block is tried first.
    if (wpn_Parse.inAction) {
        if (wpn_Parse.action == nullptr) report("unknown", "end", nullptr, "missing end with action");
        wpn_Parse.inAction = false;
        // The action parser has to see the "end" as well, to close its own block.
        action_ParseLine(t, nullptr, wpn_Parse.open != nullptr ? wpn_Parse.open->name : nullptr);
        wpn_Parse.action = nullptr;
        return 0;
    }
    if (wpn_Parse.open == nullptr) {
        report(nullptr, "end", nullptr, "missing end with weapon \"name\"");
        return 0;
    }
    // The weapon is still open during this call, because wpn_ReportOpen takes the name for its
    // messages from there.
    wpn_FinishType(wpn_Parse.open);
    wpn_Parse.open = nullptr;
    // Otherwise a following weapon without an animation line would load this one's file.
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
    // The id is checked against the slot range before it is used as an index.
    AnimMapEntry* entry = id >= 0 && id < kAnimMapSlots && slots != nullptr ? slots[id] : nullptr;
    if (entry == nullptr || entry->data == nullptr) {
        report(w->name, a->name, a->animName, "could not find anim");
        return 0;
    }
    a->anim = id;
    // The next action that asks for this animation gets the following variant. A last variant
    // without a successor stays in place.
    if (entry->next != nullptr) slots[id] = entry->next;
    return wpn_AutoTiming(static_cast<int32_t>(entry->data->frames), static_cast<float>(entry->data->fps));
}

void finishAction(WeaponType* w, int32_t i) {
    ActionRecord* a = w->actions[i];
    if (a == nullptr) {
        // "WEAPON_STATE", cut to the record's name.
        char name[kActionNameSize];
        size_t n = 0;
        // The n + 1 in these loops keeps one byte for the terminator: weapon "pistol" and state
        // "reload" give "pistol_reload", cut if it is too long.
        for (; n + 1 < sizeof name && w->name[n] != '\0'; ++n) name[n] = w->name[n];
        if (n + 1 < sizeof name) name[n++] = '_';
        for (const char* s = kActionNames[i]; n + 1 < sizeof name && *s != '\0'; ++s) name[n++] = *s;
        name[n] = '\0';
        a = action_FindOrClaim(name);
        if (a == nullptr) {
            report(w->name, kActionNames[i], nullptr, "no free action record, using the fallback");
            // There is one fallback per state, shared by the weapons that need it. It is set up
            // afresh here and gets no animation timing.
            a = &wpn_FallbackActions[i];
            action_InitRecord(a);
            a->handler = kStateActions[i];
            w->actions[i] = a;
            return;
        }
        w->actions[i] = a;
        report(w->name, kActionNames[i], nullptr, "generating default action");
    }
    if (a->handler == nullptr || a->handler == action_Null) {
        a->handler = kStateActions[i];
        report(w->name, kActionNames[i], nullptr, "assigning default fcn");
    }
    if (a->delayStart != kActionAuto && a->delay != kActionAuto) return;
    // Asked for once even when both timings are "auto", since a call moves the variant on.
    const int32_t length = autoLength(a, w);
    if (a->delayStart == kActionAuto) a->delayStart = length;
    if (a->delay == kActionAuto) a->delay = length;
    if (length == 0) return;
    // Makes the two timings together last as long as the animation: a start of 10 and an "auto"
    // delay of 31 become 10 and 21. When both are "auto" they are equal, and both keep the full
    // length.
    if (a->delay > a->delayStart) a->delay -= a->delayStart;
    report(w->name, kActionNames[i], a->animName, "anim for action found");
}

}  // namespace

void wpn_ReportOpen(const char* keyword, const char* param, const char* message) {
    report(wpn_Parse.open != nullptr ? wpn_Parse.open->name : nullptr, keyword, param, message);
}

int32_t wpn_AutoTiming(int32_t frames, float rate) {
    // Written this way round so that a NaN rate gives 0 as well, along with zero and negative
    // ones.
    if (!(rate > 0.0f)) return 0;
    // Seconds of animation times 62.5 steps a second, plus one: 24 frames at 30 a second give 50 +
    // 1 = 51.
    const double steps = std::round(static_cast<double>(frames) * 62.5 / static_cast<double>(rate)) + 1.0;
    return steps >= 2147483647.0 ? INT32_MAX : steps <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(steps);
}

int32_t wpn_ParseLine(TokenList* t, int32_t) {
    if (t == nullptr || t->count == 0) return 0;
    const char* k = t->token[0];
    const Field f = fieldOf(k);
    if (f == kWeaponLine) return openWeapon(t->token[1]);
    if (f == kEndLine) return endLine(t);
    // Comes before the test for an open weapon, because carry limits belong to the whole table and
    // may stand outside a block.
    if (f == kMaxCarryLine) {
        const int32_t c = wpn_FindAmmoClass(t->token[1]);
        if (c == 0) reportOpen(k, t->token[1], "unrecognized ammo class");
        else wpn_MaxCarry[c] = magnitude(t->token[2]);
        return 0;
    }
    WeaponType* w = wpn_Parse.open;
    if (w == nullptr) return 0;
    // Inside an action the line goes to the action parser before weaponField can take it, so a
    // word both use is read as the action's.
    if (wpn_Parse.inAction) {
        action_ParseLine(t, nullptr, w->name);
        return 0;
    }
    if (f == kActionLine) return actionLine(w, t);
    weaponField(w, t, f);
    return 0;
}

void wpn_FinishType(WeaponType* w) {
    // Has to come first: autoLength needs the object to work out "auto" timings.
    wpn_LoadPendingAnim(w);
    if (w->unitsPerRound == 0 && w->ammoclass != 0) w->unitsPerRound = 1;
    for (int32_t i = 0; i < kWeaponActions; ++i) finishAction(w, i);
    // Comes after the loop, in which autoLength moves the variant slots on.
    if (w->animObject != nullptr) animmap_SetAnimation(w->animObject, 1);
    wpn_CreatePowerupItem(w);
}

void wpn_InitTypes() {
    // With no record marked fresh, the loop below really clears them instead of skipping the work.
    wpn_FreshTypes = 0;
    for (int32_t i = 0; i < kWeaponTypes; ++i) resetRecord(i, "");
    for (const AMMODEFS*& a : wpn_KnownAmmo) a = nullptr;
    wpn_Parse = WeaponParse{};
    resetRecord(0, "null");
    // Record 0 is finished like a read one, so its states have handlers too.
    wpn_FinishType(&wpn_Types[0]);
}

namespace {
// The power-up items exist once the first whole read is done.
int32_t afterRead(int32_t result) {
    wpn_Parse.reports = false;
    // From here on wpn_CreatePowerupItem finds existing items again but makes no new ones.
    wpn_Powerups.made = true;
    return result;
}
void beforeRead(uint32_t key) {
    // Also drops a block left open by an earlier read and starts the search for free records anew.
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
