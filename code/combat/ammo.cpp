// ammo.def: at most 75 ammunition records a mission, each inheriting its
// unset flight values from the first, with effect rows per surface
// material (the first record's rows are every other's defaults).
#include "combat/ammo.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "combat/combat.h"
#include "gfx/light.h"
#include "particles/particles.h"
#include "runtime/ascii.h"
#include "runtime/defread.h"
#include "runtime/errlog.h"
#include "runtime/file.h"
#include "runtime/keys.h"
#include "runtime/mem.h"
#include "runtime/numparse.h"
#include "runtime/tokenize.h"
#include "sound/sndtrig.h"
#include "sound/sndtrig_game.h"
#include "world/dcb_manage.h"

// Mission lifetime: the records and the default rows; freed by ammo_FreeDefs.
AMMODEFS* ammo_Defs = nullptr;
// Zero whenever ammo_Defs is null, so a check of an index against it also covers the table's
// absence.
int32_t ammo_Count = 0;
// Static storage that the first record's effects pointer refers to, so it must never be passed to
// delete[].
EffectRow ammo_DefaultRows[kAmmoMaterials] = {};

namespace {

// Load lifetime: the parse state of one ammo.def read.
struct AmmoParse {
    // Borrowed from the caller, not copied, so it has to last as long as the load.
    const char* fileName;
    int32_t level;      // reports at 1 and above; "debug" sets 2
    // Starts at 0, so the first "ammo" line of the file gets the record the others inherit from.
    int32_t nextFree;   // the next record ammo_NewDef takes
    AMMODEFS* open;     // the record being read, none between records
    bool skipping;      // no record was free: lines up to the next "ammo" dropped
    bool inTable;       // inside effects_table
    bool counting;      // the first pass counts "ammo" lines
    int32_t counted;
    // Indexed by material, so a table may list its rows in any order.
    EffectRow staging[kAmmoMaterials];
    bool given[kAmmoMaterials];
    // Distinct materials only: a repeated row replaces the earlier one and is not counted again,
    // which keeps this equal to the number of given marks.
    int32_t rowsRead;
};
// A single shared state, so two loads must not overlap.
AmmoParse g_parse;

// The position is the material number stored in a row ("dirt" is 5), so the order has to agree
// with the kAmmoMaterial constants.
constexpr const char* kMaterials[kAmmoMaterials] = {
    "null", "move", "player", "zip", "obj", "dirt", "grass", "snow", "cement", "sand", "packeddirt", "water",
    "railroad", "mud", "ice", "quicksand", "stone", "wood", "metal", "glass", "cloth", "foliage", "hmetal", "flesh"};

struct FlagName {
    const char* name;
    uint32_t bit;
};
// Names are compared whole, so "ignore" cannot catch "ignoredmg" and the order here is free. The
// bits end up in a record's flags.
constexpr FlagName kFlags[] = {
    {"ignoredmg", 0x1}, {"ignore", 0x2}, {"muzzle1", 0x4}, {"muzzle2", 0x8}, {"shrapnel", 0x10},
    {"silenced", 0x20}, {"water", 0x40}, {"nosmoke", 0x100}, {"nocollide", 0x200}, {"nogravity", 0x400},
    {"hasitem", 0x800}, {"instantkillzone", 0x1000}, {"ownerimmune", 0x2000}, {"useownmove", 0x8000},
    {"noage", 0x10000}, {"shotgun", 0x200000}, {"Detonatesatchels", 0x80}, {"claymore", 0x400000},
    {"NoOItems", 0x1000000}, {"NoMItems", 0x2000000}, {"NoDItems", 0x4000000}, {"m406he", 0x20000},
    {"lawr", 0x40000}, {"fgrenade", 0x80000}, {"tgrenade", 0x100000}};
// The position becomes the record's kztype, so entries cannot be reordered freely. The search
// starts at 1, so the name at 0 is reported as a bad type.
constexpr const char* kKillZones[] = {"rounds_kz_null", "rounds_kz_Knife", "rounds_kz_Standard", "rounds_kz_Medic",
                                      "rounds_kz_RadiusBlast", "rounds_kz_C4", "rounds_kz_Bullets", "rounds_kz_Slash"};

bool is(const char* a, const char* b) { return ascii_SameIgnoringCase(a, b); }

// Casting a double outside the int range is undefined in C++, hence the limits before the cast.
// Not-a-number gives 0, and fractions are cut towards zero: 1.9 gives 1 and -1.9 gives -1.
int32_t toI32(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(v);
}
// 16.16 fixed point: "1.5" gives 98304, and values too large for it stop at the int limits.
int32_t fixed(const char* t) { return toI32(static_cast<double>(num_ParseFloat(t)) * 65536.0); }
// The scaled value is cut, not rounded: "0.5" gives 31, while "0.01" gives 0.62 and so 0.
int32_t frames(const char* t) { return toI32(static_cast<double>(num_ParseFloat(t)) * 62.0); }
// Clamps where a bare cast would wrap: 70000 becomes 65535, not 4464, and -1 becomes 0.
uint16_t toU16(int32_t v) { return static_cast<uint16_t>(v < 0 ? 0 : v > 65535 ? 65535 : v); }
uint8_t toU8(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }
// Packs three tokens with the first one highest: "255 128 0" gives 0xFF8000. A missing token
// counts as 0, and each component is clamped to 0..255.
uint32_t rgb(const TokenList* t, int32_t first) {
    uint32_t c = 0;
    for (int32_t i = 0; i < 3; ++i)
        c = c << 8 | toU8(t->count > first + i ? num_ParseInt(t->token[first + i]) : 0);
    return c;
}

// "%s(%i): %s" [" at " word] [" with param " word] ": " message.
void report(int32_t line, const char* who, const char* at, const char* param, const char* message) {
    // Level 1 lets errors through; the "loaded" messages are guarded by their callers, which ask
    // for level 2.
    if (g_parse.level < 1 || g_parse.counting) return;
    char text[256];
    int n = std::snprintf(text, sizeof text, "%s(%i): %s", g_parse.fileName, line, who);
    // snprintf returns the length it wanted, not what it wrote, so n can pass the buffer's size.
    // Each part is added only while n is still inside; otherwise text + n would point beyond the
    // buffer.
    if (at != nullptr && n > 0 && n < static_cast<int>(sizeof text))
        n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), " at %s", at);
    if (param != nullptr && n > 0 && n < static_cast<int>(sizeof text))
        n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), " with param %s", param);
    if (n > 0 && n < static_cast<int>(sizeof text))
        std::snprintf(text + n, sizeof text - static_cast<size_t>(n), ": %s", message);
    errlog_Write(text);
}

