// Weapon types: the 60 records of weapon.def, read at every mission load,
// their nine state actions and the elevation table of scoped weapons.
#pragma once

#include <cstdint>

#include "runtime/math_fixed.h"
#include "runtime/tokenize.h"
#include "world/objclass_types.h"

struct ActionRecord;
struct AMMODEFS;
struct AnimObject;
struct GMaterial;
struct GTexture;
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

// One sight overlay layer: texture and material (none when the device made
// none), its rectangle in 1024 x 768 virtual screen units and whether it
// scales. The record holds a reference on each.
struct WeaponSight {
    GTexture* texture;
    GMaterial* material;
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

// The state of one weapon.def read: the open record, the action block and
// its record, the pending animation-file name, whether errors are reported;
// and the records states take when all 512 action records are named.
struct WeaponParse {
    WeaponType* open;
    bool inAction;
    ActionRecord* action;
    char animFile[256];
    bool reports;
    uint32_t key;  // the file's key, also the animation map's
    int32_t freeFrom;  // every record below is named
};

// Mission lifetime: the records (0 is "null") and the maximum carry per
// ammunition class, which only the file writes; the parser state.
extern WeaponType wpn_Types[kWeaponTypes];
extern int32_t wpn_MaxCarry[kAmmoClasses];
extern WeaponParse wpn_Parse;
// The records (bit i) still as wpn_InitTypes left them, which a block names
// without clearing them again.
extern uint64_t wpn_FreshTypes;
static_assert(kWeaponTypes <= 64, "a bit per weapon record");
extern ActionRecord* wpn_FallbackActions;  // kWeaponActions records
// The models' class tags bound to their draw handlers, by record: gfx1,
// the alternative, gfx3 and the hands.
constexpr int32_t kWeaponModels = 4;
struct WeaponModelParts {
    uint32_t tags[kWeaponModels][4];
    TagDrawFn draw[kWeaponModels][4];
    TagPreDrawFn preDraw[kWeaponModels][4];
};
extern WeaponModelParts wpn_ModelParts[kWeaponTypes];
// The ammunition records the explosives and damage code take by name,
// cached by wpn_ResolveTypes (none when the file has no such record).
enum WeaponKnownAmmo : int32_t {
    kAmmoSatchel,
    kAmmoSatchelBoom,
    kAmmoClaymore,
    kAmmoClaymoreShrapnel,
    kAmmoClaymoreKillZone,
    kAmmoKzOrganicBlast,
    kAmmoKzMItemBlast,
    kAmmoKzDebrisBlast,
    kAmmoKzM406HE,
    kAmmoKzBite,
    kWeaponKnownAmmos
};
extern const AMMODEFS* wpn_KnownAmmo[kWeaponKnownAmmos];
// Process lifetime: the first item id of the weapons' power-up items (raised
// past ids items.def already uses) and whether they are made, once a run.
constexpr int32_t kWeaponPowerupBase = 9900;
constexpr int32_t kWeaponPowerupLast = 9999;
struct WeaponPowerupWords {
    int32_t base;
    bool made;
};
extern WeaponPowerupWords wpn_Powerups;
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
// Completes a record at its "end": its pending animation map, default
// actions and their handlers and timings, its power-up item.
void wpn_FinishType(WeaponType* type);
// A report line of the open record (only while reports are on):
// "weapon.def: NAME in item KEYWORD with param VALUE: MESSAGE", each part
// only when given.
void wpn_ReportOpen(const char* keyword, const char* param, const char* message);
// The keywords of models, icons, sights and texts; false for another
// keyword.
bool wpn_ParseAssetLine(WeaponType* type, const TokenList* tokens);
// The pending animation map loaded as the record's animation object.
void wpn_LoadPendingAnim(WeaponType* type);
// The references a record holds (sight textures and materials) released,
// before it is cleared.
void wpn_ReleaseAssets(WeaponType* type);
// An "auto" timing for an animation of frames at the rate a second, in
// game steps (62.5 a second): round(frames x 62.5 / rate) + 1; 0 at rate 0.
int32_t wpn_AutoTiming(int32_t frames, float rate);

// The records by name: chains of record index + 1 (0 ends a chain) by the
// hash of the name ignoring case, and each record's bucket + 1 (0 not
// filed). A hit is checked against the record's name, so a record cleared
// behind the index is not found; one named behind it is found only once
// filed again.
constexpr int32_t kWeaponNameBuckets = 64;
struct WeaponNameIndex {
    int8_t head[kWeaponNameBuckets];
    int8_t next[kWeaponTypes];
    int8_t bucket[kWeaponTypes];
};
extern WeaponNameIndex wpn_TypeNames;
// Files the record under the name it holds now (none when empty): whoever
// writes a record's name calls it.
void wpn_IndexTypeName(int32_t index);

// Case-insensitive, skipping unused records (the index itself,
// wpn_FindTypeIndex, is in combat.h, the lowest record of the name): the
// record or none. The index of a record start inside the table, else -1.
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

// After the mission's models and sounds: the local player's shared clips
// emptied; per record the loadout text (the name when empty), the launch and
// scope points in gfx3, the actions' points in gfx3 and gfx1, the sound
// entries; then the well-known ammunition records.
void wpn_ResolveTypes();
// Animation 1 on every record's animation object (mission start).
void wpn_ResetAnimObjects();

// The weapons one character carries, by name: a present byte, then a name
// that need not end within its 32 bytes (peers send it).
struct WeaponNameEntry {
    uint8_t present;
    char name[kWeaponNameSize];
};
struct WeaponNameList {
    WeaponNameEntry entries[kWeaponTypes];
};
// Clears the list and writes the names of the used records 1..59 in table
// order; how many.
int32_t wpn_ListNames(WeaponNameList* list);
// The valid record (1..59) an entry names, read within its 32 bytes; -1 for
// an entry not present, unknown or naming "null".
int32_t wpn_FindListedType(const WeaponNameEntry* entry);

// The record's power-up item "NAME-pwrup" (id 9900 + index, raised past ids
// in use), made once a run; later missions give the type that item's id
// again with the mission's models.
void wpn_CreatePowerupItem(WeaponType* type);

// The CRC-32 of the record's check form (check.h); 0 for an invalid index.
uint32_t wpn_TypeCrc(int32_t index);
// What the host's weapon check expects when it names no weapon.
uint32_t wpn_DefaultCrc();
