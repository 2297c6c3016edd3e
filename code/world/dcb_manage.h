// Object management: the points, the model and the death animation other
// code asks of an object; carrying and the flag games' touch rules; the
// destroy and the person-state reset; the savegame's pointer conversions;
// the sight test of a pose.
#pragma once

#include <cstdint>

#include "combat/combat.h"
#include "world/animmap.h"
#include "world/dcb.h"
#include "world/obj_segment.h"

// Item ids of the flag games.
constexpr uint32_t kItemFlagTeam1 = 4091;
constexpr uint32_t kItemFlagTeam2 = 4093;
constexpr uint32_t kItemFlagNeutral = 4095;
constexpr uint32_t kItemBaseTeam1 = 4098;  // any team's base in game type 9
constexpr uint32_t kItemBaseTeam2 = 4100;
constexpr uint32_t kItemBaseTeam4 = 4102;
constexpr uint32_t kItemBaseTeam3 = 4103;
// The game type in which every team brings flags to base 4098.
constexpr int32_t kGameTypeAnyBase = 9;
// The command bits of a person using what it touches.
constexpr uint32_t kCommandUseBits = 0x180000;

// Death animation ids of the animation name table: bullet deaths 178 +
// direction + 4 x zone, grenade deaths 238 + direction.
constexpr int32_t kDeathAnimBullet = 178;
constexpr int32_t kDeathAnimGrenade = 238;
constexpr int32_t kDeathAnimFire = 242;
constexpr int32_t kDeathAnimPungi = 243;
constexpr int32_t kDeathAnimDrown = 244;

// dcb_GetAimPoint (obj_segment.h): 4 person (eye point), 1 target attach
// point, 2 box centre, 3 position.
// 1 person or look attach point, 2 position raised by 0.75, 3 position.
int32_t dcb_GetLookPoint(FixVec* point, DCB* object);
// 1 the box centre in world space, 2 the position (no model).
int32_t dcb_GetCentrePoint(FixVec* point, DCB* object);
// huskModel while the husk flag is set and it exists, else model.
ModelRecord* dcb_GetDrawModel(const DCB* object);
// The control registers of an object's model set from the object, just
// before it is drawn.
void obj_SetModelCtrlRegs(DCB* object);
// kind 1 bullet, 2 grenade, 3 fire, 4 spike trap, 5 drowning; bones of 32
// and above count as 0, directions of 4 and above as 0; other kinds 178.
int32_t dcb_DeathAnimation(const DCB* object, int32_t bone, int32_t direction, int32_t kind);
// hitPoints from the definition (0 without one); the Mode form triples it,
// saturated, while the game-mode word is -1.
void dcb_ResetHitPoints(DCB* object);
void dcb_ResetHitPointsMode(DCB* object);

// The carrier takes the object (nothing without a definition); the If-free
// form only when nothing carries it yet and not on a multiplayer client.
void dcb_AttachCarried(DCB* carrier, DCB* object);
void dcb_TakeIfFree(DCB* carrier, DCB* object);
// dcb_DropCarried and obj_FlagContact are in world.h.

// The object whose slot a ref names, or none (a stale ref, or none made).
inline DCB* dcb_Carried(const DCB* object) { return object != nullptr ? dcb_Resolve(object->carried) : nullptr; }
inline DCB* dcb_Carrier(const DCB* object) { return object != nullptr ? dcb_Resolve(object->carrier) : nullptr; }

// New objects at run time. A network player's soldier in the first empty
// people slot (freed ones too): its item id is attribute 10 of the
// character of slot s, taken only when it names a person definition; word
// becomes its speed. Copies of a prepared record (with a copy of its
// extension, whose controller is cleared) into the first slot never used
// in this mission; the Move form into the array of the definition's kind,
// freed slots too. Each null when refused or when no slot or needed
// extension is free, changing nothing then.
struct MpPlayerRecord;
DCB* dcb_SpawnNetPlayer(MpPlayerRecord* player, int32_t word, int32_t unread, int32_t slot);
DCB* dcb_CopyToPeople(const DCB* source);
DCB* dcb_CopyToItems(const DCB* source);
DCB* dcb_MoveToPeopleArray(const DCB* source);

// An item type made ready on first use: its main, husk, third, shadow and
// husk shadow models loaded once (a person's main model with the size
// clamp on), an effect with a model given a life of 60 steps, a person's
// face prepared; a missing model is logged with the definition's graphic.
// An index outside the table is logged and nothing happens.
void dcb_EnableItemType(int32_t index);
// The part tags an item type's models were bound with when it was made
// ready: its main and husk models' four class tags (the header words at
// byte 8, one per part, packed as tagclass_Pack packs), its shadow model's
// "shdw" ("shd2" under a main model whose first tag is "org0"); each part's
// draw function and the first part's matrix function. Rebound whenever the
// type's models load; all zero for a type never made ready.
constexpr uint32_t kModelHdrClassTags = 8;
struct ItemTypeParts {
    AnimModelParts model, husk, shadow;
};
extern ItemTypeParts dcb_ItemTypeParts[kItemDefLimit];
// The mission's two extra types, items 7037 and 7038: found and enabled.
constexpr uint32_t kItemMissionTypeA = 7037;
constexpr uint32_t kItemMissionTypeB = 7038;
void dcb_EnableMissionTypes();

// Person state reset: animState = state, the requests and reviving
// cleared, every extension aiming at it loses its target; then relink all.
void dcb_ResetPersonState(DCB* person, int32_t state);
// 1 when the object was moved back to its extension's stored pose.
int32_t dcb_ApplyStoredPosition(DCB* object);
// Removes the scars and broken-glass decals that belong to the object.
void dcb_RemoveScars(DCB* object);

// The disk functions (object, save record, mode): mode 1 before the object
// is written, 0 after it was read; always 0. The save record's words are
// the savegame's (four record numbers for a person, two for an emplacement).
struct DcbSaveRecord {
    uint32_t words[4];
};
int32_t dcb_DiskOrganic(DCB* object, DcbSaveRecord* record, int32_t mode);
int32_t dcb_DiskPlayer(DCB* object, DcbSaveRecord* record, int32_t mode);
int32_t dcb_DiskHelo(DCB* object, DcbSaveRecord* record, int32_t mode);
int32_t dcb_DiskEmplace(DCB* object, DcbSaveRecord* record, int32_t mode);
// The helicopter's nine state words of the vehicle kind area.
constexpr int32_t kHeloStateWord0 = 0;
constexpr int32_t kHeloStateWords = 9;

// 1 when a living person, or a vehicle moving at 0.2 or more, within range
// of the pose and within angle of its yaw, has a clear line of fire to the
// pose raised by 0.3.
int32_t dcb_AnyoneInView(const FixPose* pose, int32_t range, BinAngle angle);
// The trip test of a claymore: dcb_AnyoneInView from the charge's pose.
int32_t dcb_ClaymoreTriggered(DCB* charge, int32_t radius, BinAngle pie);