// Records are handed out in file order and never given back during a load. The count comes from
// countRecords, capped in allocate, so a file with more records than the cap runs out here.
AMMODEFS* newDef() {
    if (g_parse.nextFree >= ammo_Count) {
        errlog_Write("Used up ammo def slots");
        return nullptr;
    }
    return &ammo_Defs[g_parse.nextFree++];
}

// Starts from a zeroed record, which also leaves effects null and effectCount 0; copyTable relies
// on both to accept the record's table.
void setDefaults(AMMODEFS* a, const char* name) {
    *a = AMMODEFS{};
    // -1 marks these three as unset for closeRecord, which fills them from the first record.
    a->velocity = a->max_age = a->bullet_mass = -1;
    // 1.0 in 16.16. Unlike the three fields above, a record that gives no drag keeps this value
    // and does not inherit the first record's.
    a->drag = 65536;
    // Also what a kz_pieslice line gives from 362 up: 362 / 2 is 181, times 11930464 is beyond the
    // int range, and toI32 caps it. The halving is done on integers, so 45 counts as 22.
    a->kz_pieslice = 0x7FFFFFFF;
    a->turnrate_maxpit = a->turnrate_maxyaw = a->boresight_maxang = -1;
    a->recoil = 24;
    std::snprintf(a->name, sizeof a->name, "%s", name);
}

