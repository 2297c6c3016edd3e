// Vehicles, weapons and combat: what the program shell uses of the item
// definitions, the character attributes and the definition tables.
#pragma once

#include <cstdint>

#include "combat/hull.h"
#include "world/world.h"

struct SoundEntry;
struct TextTable;

// A control type's player-command handler: nonzero when it took the
// command. Its per-frame input hook takes no arguments.
using PlayerCommandHandler = int32_t (*)(int32_t command, int32_t arg1, int32_t arg2, int32_t arg3,
                                         uint32_t reverse);
using PlayerInputHook = void (*)();
// A pilot code's third handler: the eye pose of whoever sits at the controls.
using PilotEyePoseFn = void (*)(DCB* object, FixPose* pose);

// An "addeweap" slot: a weapon the world attaches to every object of the
// definition at load, by the definition's index and an attach point.
constexpr int32_t kItemDefWeaponSlots = 4;
constexpr int32_t kItemDefAttachNameSize = 16;
struct ItemDefWeaponSlot {
    int32_t defIndex;
    char attachName[kItemDefAttachNameSize];  // empty: the slot is unused
    int32_t attachPoint;  // cached 1-based attach point, 0 none
    int32_t itemId;       // the weapon's item id ("addeweap" value - 100000)
};

constexpr int32_t kItemDefDeathFx = 5;
constexpr int32_t kItemDefSoundLoops = 7;
struct ItemDefDeathFx {
    uint8_t inUse;
    char effect[32];
    char point[kItemDefAttachNameSize];
    float fraction;  // 0..1 of the destruction sequence
};

// An item definition: what start-up binds, the world reads and the player
// commands reach, then the rest items.def gives. Definitions never move:
// objects keep pointers to them.
struct ItemDef {
    char ai_function[8];      // object class code; empty: "Null"
    char render_function[4];  // four-character tag
    char move_function[8];    // control code; empty: "Null"
    char input_function[8];   // pilot code; empty: "Null"
    // Bound by the class, the tag and the control code.
    ObjMessageFn message;
    ObjSpawnFn spawn;
    ObjTargetFn target;
    ObjNetStateFn netState;
    TagDrawFn draw;
    TagPreDrawFn preDraw;
    CtrlUpdateFn update;
    CtrlTickFn tick;
    // Control-type slots, bound by name at definition load; none when the
    // type has none.
    PlayerCommandHandler commandHandler;
    PlayerInputHook inputHook;
    uint32_t attributes;  // ITEMDEF_*
    uint32_t itemId;
    int32_t kind;  // ITEMDEF_KIND_*
    char graphic[32];
    ModelRecord* model;
    ModelRecord* huskModel;
    ModelRecord* model3;
    int32_t scale;  // 16.16; 0 unscaled
    int16_t hitPoints;
    int16_t armour;  // -1 immune
    int16_t secondMax;  // the second gauge's maximum
    int32_t heatSig;
    int32_t radarSig;
    int32_t destroyTiming;
    uint32_t kindWord;  // low byte: "num_doors" of door objects
    int32_t firstDoor;
    uint32_t openRate;  // a step fraction
    BinAngle maxAngle;
    ItemDefWeaponSlot weapons[kItemDefWeaponSlots];
    int32_t targetPoint;  // cached 1-based attach points, 0 none
    int32_t lookPoint;
    char shadowName[32];  // empty: no shadow texture
    void* shadowTexture;  // loaded once by name
    // Effects of the destruction sequence ("deathfx"), each started once
    // the progress passes its fraction; the effect on the "pfx0" points of
    // a standing object ("ups_pfx", empty none); the "soundloop" sounds'
    // bank entries (null unset).
    ItemDefDeathFx deathFx[kItemDefDeathFx];
    char upsPfx[32];
    const SoundEntry* soundLoops[kItemDefSoundLoops];
    // The class's emitter sound, resolved at load (null: none).
    const SoundEntry* emitterSound;
    // "husk_sub_parts": pieces a destroyed object breaks into (0 none).
    int32_t huskSubParts;
    // The pickup and drop sounds, resolved at load (null: none).
    const SoundEntry* pickupSound;
    const SoundEntry* dropSound;
    char animMapName[32];  // the animation map; empty: none
    // The husk, final husk, shadow and husk shadow model names (empty:
    // none), and the two shadow models loaded by them.
    char huskName[32];
    char huskFinalName[32];
    char shadowModelName[32];
    char huskShadowName[32];
    ModelRecord* shadowModel;
    ModelRecord* huskShadowModel;
    int32_t lifetime;  // effects with a model: the steps an object of it lives

