// The local player: the soldier the person at this machine controls. Its
// state record (cleared at every mission start, saved whole with a game),
// the words kept beside it (the weapon model's matrix, sway and view
// transitions), and the operations around it: set-up, weapon selection, the
// first-person weapon, scope and sight queries and overlays, hit flashes,
// dropping and picking up weapons, restocking, team goals and the mouse
// handler. Main thread only.
#pragma once

#include <cstdint>

#include "combat/combat.h"
#include "combat/weapon.h"
#include "combat/weapon_types.h"
#include "combat/wpnslots.h"
#include "runtime/math_fixed.h"
#include "runtime/math_render.h"
#include "world/dcb.h"
#include "world/world.h"

struct SoundEntry;

constexpr int32_t kPlayerStartSlot = 54;  // category 3, rank 0
constexpr int32_t kPlayerGoals = 129;
constexpr int32_t kPlayerHeliLoadout = 8;
constexpr int32_t kPlayerNameSize = 16;

// One smooth move of the first-person weapon model: the target pose (x, y,
// z and three angles), the per-step delta, where it is now, and its steps.
struct ViewTransition {
    int32_t target[6];
    float delta[3];
    float current[3];
    int32_t steps;
    int32_t stepsDone;
    int32_t active;
};

// Mission lifetime, the local player's state record, in the order of use.
// Slots are slot numbers (category x 18 + rank, -1 none); objects DcbRefs.
struct LocalPlayer {
    DcbRef object;            // the player's world object, none when not found
    int32_t switchFromSlot;   // preferred over the current slot when dropping
    WeaponSet* weapons;       // the host's client block, else player_WeaponSet
    int32_t weaponWord3;
    int32_t startRounds[kAmmoClasses];
    int32_t clipStates[kClipStores];
    WeaponNameList loadout;   // from the player profile's loadout
    uint32_t deathFrame;      // game frame of the last death
    int32_t selectedSlot;     // 54 at start
    int32_t zoomView;         // looking through a scoped or sighted weapon
    int32_t deathCamera;
    int32_t mapScale[2];      // 16.16, 16384..235929 with the map's zoom keys
    DcbRef objectWords[2];
    int32_t shake;            // 0..255, decays in the per-frame update
    int32_t flashRed, flashWhite, flashBlue;  // 0..255
    const SoundEntry* lockOnSound;            // "LPLOCKONME"
    int32_t binocularView;
    int32_t binocularYaw, binocularPitch;
    int32_t nightMode;        // 0 off, 1 and 2
    int32_t goalCount;
    DcbRef goalTarget;
    DcbRef goals[kPlayerGoals];
    DcbRef objectWord3;
    int32_t dotSize;          // sight dot size setting 0..2
    int32_t heliControlOption;
    DcbRef heliLoadout[2][kPlayerHeliLoadout];
    int32_t specialAction;    // allows the weapon's special action
    uint32_t fireButtonFrame; // frame the fire button went down, 0 none
};

// Mission lifetime, the words beside the record: the scoped-weapon slot
// (-1 none), the pending weapon switch (slot and flag), the pending zoom-in,
// whether walking lowered the raised scope, the throw value the second fire
// passes, the zoom and weapon transitions, the weapon sway input, base
// offset and transition output, the muzzle-flash counter (0..2), and the
// weapon matrix with its render matrix.
struct LocalPlayerView {
    int32_t scopedSlot;
    int32_t pendingSlot;
    int32_t switchPending;
    int32_t zoomPending;
    int32_t scopeLowered;  // walking lowered the raised scope
    uint8_t throwValue;
    ViewTransition zoomTransition;
    ViewTransition weaponTransition;
    int32_t sway[3];
    int32_t baseOffset[3];
    int32_t transitionOutput[3];
    int32_t muzzleCounter;
    FixMatrix weaponMatrix;
    RenderMatrix renderMatrix;
};