// Run when a record opens and again when it closes, so no row can pass from one record's table
// into another's.
void clearStaging() {
    std::memset(g_parse.staging, 0, sizeof g_parse.staging);
    std::memset(g_parse.given, 0, sizeof g_parse.given);
    g_parse.rowsRead = 0;
}

// Packs the staged rows into the record. A record that already has a table is left alone, so a
// second effects_table in it changes nothing.
void copyTable(AMMODEFS* a) {
    if (a->effects != nullptr || a->effectCount != 0) return;
    const bool first = a == &ammo_Defs[0];
    EffectRow* rows = ammo_DefaultRows;
    if (!first) {
        rows = new (std::nothrow) EffectRow[kAmmoMaterials]();
        // Without memory the record keeps no table, and ammo_GetImpactRow then answers from the
        // default rows.
        if (rows == nullptr) return;
    }
    // The "move" row does double duty: it stays in the table and its particle is also kept as the
    // trail.
    if (g_parse.given[kAmmoMaterialMove]) a->trailParticle = g_parse.staging[kAmmoMaterialMove].particle;
    int32_t n = 0;
    for (int32_t m = 0; m < kAmmoMaterials; ++m) {
        // Closes the gaps, so rows are found by their material member and not by position: rows
        // for 5 and 11 land at 0 and 1, with an effectCount of 2.
        if (!g_parse.given[m]) continue;
        const EffectRow& r = g_parse.staging[m];
        rows[n++] = EffectRow{r.material, r.particle, r.sound, 0};
        if (m == static_cast<int32_t>(kAmmoMaterialZip) && r.sound != nullptr) {
            // The sound's range in 16.16, capped at 50.0 (3276800): a range of 30 gives 1966080,
            // one of 80 gives the cap. The cap is tested before the cast, so a large range cannot
            // overflow it.
            const double whizz = static_cast<double>(r.sound->range) * 65536.0;
            a->whizzDistance = whizz > 3276800.0 ? 3276800 : static_cast<int32_t>(whizz);
        }
    }
    a->effects = rows;
    a->effectCount = static_cast<uint16_t>(n);
    // n counts the given marks and rowsRead the first-time rows. tableRow raises both together, so
    // a difference means the parse state was disturbed.
    if (n != g_parse.rowsRead) {
        char text[96];
        std::snprintf(text, sizeof text, "ammodef: error, effects transfer ammo num: %d, nume: %d", n, g_parse.rowsRead);
        errlog_Write(text);
    }
}

// Completes a record at its "end" line. parseLine refuses a new "ammo" line while one is open, so
// the first record is complete before any other copies from it. What the first leaves unset stays
// -1 and is passed on as -1.
void closeRecord(int32_t line) {
    AMMODEFS* a = g_parse.open;
    if (a != &ammo_Defs[0]) {
        const AMMODEFS& f = ammo_Defs[0];
        if (a->velocity == -1) a->velocity = f.velocity;
        if (a->max_age == -1) a->max_age = f.max_age;
        if (a->bullet_mass == -1) a->bullet_mass = f.bullet_mass;
    }
    clearStaging();
    if (g_parse.level >= 2) report(line, a->name, nullptr, nullptr, "loaded");
    g_parse.open = nullptr;
}

int32_t tracerIndex(const char* value, const AMMODEFS* a, int32_t line, const char* keyword, int32_t keep) {
    // The value is tried as an item id first; if that finds nothing, an item with the ammunition's
    // own name is used. When both fail, the caller's current value comes back and the field is
    // unchanged.
    int32_t index = item_IndexOfId(static_cast<uint32_t>(num_ParseInt(value)));
    if (index == 0) index = item_IndexOfName(a->name);
    if (index <= 0) {
        report(line, a->name, keyword,
               nullptr, is(keyword, "frndlyTrcrID") ? "couldn't find ammodef frndlyTrcrID" : "couldn't find ammodef type_id");
        return keep;
    }
    return index;
}

