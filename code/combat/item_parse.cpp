// The items.def line reader: "begin" name .. "end" blocks of keywords, and
// the hparmdta.csv lines over the read table. Texts are cut to their
// fields, numbers saturate into the narrow fields.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "combat/item.h"
#include "runtime/ascii.h"
#include "runtime/errlog.h"
#include "runtime/numparse.h"

// Start-up lifetime: the definition being read (none outside a block);
// reset by item_ResetParse.
namespace {
// Turns tokenized definition lines into ItemDef records. A "begin" line takes a new record from
// item_NewDef and keeps it in g_current, the following lines go through parseKeyword into that
// record, and "end" lets go of it. An unknown keyword also closes the block, so its remaining
// lines are passed over until the next "begin". The hit point lines work without g_current: they
// look up finished records by id, so the definitions must be read before them.
ItemDef* g_current = nullptr;
}  // namespace

// Only the pointer is dropped; the record stays in the table. item_ResetTable frees the grown
// blocks, so a pointer kept across it could point into freed memory.
void item_ResetParse() { g_current = nullptr; }

namespace {

// Times in the text are seconds; the fields hold simulation steps at this rate.
constexpr float kStepsPerSecond = 62.0f;

bool is(const char* a, const char* b) { return ascii_SameIgnoringCase(a, b); }

// The size counts the terminator, so a field of 9 keeps 8 characters. The text goes through "%s"
// because it comes from the file and may hold percent signs of its own.
void copyText(char* field, size_t size, const char* text) {
    std::snprintf(field, size, "%s", text);
}

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would turn it negative.
int16_t toI16(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }
uint8_t toU8(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }
// A float to i32, saturated (NaN 0).
int32_t toI32(double v) {
    // NaN fails both limit tests below and would reach the cast, which is undefined for it.
    if (!(v == v)) return 0;
    // The limits are tested before the cast because converting an out-of-range double to an
    // integer is undefined. A double holds both limits exactly.
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(v);
}
// Truncates towards zero: "1.5" gives 93 steps, and "0.01" gives 0.62, stored as 0.
int32_t seconds(const char* text) { return toI32(static_cast<double>(num_ParseFloat(text)) * kStepsPerSecond); }

struct KindName {
    const char* name;
    int32_t kind;
};
// Several names share a number, so the name cannot be recovered from the kind. A name not listed
// leaves the record's kind as it was.
constexpr KindName kKinds[] = {{"person", 3}, {"vehicle", 1}, {"building", 5}, {"decoration", 2}, {"foliage", 2},
                               {"powerup", 6}, {"marker", 4}, {"object", 6}, {"effect", 8}};

struct AttribName {
    const char* name;
    uint32_t bit;
};
// One bit for each name, and all 32 bits of the word are taken, so a further attribute needs a
// field of its own, as "Parent" has.
constexpr AttribName kAttribs[] = {
    {"Good", 0x1}, {"Evil", 0x2}, {"Aidata", 0x4}, {"NoScar", 0x8}, {"Movecb", 0x10}, {"Powerup", 0x20},
    {"NoMoveShoot", 0x40}, {"Concave", 0x80}, {"NoTool", 0x100}, {"Snap", 0x200}, {"PFoil", 0x400},
    {"Train", 0x800}, {"S&D", 0x1000}, {"NoCTool", 0x2000}, {"4Team", 0x4000}, {"EWeap", 0x8000},
    {"PlayerControl", 0x10000}, {"Door", 0x20000}, {"NoTarget", 0x40000}, {"Landable", 0x80000},
    {"Reflect", 0x100000}, {"Missile", 0x200000}, {"NoShadow", 0x400000}, {"Tire", 0x800000},
    {"Easy", 0x1000000}, {"Armory", 0x2000000}, {"LeaveCorpse", 0x4000000}, {"NoDismember", 0x8000000},
    {"SpawnPoint", 0x10000000}, {"Takeable", 0x20000000}, {"NoWeapon", 0x40000000}, {"NoHud", 0x80000000u}};

// The order is data: the position plus one is stored, so "scrbdeb" gives 3. Inserting a name in
// the middle would renumber those after it.
constexpr const char* kDebrisKinds[] = {"cactdeb", "palmdeb", "scrbdeb", "banadeb",
                                        "pinedeb", "cblsdeb", "spindeb", "mrshdeb"};

// The 32-character text fields by keyword.
struct TextField {
    // Matched ignoring case against the first word of the line.
    const char* keyword;
    size_t offset;
    size_t size;
};
// The size comes from sizeof the member, so a field listed here must be a char array inside
// ItemDef; a pointer member would give the pointer's size.
#define ITEM_TEXT(kw, field) {kw, offsetof(ItemDef, field), sizeof(ItemDef::field)}
const TextField kTexts[] = {
    ITEM_TEXT("graphic", graphic), ITEM_TEXT("husk", huskName), ITEM_TEXT("huskfinal", huskFinalName),
    ITEM_TEXT("huskshadow", huskShadowName), ITEM_TEXT("anim_def", animMapName),
    ITEM_TEXT("virtualdisplay", virtualDisplay), ITEM_TEXT("ai_function", ai_function),
    ITEM_TEXT("render_function", render_function), ITEM_TEXT("move_function", move_function),
    ITEM_TEXT("disk_function", diskFunction), ITEM_TEXT("input_function", input_function),
    ITEM_TEXT("particledeath", particleDeath), ITEM_TEXT("particlefire", particleFire),
    ITEM_TEXT("particleother", particleOther), ITEM_TEXT("particlefinale", particleFinale),
    ITEM_TEXT("particlespawn", particleSpawn), ITEM_TEXT("textid", textId), ITEM_TEXT("ups_pfx", upsPfx),
    ITEM_TEXT("primary_weapon", primaryWeapon), ITEM_TEXT("ammo_closeattack", ammoCloseAttack),
    ITEM_TEXT("ammo_marker3", ammoMarker3), ITEM_TEXT("ammo_easyrocket", ammoEasyRocket),
    ITEM_TEXT("ammo_advancedrocket", ammoAdvancedRocket), ITEM_TEXT("launchups_closeattack", launchCloseAttack),
    ITEM_TEXT("launchups_rocket", launchRocket), ITEM_TEXT("launchups_marker3", launchMarker3),
    ITEM_TEXT("powerupdef", powerupDef),
};
#undef ITEM_TEXT
// The 16 named sounds, in their entries' order.
constexpr const char* kSoundKeywords[kItemSounds] = {
    "interrupt_sound_id", "interrupt_sound_id2", "sounddeath", "SSFallDead", "SSFallAlive", "SSLFootGND",
    "SSRFootGND", "SSLFootOBJ", "SSRFootOBJ", "SSFootWater", "SSAudio1", "SSAudio2", "SSAudio3", "SSAudio4",
    "SSAudio5", "SSAudio6"};
// Accepted without effect. They must stay listed, since an unknown keyword would end the block and
// lose the lines after it.
constexpr const char* kIgnored[] = {"random_size", "max_attack_dist", "max_engagement_dist", "min_engagement_dist",
                                    "fire_timer"};

void logDropped(const char* what, const ItemDef* d) {
    char text[128];
    std::snprintf(text, sizeof text, "items.def: %s in item %s: no free entry, dropped", what, d->name);
    errlog_Write(text);
}

// Bit i for each nonzero word i (1..30).
uint32_t wordBits(const TokenList* t) {
    // Word 0 is the keyword, so bit 0 stays clear: "door_dir 0 1 1" gives bits 2 and 3, 0xC.
    uint32_t bits = 0;
    for (int32_t i = 1; i < t->count && i <= 30; ++i)
        if (num_ParseInt(t->token[i]) != 0) bits |= 1u << i;
    return bits;
}

// One keyword inside a block: 0 when taken, 1 when unknown.
int32_t parseKeyword(ItemDef* d, const TokenList* t) {
    const char* k = t->token[0];
    // Never null, so the branches below can read v[0] even when the keyword stands alone.
    const char* v = t->count > 1 ? t->token[1] : "";
    const int32_t n = num_ParseInt(v);
    for (const TextField& f : kTexts) {
        if (!is(k, f.keyword)) continue;
        // Writes through the byte offset from the table, which lets one loop serve every plain
        // text field.
        copyText(reinterpret_cast<char*>(d) + f.offset, f.size, v);
        if (is(k, "powerupdef")) d->attributes |= ITEMDEF_POWERUP;
        return 0;
    }
    // The index found here is the sound's entry number, so kSoundKeywords must keep the order of
    // soundNames.
    for (int32_t i = 0; i < kItemSounds; ++i) {
        if (!is(k, kSoundKeywords[i])) continue;
        copyText(d->soundNames[i], sizeof d->soundNames[i], v);
        return 0;
    }
    for (const char* ignored : kIgnored)
        if (is(k, ignored)) return 0;
    if (is(k, "sid")) {
        copyText(d->sid, 9, v);
    } else if (is(k, "id")) {
        // File ids carry an offset of 100000: 105304 is stored as 5304. The subtraction is done in
        // 64 bits so it cannot overflow, and smaller ids then wrap into the unsigned field.
        d->itemId = static_cast<uint32_t>(static_cast<int64_t>(n) - 100000);
    } else if (is(k, "attrib:")) {
        // One line may name several attributes, and bits are only added, so repeated lines
        // accumulate. Words that match nothing are passed over.
        for (int32_t i = 1; i < t->count; ++i) {
            if (is(t->token[i], "Parent")) d->parent = 1;
            for (const AttribName& a : kAttribs)
                if (is(t->token[i], a.name)) d->attributes |= a.bit;
        }
        // A door item with no count yet gets one door in the low byte. A later num_doors replaces
        // it; an earlier nonzero one is kept.
        if ((d->attributes & ITEMDEF_DOOR) != 0 && (d->kindWord & 0xFF) == 0) d->kindWord = (d->kindWord & ~0xFFu) | 1;
    } else if (is(k, "default_aip")) {
        d->attributes |= ITEMDEF_AIDATA;
    } else if (is(k, "type")) {
        for (const KindName& kn : kKinds)
            if (is(v, kn.name)) d->kind = kn.kind;
    } else if (is(k, "shadow")) {
        copyText(d->shadowModelName, sizeof d->shadowModelName, v);
        for (int32_t i = 0; i < 4; ++i)
            d->shadowValues[i] = t->count > 2 + i ? num_ParseFloat(t->token[2 + i]) : 0.0f;
    } else if (is(k, "husk_sub_parts")) {
        d->huskSubParts = toU8(n);
    } else if (is(k, "husk_sub_part_types")) {
        // Each word is a part number, an underscore and a type name, so "3_x" sets entry 2 from
        // the name "x". The split is at the first underscore, so the name may contain more of
        // them.
        for (int32_t i = 1; i < t->count; ++i) {
            const char* us = std::strchr(t->token[i], '_');
            if (us == nullptr) continue;
            const int32_t part = num_ParseInt(t->token[i]);
            if (part < 1 || part > 16) continue;
            d->huskSubPartTypes[part - 1] = toU8(model_PartTypeByName(us + 1));
        }
    } else if (is(k, "radarsig")) {
        d->radarSig = toI16(n);
    } else if (is(k, "heatsig")) {
        d->heatSig = toI16(n);
    } else if (is(k, "hp")) {
        d->hitPoints = toI16(n);
    } else if (is(k, "mana")) {
        d->secondMax = toI16(n);
    } else if (is(k, "armor")) {
        d->armour = toI16(n);
        // A single number serves both armours: "armor 40" gives 40 and 40, "armor 40 25" gives 40
        // and 25.
        d->armour2 = t->count > 2 ? toI16(num_ParseInt(t->token[2])) : d->armour;
    } else if (is(k, "score")) {
        d->score = toI16(n);
    } else if (is(k, "unit_type")) {
        d->unitType = toU8(n);
    } else if (is(k, "husk_swap_at")) {
        // The meaning depends on line order. Without an earlier husk_swap_at_sec the value is a
        // percentage, so 50 becomes 0.5; after one it is seconds, so 2 becomes 124 steps.
        d->huskSwapAt = d->huskSwapAtSec == 0.0f ? num_ParseFloat(v) / 100.0f
                                                  : static_cast<float>(seconds(v));
    } else if (is(k, "husk_swap_at_sec")) {
        const int32_t s = seconds(v);
        // Zero steps become 1 because husk_swap_at takes a zero here to mean that no time was
        // given.
        d->huskSwapAtSec = s == 0 ? 1.0f : static_cast<float>(s);
    } else if (is(k, "destroy_timing")) {
        d->destroyTiming = seconds(v);
        d->destroyTiming2 = t->count > 2 ? seconds(t->token[2]) : 0;
        d->destroyTiming3 = t->count > 3 ? seconds(t->token[3]) : 0;
    } else if (is(k, "reverb")) {
        d->reverb = toI16(n);
    } else if (is(k, "music")) {
        d->music = toI16(n);
    } else if (is(k, "scale")) {
        // 16.16 fixed point: 1.5 becomes 98304. Values of 32768 and above saturate.
        d->scale = toI32(static_cast<double>(num_ParseFloat(v)) * 65536.0);
    } else if (is(k, "soundloop")) {
        // The first empty name marks the free entry, so entries fill from the front in file order.
        int32_t i = 0;
        while (i < kItemDefSoundLoops && d->soundLoopNames[i][0] != '\0') ++i;
        if (i == kItemDefSoundLoops) {
            logDropped("soundloop", d);
        } else {
            copyText(d->soundLoopNames[i], sizeof d->soundLoopNames[i], v);
        }
    } else if (is(k, "addeweap")) {
        int32_t i = 0;
        while (i < kItemDefWeaponSlots && d->weapons[i].attachName[0] != '\0') ++i;
        if (i == kItemDefWeaponSlots) {
            logDropped("addeweap", d);
        } else if (v[0] != '\0') {
            // A nonempty name is what marks the slot as used, hence the test above: an empty one
            // would leave the slot free for the next line.
            copyText(d->weapons[i].attachName, 11, v);
            d->weapons[i].itemId =
                t->count > 2 ? static_cast<uint32_t>(static_cast<int64_t>(num_ParseInt(t->token[2])) - 100000) : 0;
        }
    } else if (is(k, "foliagedebris")) {
        for (int32_t i = 0; i < 8; ++i)
            if (is(v, kDebrisKinds[i])) d->debrisKind = i + 1;
    } else if (is(k, "particlefx")) {
        copyText(d->particleFx, sizeof d->particleFx, v);
        copyText(d->particleFxPoint, sizeof d->particleFxPoint, t->count > 2 ? t->token[2] : "");
    } else if (is(k, "deathfx")) {
        int32_t i = 0;
        while (i < kItemDefDeathFx && d->deathFx[i].inUse) ++i;
        // With every entry in use the first one is overwritten, whereas soundloop and addeweap log
        // and drop the newcomer.
        if (i == kItemDefDeathFx) i = 0;
        ItemDefDeathFx& fx = d->deathFx[i];
        fx.inUse = 1;
        copyText(fx.effect, sizeof fx.effect, v);
        copyText(fx.point, sizeof fx.point, t->count > 2 ? t->token[2] : "");
        // The file gives a percentage: 25 is stored as 0.25.
        fx.fraction = t->count > 3 ? num_ParseFloat(t->token[3]) / 100.0f : 0.0f;
    } else if (is(k, "rotor_parts") || is(k, "aux_parts")) {
        // Stored as rotor a, rotor b, aux c, aux d, rotor c, rotor d, aux a, aux b.
        static constexpr int32_t kRotorAt[4] = {0, 1, 4, 5};
        static constexpr int32_t kAuxAt[4] = {6, 7, 2, 3};
        const int32_t* at = is(k, "rotor_parts") ? kRotorAt : kAuxAt;
        // "rotor_parts 1 2 3 4" fills bytes 0, 1, 4 and 5 with those values. Missing words write
        // 0, so a repeated line replaces all four.
        for (int32_t i = 0; i < 4; ++i) d->partBytes[at[i]] = toU8(t->count > 1 + i ? num_ParseInt(t->token[1 + i]) : 0);
    } else if (is(k, "num_doors")) {
        // The count shares kindWord with other data, so only the low byte is replaced. The limit
        // of 30 matches the highest bit wordBits can set.
        d->kindWord = (d->kindWord & ~0xFFu) | static_cast<uint32_t>(n < 0 ? 0 : n > 30 ? 30 : n);
        d->attributes |= ITEMDEF_DOOR;
    } else if (is(k, "first_door")) {
        const int32_t first = n - 1;
        // The file counts doors from 1 and the field from 0, so 3 is stored as 2.
        d->firstDoor = first < 0 ? 0 : first > 30 ? 30 : first;
        d->attributes |= ITEMDEF_DOOR;
    } else if (is(k, "door_dir")) {
        d->doorDir = wordBits(t);
    } else if (is(k, "door_type")) {
        d->doorType = wordBits(t);
    } else if (is(k, "open_rate")) {
        const double steps = static_cast<double>(num_ParseFloat(v)) * kStepsPerSecond;
        // The share of 65536 covered in one step: 2 seconds are 124 steps, giving 528. Zero,
        // negative and NaN times fail the comparison and give 0, which also avoids dividing by
        // zero.
        d->openRate = steps > 0.0 ? static_cast<uint32_t>(toI32(65536.0 / steps)) : 0;
    } else if (is(k, "max_angle")) {
        const double a = static_cast<double>(num_ParseFloat(v)) / 360.0 * 4294967295.0;
        // A full circle spans the 32-bit range, so 90 degrees become 1073741823. The ends are
        // handled before the cast, which is undefined outside that range.
        d->maxAngle = !(a == a) || a <= 0.0 ? 0 : a >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<BinAngle>(a);
    } else if (is(k, "phrase_set")) {
        d->phraseSet = n;
    } else if (is(k, "deathtime")) {
        int32_t s = seconds(v);
        // Zero stands for the default of 8 seconds, 496 steps.
        if (s == 0) s = 496;
        // One more second is added to every time: "5" gives 310 + 62 = 372. The limit is tested
        // before adding so the sum cannot overflow.
        d->deathTime = s > 2147483647 - 62 ? 2147483647 : s + 62;
    } else if (is(k, "clipsize")) {
        d->clipSize = n;
    } else if (is(k, "basetime")) {
        d->powerupBaseTime = seconds(v);
    } else if (is(k, "addtime")) {
        d->powerupAddTime = seconds(v);
    } else {
        return 1;
    }
    return 0;
}

}  // namespace