    // What items.def gives beyond the world's share. Texts are cut to fit
    // their fields; numbers saturate into the narrow ones.
    char name[32];  // at most 30 characters, or the translated name
    char sid[16];   // at most 8 characters
    char virtualDisplay[16];
    char diskFunction[8];
    uint8_t parent;  // "attrib: Parent"
    uint8_t unitType;
    uint8_t huskSubPartTypes[16];
    float shadowValues[4];
    int32_t runWord;  // cleared with the models at mission end
    int16_t armour2;  // the second "armor" value (armour is the first)
    int16_t score;
    int16_t reverb;
    int16_t music;
    float huskSwapAt;     // a fraction of hit points, or frames after husk_swap_at_sec
    float huskSwapAtSec;  // frames; 0 read becomes 1.0
    int32_t destroyTiming2, destroyTiming3;  // destroyTiming is the first
    int32_t powerupWord;  // -1: a weapon's power-up made at mission load
    char soundLoopNames[kItemDefSoundLoops][24];
    int32_t debrisKind;  // "foliagedebris": 1..8, its stock effect resolved at mission load; 0 none
    int32_t debrisEffect;
    char particleFx[32];
    char particleFxPoint[16];
    char particleDeath[32], particleFire[32], particleOther[32], particleFinale[32], particleSpawn[32];
    char textId[32];
    // Vehicle AI weapons and ammunition, and their launch points.
    char primaryWeapon[32], ammoCloseAttack[32], ammoMarker3[32], ammoEasyRocket[32], ammoAdvancedRocket[32];
    char launchCloseAttack[16], launchRocket[16], launchMarker3[16];
    // The named sounds in kItemSound* order, and their bank entries (none
    // unset), resolved at mission load.
    char soundNames[16][24];
    const SoundEntry* sounds[16];
    // The kind's own values (kept apart, never overlaid): vehicle rotor and
    // auxiliary parts; door directions and types (bit i for word i, 1..30);
    // a person's phrase set, death time (frames) and clip size; a power-up's
    // definition name and times (frames).
    uint8_t partBytes[8];
    uint32_t doorDir;
    uint32_t doorType;
    int32_t phraseSet;
    int32_t deathTime;
    int32_t clipSize;
    char powerupDef[32];
    int32_t powerupBaseTime;
    int32_t powerupAddTime;
    // The pilot code's handlers (item_BindPilotHandlers).
    PilotEyePoseFn eyePose;
};
// The named sounds of a definition, by index.
constexpr int32_t kItemSoundInterrupt = 0;
constexpr int32_t kItemSoundInterrupt2 = 1;
constexpr int32_t kItemSoundDeath = 2;
constexpr int32_t kItemSoundFirstStep = 3;  // SSFallDead .. SSAudio6 follow
constexpr int32_t kItemSounds = 16;
// Attribute bits.
constexpr uint32_t ITEMDEF_AIDATA = 0x4;
constexpr uint32_t ITEMDEF_MOVECB = 0x10;   // touches run the flag rules
constexpr uint32_t ITEMDEF_POWERUP = 0x20;
constexpr uint32_t ITEMDEF_4TEAM = 0x4000;
constexpr uint32_t ITEMDEF_EWEAP = 0x8000;
constexpr uint32_t ITEMDEF_NO_EMOTES = ITEMDEF_EWEAP;  // riders may not open the emote menu
constexpr uint32_t ITEMDEF_PLAYER_CONTROL = 0x10000;  // a seat: accepts a driver
constexpr uint32_t ITEMDEF_DOOR = 0x20000;
constexpr uint32_t ITEMDEF_NO_TARGET = 0x40000;
constexpr uint32_t ITEMDEF_LANDABLE = 0x80000;  // supports what lands on it
constexpr uint32_t ITEMDEF_NO_SHADOW = 0x400000;  // "NoShadow": throws no shadow on the terrain
constexpr uint32_t ITEMDEF_EASY = 0x1000000;
constexpr uint32_t ITEMDEF_SPAWN_POINT = 0x10000000;
constexpr uint32_t ITEMDEF_TAKEABLE = 0x20000000;
constexpr uint32_t ITEMDEF_NOHUD = 0x40000000;  // carried without the HUD's seat display
// Kinds.
constexpr int32_t ITEMDEF_KIND_VEHICLE = 1;
constexpr int32_t ITEMDEF_KIND_STRUCTURE = 2;
constexpr int32_t ITEMDEF_KIND_PERSON = 3;
constexpr int32_t ITEMDEF_KIND_BUILDING = 5;
constexpr int32_t ITEMDEF_KIND_OBJECT = 6;
constexpr int32_t ITEMDEF_KIND_EFFECT = 8;