// Columns are the material, the particle and the sound. A fourth must be present but is not read.
void tableRow(const TokenList* t, int32_t line) {
    const AMMODEFS* a = g_parse.open;
    if (t->count < 4) {
        report(line, a->name, t->token[0], nullptr, "wrong number of columns");
        return;
    }
    // Starts past "null", so no staged row has material 0; ammo_GetImpactRow depends on that for
    // its empty row.
    int32_t m = 1;
    while (m < kAmmoMaterials && !is(t->token[0], kMaterials[m])) ++m;
    if (m == kAmmoMaterials) {
        report(line, a->name, t->token[0], nullptr, "unknown effect tag");
        return;
    }
    // A repeated material is reported, then replaced as a whole by the later line.
    if (g_parse.given[m]) report(line, a->name, t->token[0], nullptr, "redefining the effect");
    else ++g_parse.rowsRead;
    EffectRow& r = g_parse.staging[m];
    r = EffectRow{static_cast<uint32_t>(m), 0, nullptr, 0};
    g_parse.given[m] = true;
    // "none" leaves the particle 0, which plays nothing. The row still counts as given, so a line
    // with "none" in both columns silences the default effects for that material.
    if (!is(t->token[1], "none")) {
        const int32_t p = particle_FindEffect(t->token[1]);
        if (p <= 0) report(line, a->name, t->token[1], nullptr, "unknown particle id");
        r.particle = toU16(p);
    }
    if (!is(t->token[2], "none")) r.sound = sndtrig_FindEntry(t->token[2], &sound_GameBank);
}

