// Weapon types: the 60 records of weapon.def, read at every mission load,
// their nine state actions and the elevation table of scoped weapons.
#pragma once

#include <cstdint>

#include "runtime/math_fixed.h"
#include "runtime/tokenize.h"

struct ActionRecord;
struct AnimObject;
struct ModelRecord;
struct SoundEntry;

constexpr int32_t kWeaponTypes = 60;
constexpr int32_t kWeaponActions = 9;  // idle, emptyidle, fire, recoil, reload, empty, switchto, switchfrom, switchrank
constexpr int32_t kWeaponSights = 4;
constexpr int32_t kWeaponElevations = 40;
constexpr int32_t kAmmoClasses = 30;
constexpr int32_t kWeaponNameSize = 32;

constexpr uint32_t kWeaponScoped = 0x1;
constexpr uint32_t kWeaponSighted = 0x2;
constexpr uint32_t kWeaponUnderwater = 0x4;
constexpr uint32_t kWeaponAutoLob = 0x8;
constexpr uint32_t kWeaponNoClipsNoDraw = 0x10;
constexpr uint32_t kWeaponBurst = 0x20;
constexpr uint32_t kWeaponNotDropable = 0x40;
constexpr uint32_t kWeaponEmplaced = 0x80;
constexpr uint32_t kWeaponAuto = 0x100;
constexpr uint32_t kWeaponNoRangeCheck = 0x200;
constexpr uint32_t kWeaponPrimary = 0x400;
constexpr uint32_t kWeaponSecondary = 0x800;

// One sight overlay layer: texture and material (0 none), its rectangle in
// 1024 x 768 virtual screen units and whether it scales.
struct WeaponSight {
    int32_t texture;
    int32_t material;
    int32_t x0, y0, x1, y1;
    int32_t scale;
};

struct WeaponType {
    int32_t category;  // 0..9
    int32_t rank;      // 0..17
    int32_t statid;
    int32_t clipsize;     // -1: no clip
    int32_t startrounds;  // -1: none given
    int32_t classrounds[4];  // cqb, medic, zodira, gunner; 0: startrounds
    int32_t round_type;      // ammunition index, -1 none
    uint32_t flags;          // kWeapon*
    uint32_t charfilter;     // cqb 1, medic 2, zodira 4, gunner 8
    int32_t scope_max_zero;
    int32_t scope_max_mag;
    int32_t special_hold;
    int32_t run_anim;
    int32_t error_up;  // 16.16
    int32_t error_hip;
    int32_t powerupItemId;
    int32_t ammoclass;  // 1..29, 0 none
    int32_t clipslot;   // 0 own clip, 1..9 shared store, 10 and above none
    int32_t unitsPerRound;
    int32_t pos[6];  // x, y, z, then three BinAngles
    int32_t poseCopy[6];
    int32_t tpos[6];
    int32_t targetpitchmax, targetpitchmin, targetyawmax, targetyawmin;
    float renderfov;
    ModelRecord* gfx1;
    ModelRecord* gfx1Alt;
    ModelRecord* gfx3;
    ModelRecord* gfxhands;
    AnimObject* animObject;
    int32_t crosshair, hudicon;
    WeaponSight sights[kWeaponSights];
    int32_t sightsCount;
    int32_t hudclipgfx[3];  // icon, a, b
    int32_t hudrndgfx[5];   // icon, a..d
    const SoundEntry* soundFireLoop;
    const SoundEntry* soundTrailOff;
    const SoundEntry* soundHead;
    ActionRecord* actions[kWeaponActions];
    uint8_t launchPoint;  // attach point index + 1 in gfx3, 0 none
    uint8_t scopePoint;
    uint8_t hudrndgfxByte;
    char name[kWeaponNameSize];  // empty: a free record
    char launchuserpoint[16];
    char soundfireloop[24];
    char soundtrailoff[24];
    char soundhead[24];
    char loadout_menu_icon[33];
    const char* loadout_menu_textid;
    const char* attachtextid;
    int32_t weapon_class;  // 1 primary, 2 secondary, 3 grenade, 0 accessory
    int32_t loadout_selectable, loadout_subclasses;
    BinAngle elevation[kWeaponElevations];
};

// The weapons one character carries: 60 entries, each used while its
// present byte is nonzero; a name from a peer need not be terminated.
struct WeaponNameEntry {
    uint8_t present;
    char name[kWeaponNameSize];
};
struct WeaponNameList {
    WeaponNameEntry entries[kWeaponTypes];
};

// The state of one weapon.def read: the open record, the action block and
// its record, the pending animation-file name, whether errors are reported;
// and the records states take when all 512 action records are named.
struct WeaponParse {
    WeaponType* open;
    bool inAction;
    ActionRecord* action;
    char animFile[256];
    bool reports;
};

// Mission lifetime: the records (0 is "null") and the maximum carry per
// ammunition class, which only the file writes; the parser state.
extern WeaponType wpn_Types[kWeaponTypes];
extern int32_t wpn_MaxCarry[kAmmoClasses];
extern WeaponParse wpn_Parse;
extern ActionRecord* wpn_FallbackActions;  // kWeaponActions records
// Every weapon word back to its value at program start.
void wpn_Reset();

// Every record to its defaults, record 0 named "null" and finished; the
// parser state cleared.
void wpn_InitTypes();
// Reads weapon.def with the key (0: plain) with reports on; the reader's
// result.
int32_t wpn_LoadDefs(const char* fileName, uint32_t key);
// The same over a text in memory (size bytes and one more, changed in place).
int32_t wpn_LoadDefsBuffer(char* data, uint32_t size, uint32_t key);
// The line callback; nonzero stops the file.
int32_t wpn_ParseLine(TokenList* tokens, int32_t line);
// Completes a record at its "end": default actions and their handlers and
// timings.
void wpn_FinishType(WeaponType* type);
// An "auto" timing for an animation of frames at the rate a second, in
// game steps (62.5 a second): round(frames x 62.5 / rate) + 1; 0 at rate 0.
int32_t wpn_AutoTiming(int32_t frames, float rate);

// Case-insensitive, skipping unused records (the index itself,
// wpn_FindTypeIndex, is in combat.h): the record or
// none. The index of a record start inside the table, else -1.
WeaponType* wpn_FindType(const char* name);
int32_t wpn_TypeIndexOf(const WeaponType* type);
// round_type and flags, 0 outside 0..59.
int32_t wpn_GetRoundType(int32_t index);
uint32_t wpn_GetFlags(int32_t index);
// The class value of a name (any case), 0 when unknown.
int32_t wpn_FindAmmoClass(const char* name);

// The elevation for a distance (16.16) from the flight of the type's
// ammunition; the accumulated drop (16.16) written when asked. 0 for a type
// without ammunition or speed.
BinAngle wpn_ElevationForRange(const WeaponType* type, int32_t distance, int32_t* drop);
// Fills the tables of scoped records (25 units apart), zeroes the others.
void wpn_BuildScopeTables();