// The index of the definition with the item id, 0 when none has it.
int32_t item_IndexOfId(uint32_t itemId);
// The next run-time object id (also the next door record); -1 once all
// 38,400 are taken.
constexpr int32_t kItemObjectIds = 38400;
int32_t item_NewObjectId();
// Mission lifetime: the run-time object ids handed out (the world reset sets
// it to 0).
extern int32_t item_ObjectIdsUsed;

// A human player's soldier picks up a power-up it touched.
void powerup_Pickup(DCB* person, DCB* powerup);
// The control update and set-up handler of the weapons' power-up items.
void powerup_Think(DCB* object);
void powerup_InitObject(DCB* object);
// Ammunition by index (0 none): the index of a name, 0 when unknown; its
// impact effect and sound for a surface material at a point, for an object.
int32_t ammo_FindByName(const char* name);
void ammo_PlayImpactEffect(int32_t ammo, int32_t material, const FixVec* point, DCB* object);
// A kill zone of the ammunition at the point (yaw, pitch, roll 0) for the
// owner with the tag, dropped while 30 are queued or for an ammunition
// outside the table.
void round_AddImpact(int32_t ammo, const FixVec* point, DCB* owner, int32_t tag);
// The same kill zone at every attach point of the model whose name is name
// (ignoring case), carried to the world by the object's matrix (built from
// its pose and scale unless the object keeps a ready one); no owner.
void round_AddImpactsAtPoints(int32_t ammo, DCB* object, const ModelRecord* model, const char* name, int32_t tag);

// The value of an attribute code of a character (charattr.h), 0 when
// undefined; code 10 is the item id of the character's soldier.
constexpr int32_t kCharAttrSoldierItem = 10;
float charattr_GetValue(int32_t slot, int32_t code);
// Mission start: the FARP's stores and the helicopters' items made ready,
// the helicopter controls read and the FARP types set up.
void farp_SetupItems();
// Nonzero while the FARP's re-arming screen is open.
int32_t farp_IsScreenOpen();

// The shared record of the last hit, which class handlers read when told of
// it: the round's pose, velocity and spin, the damage, the part, the round,
// its owner, the object hit and the shot's tag. A scripted kill clears the
// owner and the tag.
struct Round;
struct HitInfo {
    FixVec pos;
    BinAngle yaw, pitch, roll;
    FixVec velocity;
    uint32_t spin[3];
    int32_t damage;
    int32_t part;
    Round* round;
    DCB* owner;
    DCB* object;
    uint16_t tag;
};
HitInfo* round_GetHitInfo();
// The person leaves the mounted weapon or vehicle it uses: both links
// cleared; nonzero on success.
int32_t ewep_Dismount(DCB* person, DCB* gun);
// The person mans the mounted weapon at a seat (from the network 1): the
// person's vehicle is the gun and the gun's carrier the person; nonzero on
// success.
int32_t ewep_Mount(DCB* person, DCB* gun, int32_t seat, int32_t fromNetwork);
// The person takes the gun's weapon as the one it fires.
void ewep_GiveWeapon(DCB* person, DCB* gun);
// The gun's reload words cleared: it is ready to fire.
void ewep_ClearReload(DCB* gun);
// The weapon an emplacement definition names, "" for none.
const char* itemdef_GetWeaponName(const ItemDef* definition);
// The index of the weapon type of that name, -1 for none; the kind word a
// weapon of the type gives the object that mounts or carries it.
struct WeaponType;
int32_t wpn_FindTypeIndex(const char* name);
int16_t wpn_GetKindWord(const WeaponType* type);