// Handles one keyword line of the open record. Apart from the two light lines, only the first
// value is used, and numbers are clamped to the width of their field where toU8 or toU16 is
// applied.
void field(AMMODEFS* a, const TokenList* t, int32_t line) {
    const char* k = t->token[0];
    // A keyword with no value gets an empty string, so the parsers and lookups below are never
    // handed a null pointer.
    const char* v = t->count > 1 ? t->token[1] : "";
    if (is(k, "flag")) {
        for (const FlagName& f : kFlags)
            if (is(v, f.name)) {
                // One name per line; further "flag" lines add their bits to those already set.
                a->flags |= f.bit;
                return;
            }
        report(line, a->name, v, nullptr, "unrecognized flag");
    } else if (is(k, "velocity")) a->velocity = num_ParseInt(v);
    else if (is(k, "max_age")) a->max_age = frames(v);
    else if (is(k, "arm_age")) a->arm_age = frames(v);
    else if (is(k, "frndlyTrcrID")) a->frndlyTrcrID = tracerIndex(v, a, line, k, a->frndlyTrcrID);
    else if (is(k, "foeTrcrID")) a->foeTrcrID = tracerIndex(v, a, line, k, a->foeTrcrID);
    else if (is(k, "error")) a->error = fixed(v);
    else if (is(k, "drag")) a->drag = fixed(v);
    else if (is(k, "bullet_mass")) a->bullet_mass = fixed(v);
    else if (is(k, "bullet_radius")) a->bullet_radius = fixed(v);
    else if (is(k, "impact_damage")) a->impact_damage = num_ParseInt(v);
    else if (is(k, "impact_AI_damage")) a->impact_AI_damage = num_ParseInt(v);
    else if (is(k, "kztype")) {
        for (int32_t z = 1; z < 8; ++z)
            if (is(v, kKillZones[z])) {
                a->kztype = static_cast<uint16_t>(z);
                return;
            }
        report(line, a->name, v, nullptr, "bad kill zone type");
    } else if (is(k, "kz_damage")) a->kz_damage = toU16(num_ParseInt(v));
    else if (is(k, "kz_AI_damage")) a->kz_AI_damage = toU16(num_ParseInt(v));
    else if (is(k, "spread_count")) a->spread_count = num_ParseInt(v);
    else if (is(k, "kz_minradius")) a->kz_minradius = fixed(v);
    else if (is(k, "kz_maxradius")) a->kz_maxradius = fixed(v);
    else if (is(k, "kz_pieslice")) a->kz_pieslice = toI32(static_cast<double>(num_ParseInt(v) / 2) * 11930464.0);
    else if (is(k, "ai_launch")) a->ai_launch = sndtrig_FindEntry(v, &sound_GameBank);
    else if (is(k, "ai_launcheffect")) a->ai_launcheffect = particle_FindEffect(v);
    else if (is(k, "secondary_effect")) a->secondary_effect = particle_FindEffect(v);
    else if (is(k, "kz_sound")) a->kz_sound = sndtrig_FindEntry(v, &sound_GameBank);
    else if (is(k, "turnrate_maxpit")) a->turnrate_maxpit = toI32(static_cast<double>(num_ParseFloat(v)) * 192426.84375);
    else if (is(k, "turnrate_maxyaw")) a->turnrate_maxyaw = toI32(static_cast<double>(num_ParseFloat(v)) * 192426.84375);
    else if (is(k, "boresight_maxang")) a->boresight_maxang = toI32(static_cast<double>(num_ParseFloat(v)) * 11930464.0);
    else if (is(k, "climb_angle")) a->climb_angle = toI32(static_cast<double>(num_ParseFloat(v)) * 11930464.0);
    else if (is(k, "climb_time")) a->climb_time = frames(v);
    else if (is(k, "heat_det_range")) a->heat_det_range = toU16(num_ParseInt(v));
    else if (is(k, "radar_det_range")) a->radar_det_range = toU16(num_ParseInt(v));
    else if (is(k, "scorch_id")) a->scorch_id = toU16(num_ParseInt(v));
    else if (is(k, "scar_type")) a->scar_type = toU16(num_ParseInt(v));
    else if (is(k, "light_move")) {
        // Token 1 is the radius and tokens 2 to 4 are the colour.
        a->lightMoveRadius = fixed(v);
        a->lightMoveColour = rgb(t, 2);
    } else if (is(k, "light_impact")) {
        a->lightImpactRadius = fixed(v);
        a->lightImpactColour = rgb(t, 2);
        // The duration is the token after the colour. Missing, or so short that it is cut to 0, it
        // becomes 10: "0.25" gives 15, "0.01" gives 10.
        a->lightImpactDuration = t->count > 5 ? frames(t->token[5]) : 0;
        if (a->lightImpactDuration == 0) a->lightImpactDuration = 10;
    } else if (is(k, "secondary_anim")) a->secondary_anim = toU8(num_ParseInt(v));
    else if (is(k, "kz_physics")) a->kz_physics = toU8(num_ParseInt(v));
    else if (is(k, "tracerRate")) a->tracerRate = toU8(num_ParseInt(v));
    else if (is(k, "recoil")) a->recoil = toU8(num_ParseInt(v));
    else report(line, a->name, k, nullptr, "unrecognized token");
}

