// Animation names and animation maps: the ids of the "anim_" names, the
// name table that shows an id, the .adm maps that say which bone-animation
// files play for each id of a model, and playback through them.
//
// An .adm file is a definition-style keyword file (read with the
// definition key): each line names an animation, then the .bad files of its
// variants (each name's extension replaced by ".bad"), until a token that
// starts with "/". The "anim_reset" line sets slot 0 to its own entry and
// fills every empty slot with it; a later line for a filled slot replaces
// the fill, and other lines put their entry before the slot's head, so the
// variant listed last plays first.
#pragma once

#include <cstdint>

#include "world/bone.h"
#include "world/objclass_types.h"

struct DCB;

constexpr int32_t kAnimIdMax = 245;
constexpr int32_t kAnimMapSlots = 256;
constexpr int32_t kAnimNameRows = 144;
constexpr int32_t kAnimNameSize = 36;
constexpr int32_t kAnimFileNameSize = 64;
constexpr uint32_t kAnimMapMemId = 45056;
// Fade lengths of a person's new animation, in steps.
constexpr int32_t kAnimFadeSteps = 9, kAnimFadeStepsSlow = 13;

struct AnimNameEntry {
    char name[kAnimNameSize];
    uint32_t id;
};

// One variant: a file name and the manager's data of that file (shared by
// every entry of the same file); the next entry of its ring.
struct AnimMapEntry {
    char fileName[kAnimFileNameSize];
    BoneData* data;
    AnimMapEntry* next;
    AnimMapEntry* owned;  // the map's list of every entry it made
};

// One map per distinct .adm file (or one unnamed per model without one).
struct AnimMap {
    char name[kAnimFileNameSize];
    int32_t entryCount;
    AnimMapEntry* slots[kAnimMapSlots];  // each the head of its id's ring
    uint8_t filled[kAnimMapSlots];       // 1: the slot holds the reset fill
    AnimObject* objects;
    AnimMapEntry* entries;  // every entry made, through owned
    AnimMap* next;
};

// A loaded bone file, owned once by the manager.
struct AnimBoneFile {
    char fileName[kAnimFileNameSize];
    BoneData* data;
    AnimBoneFile* next;
};

// Mission lifetime ("animmap ln:78"): made by animmap_Init, gone with
// animmap_FreeAll.
struct AnimMapManager {
    int32_t initialised;
    int32_t mapCount;
    AnimMap* maps;
    AnimObject* current;  // the one the last animmap_LoadMap made or found
    BoneData* failsafe;   // "failsafe.bad", or null
    AnimBoneFile* files;
};
extern AnimMapManager* animmap_Manager;

// The event bits of the root key the last person update sampled.
extern uint32_t anim_LastEvents;

// The id of an "anim_" name, any case; -1 for none, an empty name or a name
// without id.
int32_t animmap_GetAnimId(const char* name);
// The first of rows 0..142 with the id; row 143 ("?unlisted?") for none.
const AnimNameEntry* anim_GetNameEntry(int32_t id);

// First call: the pose buffers, the manager and the failsafe data. Later
// calls start every object of every map on its reset animation again.
void animmap_Init();
// The model's map (its name up to the last "." with ".adm"), loaded once
// and shared; a new animation object is current (also in *out). 0 without
// a manager or name, 1 when the map was loaded already, else the reader's
// result.
int32_t animmap_LoadMap(const char* modelName, uint32_t key, AnimObject** out);
// The object gets the current animation object (or a new one on the same
// map) started on the reset animation; anim stays null without one.
void animmap_CreateObjectAnim(DCB* object);
// A model's four part tags as the bone drawing binds them: a tag that is
// not "bfst" becomes "bone"; each part's draw function and the first
// part's matrix function.
struct AnimModelParts {
    uint32_t tags[4];  // packed, 0 for a part that is not there
    TagDrawFn draw[4];
    TagPartMatricesFn partMatrices;
};
void animmap_PrepareTracks(AnimModelParts* model);
// The object's animation object unlinked from its map and freed; anim cleared.
void animmap_FreeObjectAnim(DCB* object);
// Every map, entry, bone file and animation object, the failsafe data, the
// manager and the pose buffers freed.
void animmap_FreeAll();

// Playback.
void animmap_SetAnimation(AnimObject* object, int32_t id);
void animmap_AdvanceFrame(AnimObject* object);
// The loop handler: the next variant of the owner's current id.
int32_t animmap_NextVariant(AnimObject* object, float pos);
// A person's step: out gets channel 2 x 32768, channel 0 x 32768, the root
// height's change, the root height (16.16) and 8192 plus channel 4 x 65536.
void animmap_UpdatePerson(int32_t out[5], AnimObject* object, DCB* person);
// The root channels (0, 2, 3, 4 in out[0..3]) and events of a part at its position.
uint32_t anim_SampleRoot(const AnimPlay* part, float out[4]);

// The maps' and playback's words back to program start (memory already given back).
void animmap_Reset();