// Process lifetime: the definitions read from items.def, in file order.
// The first kItemDefMax live in itemdef_Table; further ones in blocks of
// kItemDefGrowth that never move, so a definition's address holds for the
// process (item_GetDef reaches any index).
constexpr int32_t kItemDefMax = 1000;
constexpr int32_t kItemDefGrowth = 50;
constexpr int32_t kItemDefBlocks = 180;  // at most 1000 + 179 x 50 = 9950 definitions
constexpr int32_t kItemDefLimit = kItemDefMax + (kItemDefBlocks - 1) * kItemDefGrowth;
extern ItemDef itemdef_Table[kItemDefMax];
extern int32_t itemdef_Count;
extern int32_t itemdef_Capacity;
// The definition of index, none outside 0..count-1; the index of a
// definition of the table, -1 for any other pointer.
ItemDef* item_GetDef(int32_t index);
int32_t item_IndexOfDef(const ItemDef* definition);
// A new zeroed definition at the end of the table, which grows by a block
// of 50 (logged) whenever the new one fills it; none once kItemDefLimit are
// made.
ItemDef* item_NewDef();
// The index of the first definition named so, ignoring case; -1 when none.
int32_t item_IndexOfName(const char* name);
// Frees the grown blocks and empties the table (process reset).
void item_ResetTable();

// 0 when charattr.def cannot be loaded (logged).
int32_t charattr_Load();
void powerup_FreeDefs();
void ammo_FreeDefs();
// Start-up: items.def (with the loose "*.nsi" files first when resources
// come from folders), the translated names, and the hit-point table
// hparmdta.csv over them. 1 (a missing items.def leaves the table empty).
int32_t item_LoadDefs(const char* fileName, uint32_t key);
void item_LoadNames(const TextTable* table);
void item_LoadHitPointTable(const char* fileName, uint32_t key);
// Binds the pilot code's three handlers: the pilot table's row, else the
// object table's, else the pilot row's ("Null" finds "null").
void item_BindPilotHandlers(const char* name, ItemDef* definition);

// The local player: its world object (none outside a mission), whether its
// current weapon is scoped with the zoom view on, and the binoculars view
// flag that its command 35 flips.
extern DCB* player_LocalObject;
extern int32_t& player_BinocularsView;  // the record's binocularView
// Nonzero while the local player's object is being revived (a medic is at
// work); the player's per-frame update keeps it.
extern int32_t player_ReviveWord;
int32_t player_IsScoped();
// What the program shell calls of the local player (player.h): the mouse
// handler a mission installs, and the drop request of the current weapon.
void player_OnMouse(uint32_t event, uint32_t data);
void player_DropCurrentWeapon(DCB* object);
// The first-person weapon model, and the sight overlays of a sighted view.
void player_DrawViewWeapon();
void player_DrawWeaponOverlays();

// The mission load's weapon steps: a restart (reload 1) starts the weapon
// types' animation objects again; a full load reads ammo.def, resets the
// weapon types and reads weapon.def; both log the weapon table's check word.
void wpn_LoadMission(int32_t reload, uint32_t key);
// A mission's weapons and definitions: the per-mission words of every item
// definition cleared at its end; the local player's displayed counter that
// follows its target by at most 10 a step; every person's weapon slots
// stepped while not paused.
void item_ClearModels();
// The local player's ten shared clip stores set to 0.
void player_ClearSharedClips();
void player_StepDisplayCounter();
void wpn_StepAllPeople();
// Re-entering a mission keeps the player's weapons: the flag set, and the
// slot block copied for the next entry (player_KeepWeaponBlock, player.h).
extern int32_t player_KeepWeapons;
// The local player's view flag, read by the player command code.
extern int32_t player_ViewFlag;