// Called with each tokenized line; the order of the tests matters. "ammo" comes before the
// skipping test, since it is what ends skipping, and "end" comes before the table rows, since it
// also closes the table. The result is 1 for a record left open at the next "ammo" line, otherwise
// 0.
int32_t parseLine(TokenList* t, int32_t line) {
    if (t == nullptr || t->count == 0) return 0;
    const char* k = t->token[0];
    if (g_parse.counting) {
        if (is(k, "ammo")) ++g_parse.counted;
        return 0;
    }
    if (is(k, "debug")) {
        // Stays raised for the rest of this load; startParse sets it back for the next.
        g_parse.level = 2;
        if (t->count == 1) return 0;
    }
    if (is(k, "ammo")) {
        const char* name = t->count > 1 ? t->token[1] : "";
        if (g_parse.open != nullptr) {
            report(line, g_parse.open->name, nullptr, nullptr, "definition missing end");
            return 1;
        }
        g_parse.skipping = false;
        g_parse.inTable = false;
        AMMODEFS* a = newDef();
        if (a == nullptr) {
            report(line, name, nullptr, t->count > 2 ? t->token[2] : nullptr, "no more space, increase alloc");
            g_parse.skipping = true;
            return 0;
        }
        // Defaults go in before any field line is read, so a line of the file always overrides
        // them.
        setDefaults(a, name);
        g_parse.open = a;
        clearStaging();
        return 0;
    }
    if (g_parse.skipping || g_parse.open == nullptr) return 0;
    // The same word closes both levels: the first "end" after an effects_table ends the table, the
    // next one ends the record.
    if (is(k, "end")) {
        if (g_parse.inTable) {
            g_parse.inTable = false;
            copyTable(g_parse.open);
            if (g_parse.level >= 2) report(line, g_parse.open->name, nullptr, nullptr, "fx table loaded");
        } else {
            closeRecord(line);
        }
        return 0;
    }
    // Inside a table every other line is taken as a row, even one that starts with a field's
    // keyword.
    if (g_parse.inTable) {
        tableRow(t, line);
        return 0;
    }
    if (is(k, "effects_table")) {
        g_parse.inTable = true;
        return 0;
    }
    field(g_parse.open, t, line);
    return 0;
}

// Wipes the whole state, the count included, so it has to run before countRecords stores its
// result.
void startParse(const char* fileName) {
    g_parse = AmmoParse{};
    g_parse.fileName = fileName;
    g_parse.level = 1;
}

// The table for the counted records (at most 75); 0 records on failure.
void allocate() {
    int32_t n = g_parse.counted;
    if (n > kAmmoDefMax) {
        errlog_Write("ammodef: Attempted to allocate too many AMMODEFS");
        n = kAmmoDefMax;
    }
    // The trailing parentheses zero the records, so one that is never opened has a null effects
    // pointer, which ammo_FreeDefs can pass to delete[].
    ammo_Defs = n > 0 ? new (std::nothrow) AMMODEFS[static_cast<size_t>(n)]() : nullptr;
    if (n > 0 && ammo_Defs == nullptr) errlog_Write("Could not allocate memory for Ammo Defs");
    ammo_Count = ammo_Defs != nullptr ? n : 0;
}

// Applies outside quotes; within them these characters belong to the token.
bool separates(char c) { return c == ' ' || c == ',' || c == '\t'; }

// Whether the tokenizer would make "ammo" (any case) the first token of the
// line [p, end): the same blanks, quotes, comments and 1000-character limit,
// without copying or splitting the line.
bool opensRecord(const char* p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    const char* stop = end - p > kTokenLineMax ? p + kTokenLineMax : end;
    // The second slash is looked at only below the stop, so a slash as the last character is not
    // read past.
    auto comment = [stop](const char* c) { return *c == ';' || (c[0] == '/' && c + 1 < stop && c[1] == '/'); };
    bool quoted = false;
    for (; p < stop && *p; ++p) {
        if (!quoted && comment(p)) return false;
        // Quote marks only switch the state and are not part of a token, so "ammo" in quotes still
        // opens a record, while a blank inside the quotes before the word makes a five-character
        // token that does not match.
        if (*p == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && separates(*p)) continue;
        const char* t = p;
        while (p < stop && *p && *p != '"' && (quoted || (!separates(*p) && !comment(p)))) ++p;
        // Setting bit 0x20 turns capital letters into small ones, so AMMO matches. The length test
        // keeps out longer words such as ammo1.
        return p - t == 4 && (t[0] | 0x20) == 'a' && (t[1] | 0x20) == 'm' && (t[2] | 0x20) == 'm' &&
               (t[3] | 0x20) == 'o';
    }
    return false;
}

