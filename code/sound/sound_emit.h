// Looping emitters: the continuous sounds of the world (engines, rotors,
// fires). Game code keeps telling the sound layer that an object emits an
// entry at a point; a record per layer of the entry lives while its owner
// refreshes it (and its lifetime after), and every update the 6 loudest of
// them play as looping voices on mixer channels 4..9, their azimuth, levels
// and Doppler-shifted rate followed.
#pragma once

#include <cstdint>

#include "runtime/math_fixed.h"
#include "sound/sndtrig.h"
#include "world/dcb.h"

constexpr uint32_t kSoundEmitters = 511;
constexpr uint32_t kSoundEmitterVoices = 6;
constexpr uint32_t kSoundEmitterFirstChannel = 4;
constexpr uint32_t kSoundEmitterCandidates = 64;
constexpr uint8_t kEmitterRefreshed = 0x80;

// One layer of an owner's sound in one of its slots: (owner, slot, layer)
// names a record. entry null: the record is free.
struct SoundEmitter {
    const SoundEntry* entry;
    DcbRef owner;
    FixVec pos;
    FixVec velocity;  // 16.16 units a step; 0 when the owner gave none
    uint32_t rate;    // 16.16; 0 silent
    uint16_t volume;  // the top byte is used; 0 silent
    uint16_t lifetime;  // steps it survives without a refresh
    uint8_t slot;
    uint8_t flags;  // kEmitterRefreshed
    uint8_t layer;
};

// An emitter voice: the key of the record it plays (the owner's generation
// << 32 | (its block index + 1) << 16 | slot << 8 | layer) and its handle,
// 0 when the voice is free.
struct SoundEmitterVoice {
    uint64_t key;
    VoiceHandle handle;
};

// What sound_SetEmitter is told. volume -1 is 0xFFFF.
struct SoundEmitterArgs {
    DCB* owner;
    const SoundEntry* entry;
    const FixVec* pos;
    uint32_t slot;
    uint32_t lifetime;
    uint32_t rate;
    int32_t volume;
    const FixVec* velocity;  // null: none
};

// Mission lifetime: the records, the voices, the step of the last update;
// the volume scale (255 from start-up).
extern SoundEmitter sound_Emitters[kSoundEmitters];
extern SoundEmitterVoice sound_EmitterVoices[kSoundEmitterVoices];
extern uint32_t sound_EmitterLastUpdate;
extern uint32_t sound_EmitterScale;
// Back to program start.
void sound_ResetEmitterState();

// Refreshes or makes the owner's records of entry in slot (one a layer);
// volume or rate 0 removes the owner's records of that slot. 0 when the
// program has no local output or nothing was asked (no owner or entry).
int32_t sound_StartEmitter(DCB* owner, const SoundEntry* entry, const FixVec* pos, uint32_t slot,
                           uint32_t lifetime, uint32_t rate, int32_t volume, const FixVec* velocity);
int32_t sound_SetEmitter(const SoundEmitterArgs* args);
// Every record of the object gone (it is destroyed).
void sound_RemoveObjectEmitters(const DCB* object);
// The object's class emitter sound started on the slot at the rate (lifetime
// 10, full volume, no velocity) when the object's sound field is set and its
// class has one; otherwise every record of the object removed.
int32_t sound_SetObjectEmitter(DCB* object, uint32_t slot, uint32_t rate);
// The weighing of every record and the voices of the 6 loudest; frame is
// the game step count, whose change since the last update ages the records
// that were not refreshed.
void sound_UpdateEmitters(uint32_t frame);
void sound_ClearEmitters();
void sound_ResetEmitterVolume();