// The class, control and drawing handlers of the vehicle, helicopter,
// missile, flare, mounted-weapon and explosive rows.
void heli_ClassMessage(DCB* object, int32_t code, int32_t argument);
void heli_Spawn(DCB* object);
const void* heli_TargetQuery(DCB* object, int32_t argument, FixPose* pose, DCB** target);
int32_t heli_NetState(ObjNetIO* io);
void heli_UpdateTick(DCB* object);
void heli_Draw(ModelRecord* model, int32_t word, DCB* object, int32_t level);
void heli_PreDraw(DCB* object);
FixMatrix* heli_PartMatrices(ModelRecord* model, DCB* object);
void heli_AiDraw(ModelRecord* model, int32_t word, DCB* object, int32_t level);
void heli_AiPreDraw(DCB* object);
void chel_Draw(ModelRecord* model, int32_t word, DCB* object, int32_t level);
void chel_PreDraw(DCB* object);
void cveh_Draw(ModelRecord* model, int32_t word, DCB* object, int32_t level);
void cveh_PreDraw(DCB* object);
void cpln_Draw(ModelRecord* model, int32_t word, DCB* object, int32_t level);
void cpln_PreDraw(DCB* object);
const void* aiveh_TargetQuery(DCB* object, int32_t argument, FixPose* pose, DCB** target);
void aiveh_Update(DCB* object);
void aiheli_Update(DCB* object);
void aiboat_Update(DCB* object);
void aiboat_UpdateB(DCB* object);
void aiboat_UpdateJ(DCB* object);
void aiplane_Update(DCB* object);
void missile_NeverThink(DCB* object, int32_t code, int32_t argument);
void missile_ClearState(DCB* object);
void missile_StingerSpawn(DCB* object);
void missile_ArtySpawn(DCB* object);
int32_t missile_NetState(ObjNetIO* io);
void missile_RocketUpdate(DCB* object);
void missile_StingerUpdate(DCB* object);
void missile_HellfireUpdate(DCB* object);
void missile_ArtyUpdate(DCB* object);
void flare_AirSpawn(DCB* object);
void flare_GroundSpawn(DCB* object);
void flare_Update(DCB* object);
void ewep_ClassMessage(DCB* object, int32_t code, int32_t argument);
void ewep_Spawn(DCB* object);
void ewep_Update(DCB* object);
void ewep_Draw(ModelRecord* model, int32_t word, DCB* object, int32_t level);
void ewep_PreDraw(DCB* object);
void nade_Spawn(DCB* object);
void nade_Update(DCB* object);
void satchel_ClassMessage(DCB* object, int32_t code, int32_t argument);
void satchel_Spawn(DCB* object);
void satchel_Update(DCB* object);
void claymore_ClassMessage(DCB* object, int32_t code, int32_t argument);
void claymore_Spawn(DCB* object);
void claymore_Update(DCB* object);
void landmine_ClassMessage(DCB* object, int32_t code, int32_t argument);
void landmine_Spawn(DCB* object);
int32_t landmine_NetState(ObjNetIO* io);
void landmine_Draw(ModelRecord* model, int32_t word, DCB* object, int32_t level);

// The simulation pass's per-step work of the burning objects' effects and
// of the rounds in flight.
void burn_StepEffects();
void round_StepAll();
// Places the person at the gun's "USEGUN" point; nothing for a missing or
// dead person or a missing or model-less gun.
void ewep_PlaceUserAtGun(DCB* person, DCB* gun);

// The camera pose of a person seated in a vehicle or at a gun.
void ewep_GetSeatCamera(FixPose* pose, DCB* person);

// What the sight lines and target scans ask of the combat code.
// A point moved into a pose's frame: its distance and horizontal distance
// (whole units as 16.16), and its yaw and pitch offsets (binary angles).
struct ObjPolar {
    int32_t horizontal;
    int32_t distance;
    BinAngle yaw;
    BinAngle pitch;
};
void obj_RelativePolar(ObjPolar* out, const FixMatrix* pose, const FixVec* point);
// The number of players in the game with an active object (the host's).
extern int32_t mp_PlayerCount;

// The handlers of the pilot binding rows: the helicopter pilot's commands
// and eye pose, and the shared eye pose of the other rows (the object's own
// pose). The player soldier's row takes player_HandleCommand and
// player_ApplyMovement (combat/player.h).
int32_t heli_PilotCommand(int32_t command, int32_t arg1, int32_t arg2, int32_t arg3, uint32_t reverse);
void heli_PilotInput();
void heli_PilotEyePose(DCB* object, FixPose* pose);
void item_ObjectEyePose(DCB* object, FixPose* pose);

// Every combat word back to its value at program start.
void combat_Reset();

// The mission load's calls of the combat code not built yet (and
// farp_SetupItems above): farppos.def and the FARP icons, the debris slots
// and timed sounds cleared, powerup.def (1 read) and the power-ups bound to
// it.
void farp_LoadLayout();
void farp_LoadIcons();
void burn_Reset();
int32_t powerup_LoadDefs();
void powerup_BindObjects();