extern LocalPlayer player_State;
extern LocalPlayerView player_Beside;
// Across a re-entry that keeps the weapons (player_KeepWeapons): the current
// slot of the kept block, -1 none.
extern int32_t player_KeptSlot;
// Both back to their values at program start.
void player_Reset();
// Slot n of the player's block; none without a block or outside 0..179.
WeaponSlot* player_BlockSlot(int32_t slot);
// The object's current slot when it holds a weapon type, none otherwise.
WeaponSlot* player_ArmedSlot(const DCB* object);

// Mission start: 1, or 0 when the player's object is not among the people.
int32_t player_initPlayer();
// On the host: the models of every used client's character.
void player_LoadClientCharacterModels();

// Weapon selection: slot n current (-1 the first filled slot; else n's
// category, then all), 1 or 0 when no slot holds a weapon; the category
// keys' select-or-cycle. A slot made current with its zoom and optics state
// is the world's player_SetCurrentWeapon (world.h).
int32_t player_SelectWeaponSlot(int32_t n);
void player_SelectWeaponCategory(int32_t slot);

// The first-person weapon: its matrix rebuilt (nothing without a current
// weapon) and read, drawn at scale 1.0 or a given one, and the current
// weapon's sight overlays; a sight layer's rectangle in the 1024 x 768
// screen {x0, y0, x1, y1}, a scaled one 50, 75 or 100 percent of its own by
// the dot size 0, 1 or 2.
void player_UpdateWeaponMatrix();
const FixMatrix* player_GetWeaponMatrix();
void player_SightRect(const WeaponSight* sight, int32_t dotSize, int32_t* out);
void player_DrawViewWeapon();
void player_DrawViewWeaponScaled(float scale);
void player_DrawWeaponOverlays();

// Queries of the current weapon (player_IsScoped, the Scoped flag with the
// zoom view on, is in combat.h): the zoom view flag of a Sighted weapon; its
// slot in the reload state.
int32_t player_IsSighted();
int32_t player_IsReloading();
// The current slot's range elevation (binary angle), 0 without one.
BinAngle player_RangeElevation();

// Hit feedback: the red flash up 120 and the shake up 10 (each at most
// 255), and the HUD's hit indicator toward the source (full strength when
// the object is the player).
void player_HitFlash(DCB* object, DCB* source);

// The zoom view and the weapon model's moves; the binocular view's offsets
// 8 x the sine and cosine of a random angle.
void player_ToggleZoom();
void player_BeginViewTransition(ViewTransition* transition, int32_t steps, const int32_t* from, const int32_t* to);
void player_StepViewTransition(ViewTransition* transition);
void player_MoveWeaponModel(int32_t raise);
void player_SetBinocularJitter();

// Dropping, picking up, drawing and restocking weapons: a drop request of
// the slot being switched from, else the current one (0 and nothing sent
// for a NotDropable weapon), only for an object while connected.
int32_t player_DropWeapon(DCB* object);
void player_DropCurrentWeapon(DCB* object);
int32_t player_PickUpWeapon(DCB* object, DCB* item);
int32_t player_CanDrawWeapon(const DCB* object);
void player_RestockWeapons();
// Mission end: the player's slot block copied into the local block, slot
// by slot, and its current slot kept.
void player_KeepWeaponBlock();

// Team goals of the flag game types.
void player_SetGoalTarget(DCB* object);
DCB* player_FindNearestTeamGoal();
DCB* player_FindNearestTeamFlag();

// The mouse handler a mission installs as the only one: the command map's
// while it is open, nothing under an in-game menu, the fire button's frame,
// then the mouse bindings.
void player_OnMouse(uint32_t event, uint32_t data);

// The item definition of weapons lying on the ground.
void player_InitDroppedWeaponDef(ItemDef* definition);

// The "troop" control mode: the command handler (1 handled, 0 not a troop
// command or refused) and the once-a-frame movement word.
int32_t player_HandleCommand(int32_t code, int32_t a, int32_t b, int32_t c, uint32_t reverse);
void player_ApplyMovement();