// Returns 1 when no record could be made or the keyword is unknown, otherwise 0. A record whose
// block ends on an unknown keyword stays in the table with the fields read so far.
int32_t item_ParseLine(TokenList* tokens, int32_t) {
    if (tokens == nullptr || tokens->count == 0) return 0;
    const char* k = tokens->token[0];
    if (is(k, "end")) {
        g_current = nullptr;
        return 0;
    }
    if (is(k, "begin")) {
        // A "begin" inside an open block simply moves on to a new record. If none can be made,
        // g_current is null and the block's lines are skipped.
        g_current = item_NewDef();
        if (g_current == nullptr) return 1;
        copyText(g_current->name, 31, tokens->count > 1 ? tokens->token[1] : "");
        return 0;
    }
    if (g_current == nullptr) return 0;
    if (parseKeyword(g_current, tokens) == 0) return 0;
    g_current = nullptr;
    return 1;
}

int32_t item_ParseHitPointLine(TokenList* tokens, int32_t) {
    if (tokens == nullptr || tokens->count < 5) return 0;
    const int32_t id = num_ParseInt(tokens->token[0]);
    if (id == 0) return 0;
    // This file's ids are offset by 1000000, not 100000: 1005304 here and "id 105304" in a block
    // both mean item 5304.
    const uint32_t itemId = static_cast<uint32_t>(static_cast<int64_t>(id) - 1000000);
    for (int32_t i = 0; i < itemdef_Count; ++i) {
        ItemDef* d = item_GetDef(i);
        if (d->itemId != itemId) continue;
        d->hitPoints = toI16(num_ParseInt(tokens->token[1]));
        d->armour = toI16(num_ParseInt(tokens->token[2]));
        d->armour2 = toI16(num_ParseInt(tokens->token[3]));
        d->score = toI16(num_ParseInt(tokens->token[4]));
        // Only the first record with the id is changed, the same one item_IndexOfId finds.
        break;
    }
    return 0;
}
