// Actions: named, data-driven effect sequences that the weapon and
// power-up definitions attach to their states. The definition readers hand
// every line of an "action" block to action_ParseLine and keep the record
// it fills (action_GetCurrentParse); at run time an action's function runs
// it, and the functions here play its sounds, emit its particle effect from
// a point of the weapon's model and pulse its control register.
#pragma once

#include <cstdint>

#include "runtime/math_fixed.h"
#include "runtime/tokenize.h"

struct DCB;
struct SoundEntry;
struct WeaponSlot;
struct WeaponType;
struct ParticleEmitterRec;
struct ActionRecord;

// An action's function: the action, the weapon slot (or none), the object
// that acts and one further word; callers ignore the result.
using ActionFn = int32_t (*)(ActionRecord* action, WeaponSlot* slot, DCB* object, int32_t extra);

constexpr int32_t kActionRecords = 512;
constexpr int32_t kActionNameSize = 64;  // the prefix, "_" and the name, with its zero
constexpr int32_t kActionAnimNameSize = 64;
constexpr int32_t kActionUserPointSize = 18;
constexpr int32_t kActionDefaultCtrlRegInc = 8192;  // 0.125 a game frame
constexpr int32_t kActionAuto = -1;                 // "auto" delays, resolved by the weapon set-up
constexpr int32_t kActionFunctions = 15;
constexpr int32_t kActionPulses = 30;

struct ActionRecord {
    ActionFn handler;
    uint32_t params;  // up to four packed parameters of "function"
    const SoundEntry* startSound;  // "soundset"
    const SoundEntry* endSound;    // "soundsetend"
    uint16_t particle;  // effect handle, 0 none
    int32_t anim;       // the weapon animation's index, -1 none
    int32_t ctrlReg;    // the register pulsed, 0 none
    int32_t ctrlRegInc;  // the pulse's step a game frame, 16.16
    int32_t delayStart;
    int32_t delay;
    int8_t fpUserPoint;  // 1-based user point on the first-person model, 0 none
    int8_t userPoint;    // 1-based user point on the world model, 0 none
    char animName[kActionAnimNameSize];
    char name[kActionNameSize];  // empty: a free record
    char userPointName[kActionUserPointSize];
};

// A control-register pulse in progress: the action by its index + 1 in the
// table (0 a free entry), the rounds left, the value (0..65535) and its
// signed step a frame.
struct ActionPulse {
    int32_t action;
    int32_t rounds;
    int32_t value;
    int32_t step;
};

// The names' index: chains of record indices + 1 (0 ends a chain) by the
// hash of the lower-cased name, and each record's bucket + 1 (0 unindexed).
// A hit is checked against the record's name, so a name changed behind the
// index is never found under its old one.
constexpr int32_t kActionNameBuckets = 512;
struct ActionNameIndex {
    int16_t head[kActionNameBuckets];
    int16_t next[kActionRecords];
    int16_t bucket[kActionRecords];
    int32_t firstFree;  // every record below is named
};

// Process lifetime: the table and whether it was brought to the default
// records, the pulses, the record the parser is filling and the names' index.
struct ActionWords {
    ActionRecord records[kActionRecords];
    int32_t initialised;
    ActionPulse pulses[kActionPulses];
    ActionRecord* current;
    ActionNameIndex index;
};
extern ActionWords action_Words;
// Every action word back to its value at program start (all zero).
void action_Reset();

// The first record whose name equals name ignoring case (none for an empty
// or missing name).
ActionRecord* action_FindByName(const char* name);
// Every field zero but handler action_Null, anim -1 and ctrlRegInc 8192.
void action_InitRecord(ActionRecord* record);
// Gives the record the name (cut to 63 characters), kept findable by
// action_FindByName when the record is one of the table's.
void action_NameRecord(ActionRecord* record, const char* name);
// The first free record, none when all 512 are named.
ActionRecord* action_FindFree();
// The record of the name (a non-empty one under 64 characters), else the
// first free record made fresh and given the name; none when the table is
// full.
ActionRecord* action_FindOrClaim(const char* name);
// The "action" block's line callback: word 0 the keyword, word 1 its
// argument; owner is passed through unread, prefix the weapon's or
// power-up's name (none without). 1 after an error reported as fatal for
// the line, else 0.
int32_t action_ParseLine(TokenList* tokens, void* owner, const char* prefix);
ActionRecord* action_GetCurrentParse();
// The function named in the table (ignoring case), none when no row has it.
ActionFn action_FindFunction(const char* name);

// The default action function: the pulse, the sounds, the particle effect
// and, in a slot's fire state, the fire sound and the heat.
int32_t action_Null(ActionRecord* action, WeaponSlot* slot, DCB* object, int32_t extra);
// Starts the action's register pulse (nothing without a register, with a
// step of 0 or less or while 30 run): falling from full for a weapon slot,
// rising first without one.
void action_StartPulse(ActionRecord* action, WeaponSlot* slot, DCB* object);
// Every pulse one game frame on.
void action_StepPulses();
// Queues the action's delayed follow-up when it asks for one.
void action_QueueDelayed(ActionRecord* action, WeaponSlot* slot);
// startSound (endSound) at the position for the object; nothing unset.
void action_PlaySound(ActionRecord* action, WeaponSlot* slot, DCB* object, const FixVec* position);
void action_PlaySound2(ActionRecord* action, WeaponSlot* slot, DCB* object, const FixVec* position);
// Emits the action's effect from its user point (or the object); with keep
// and a slot the new system is the slot's attached one.
void action_SpawnParticle(ActionRecord* action, WeaponSlot* slot, DCB* object, int32_t keep);
// Fills the emitter's position (and direction, mode 2, from a user point of
// the weapon's model); the user point's record, or none when the object's
// position was used.
const uint8_t* action_GetEmitterPoint(ParticleEmitterRec* emitter, DCB* object, ActionRecord* action,
                                      WeaponType* type);