// The records the reader will open in the plain text: lines cut as the
// reader cuts them (a carriage return before the line end dropped).
int32_t countRecords(const char* p, const char* end) {
    int32_t n = 0;
    while (p < end) {
        // The last line may lack a line feed; it then runs to the end of the text.
        const char* feed = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* lineEnd = feed ? feed : end;
        if (lineEnd > p && lineEnd[-1] == '\r') --lineEnd;
        // This has to agree with what the reader makes of the same line. A record missed here has
        // no slot, and newDef would turn away the last one of the file.
        if (opensRecord(p, lineEnd)) ++n;
        p = feed ? feed + 1 : end;
    }
    return n;
}

// Enables the item types the tracers refer to, once reading is over and the indices are settled.
// Index 0 means no tracer.
void finish() {
    for (int32_t i = 0; i < ammo_Count; ++i) {
        if (ammo_Defs[i].frndlyTrcrID != 0) dcb_EnableItemType(ammo_Defs[i].frndlyTrcrID);
        if (ammo_Defs[i].foeTrcrID != 0) dcb_EnableItemType(ammo_Defs[i].foeTrcrID);
    }
}

}  // namespace

// The loop starts at 1 because the first record's rows are the static defaults, not heap memory.
// Pointers obtained from ammo_GetDef are invalid afterwards. A second call finds null and 0 and
// does no harm.
void ammo_FreeDefs() {
    if (ammo_Defs != nullptr)
        for (int32_t i = 1; i < ammo_Count; ++i) delete[] ammo_Defs[i].effects;
    delete[] ammo_Defs;
    ammo_Defs = nullptr;
    ammo_Count = 0;
    // Otherwise the last mission's default rows would still answer in ammo_GetImpactRow.
    std::memset(ammo_DefaultRows, 0, sizeof ammo_DefaultRows);
}

namespace {
// The count and the reading over one text in memory, reports naming the file.
void loadText(const char* fileName, char* data, uint32_t size, uint32_t key) {
    // The old table goes first, because allocate overwrites ammo_Defs without freeing it.
    ammo_FreeDefs();
    startParse(fileName);
    // Unscrambled once here, so the count and the reading see the same text.
    char* p = data;
    char* end = data + size;
    if (key != 0) {
        // Text no longer than the prefix counts as empty and yields no records. Otherwise the
        // bytes after it are changed in place, in the caller's own buffer.
        p = size > sizeof kDefScramblePrefix ? data + sizeof kDefScramblePrefix : end;
        data_Unscramble(p, static_cast<int32_t>(end - p), key);
    }
    g_parse.counted = countRecords(p, end);
    allocate();
    if (ammo_Count > 0) def_ReadKeywordBuffer(p, static_cast<uint32_t>(end - p), parseLine, 0);
    finish();
}
}  // namespace

void ammo_LoadDefs(const char* fileName, uint32_t key) {
    // The file read once, as the line reader reads it (a missing or short
    // one gives no records).
    const int32_t size = file_Exists(fileName) ? file_FileSizeEx(fileName) : -1;
    // One byte more than the file, all zeroed, so the text is followed by a zero.
    void* block = size >= 0 ? mem_GetMem(static_cast<uint32_t>(size) + 1, 16, 0) : nullptr;
    if (block != nullptr) std::memset(block, 0, static_cast<size_t>(size) + 1);
    if (block != nullptr && file_RawLoaderEx(fileName, block, size) == size) {
        loadText(fileName, static_cast<char*>(block), static_cast<uint32_t>(size), key);
    } else {
        // A failed load still drops the previous records, so the game sees an empty table and not
        // the last mission's.
        ammo_FreeDefs();
        startParse(fileName);
        finish();
    }
    // The block can go now: names were copied into the records, and nothing in them points into
    // the text.
    if (block != nullptr) mem_FreeMem(block);
}

// With a nonzero key the buffer is altered, so the same bytes cannot be loaded a second time.
void ammo_LoadDefsBuffer(char* data, uint32_t size, uint32_t key) { loadText("ammo.def", data, size, key); }

// An index out of range gives the first record. Null comes back only when no records are loaded,
// and callers have to allow for it.
const AMMODEFS* ammo_GetDef(int32_t index) {
    if (ammo_Count <= 0) return nullptr;
    return index >= 0 && index < ammo_Count ? &ammo_Defs[index] : &ammo_Defs[0];
}

// 0 means the first record as well as no match, so a caller cannot tell the two apart. Of records
// with the same name the earliest wins.
int32_t ammo_FindByName(const char* name) {
    if (name == nullptr) return 0;
    for (int32_t i = 0; i < ammo_Count; ++i)
        if (is(ammo_Defs[i].name, name)) return i;
    return 0;
}

const EffectRow* ammo_GetImpactRow(const AMMODEFS* def, int32_t material) {
    // Materials outside the table are treated as "obj".
    const uint32_t m = material < 0 || material >= kAmmoMaterials ? kAmmoMaterialObj : static_cast<uint32_t>(material);
    if (def != nullptr && def->effects != nullptr && def->effects != ammo_DefaultRows)
        for (int32_t i = 0; i < def->effectCount; ++i)
            if (def->effects[i].material == m) return &def->effects[i];
    // Reached when the record has no row of its own for the material; rows are replaced whole,
    // never merged. The scan covers unfilled rows too, whose material is 0, so material 0 finds an
    // empty row while another material without a row ends in null.
    for (const EffectRow& r : ammo_DefaultRows)
        if (r.material == m) return &r;
    return nullptr;
}

const SoundEntry* ammo_GetDirtImpactSound(int32_t index) {
    if (index < 0 || index >= ammo_Count) return nullptr;
    const AMMODEFS* a = &ammo_Defs[index];
    const EffectRow* last = nullptr;
    if (a->effects != ammo_DefaultRows)
        for (int32_t i = 0; i < a->effectCount; ++i)
            if (a->effects[i].material == kAmmoMaterialDirt) last = &a->effects[i];
    // The first record also comes this way, since its rows are the defaults. A record's own dirt
    // row without a sound gives null and does not fall back.
    if (last == nullptr) last = ammo_GetImpactRow(nullptr, static_cast<int32_t>(kAmmoMaterialDirt));
    return last != nullptr ? last->sound : nullptr;
}

// Sound and particle each need both a row entry and their flag. The light comes from the record
// itself, so it can appear even when the material has no row.
void ammo_PlayImpact(const AMMODEFS* def, int32_t material, const AmmoImpact* impact) {
    if (def == nullptr || impact == nullptr) return;
    const EffectRow* row = ammo_GetImpactRow(def, material);
    const FixVec pos{impact->x, impact->y, impact->z};
    if (row != nullptr && row->sound != nullptr && (impact->flags & kAmmoImpactSound) != 0)
        sound_PlayAtDelayed(row->sound, &pos, impact->source);
    if (row != nullptr && row->particle != 0 && (impact->flags & kAmmoImpactParticle) != 0)
        particle_SpawnEffectAt(impact->hit, nullptr, &pos, row->particle);
    if (def->lightImpactRadius != 0 && (impact->flags & kAmmoImpactParticle) != 0) {
        // Half the radius is added to z, so a radius of 4.0 puts the light 2.0 above the impact.
        // The sum is taken in 64 bits to avoid signed overflow.
        const FixVec at{pos.x, pos.y, static_cast<int32_t>(static_cast<int64_t>(pos.z) + def->lightImpactRadius / 2)};
        const LightHandle light = light_Create(&at, def->lightImpactRadius, def->lightImpactColour, 2,
                                               def->lightImpactDuration);
        if (light != 0) light_SetFlags(light, 0x100, 0);
    }
}

void ammo_PlayImpactEffect(int32_t ammo, int32_t material, const FixVec* point, DCB* object) {
    if (point == nullptr) return;
    const AmmoImpact impact{nullptr, object, point->x, point->y, point->z, kAmmoImpactSound | kAmmoImpactParticle,
                            object};
    // An ammo index out of range plays the first record's effects; with no records ammo_GetDef
    // gives null and ammo_PlayImpact returns at once.
    ammo_PlayImpact(ammo_GetDef(ammo), material, &impact);
}
