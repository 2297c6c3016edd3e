// Sound-set banks (".lwf"): the game's sounds by name. A bank's data
// records name the samples (inside the bank, or one file each in a "1FWL"
// bank); its entries are what the game plays: up to 8 layers, each of up to
// 8 members, a member one data record with its pitch and levels.
//
// The file is little-endian and untrusted: every size, offset and count is
// checked against the file before it is used, and a bank that fails any
// check does not load. The records below are the bank's own, filled field
// by field from the file; none of them overlays file bytes.
#pragma once

#include <cstdint>

#include "sound/audio.h"

constexpr uint32_t kSoundNameBytes = 24;
constexpr uint32_t kSoundFileNameBytes = 256;
constexpr uint32_t kSoundMaxLayers = 8;
constexpr uint32_t kSoundMaxMembers = 8;

// Layer flags.
constexpr uint32_t kLayerAzimuth = 0x1;       // the voice takes the caller's azimuth
constexpr uint32_t kLayerClasses = 0x6;       // shares one with the trigger word, or is not played
constexpr uint32_t kLayerInOrder = 0x10;      // members play in order
constexpr uint32_t kLayerMatchBit5 = 0x20;    // with the entry's flag 0: must equal the trigger word's
constexpr uint32_t kLayerPreload = 0x40;      // the members' samples load with the bank
constexpr uint32_t kLayerRotation = 0x80;     // random rotation
constexpr uint32_t kLayerRotating = 0x100;    // run time: a rotation is under way
constexpr uint32_t kEntryMatchBit5 = 0x1;

struct SoundData {
    char name[kSoundNameBytes];  // always terminated
    uint32_t offset;             // of the sample image in the bank
    uint32_t size;               // of that image; 0: none in this bank
    uint8_t volume;              // default volume
    uint8_t preload;
    uint8_t loaded;
    Aud1Sample* sample;
    const char* fileName;  // "1FWL" banks: the sample's file, null when the bank's name is refused
};

struct SoundMember {
    SoundData* data;  // null when the bank has no data records
    int32_t pitchBase;
    int32_t pitchSpread;
    uint32_t volume;   // 0..255
    uint32_t maximum;  // 0..255: the cap of volume and effect under a distance fade
};

struct SoundLayer {
    uint32_t memberCount;  // at most 8
    uint32_t cursor;
    uint32_t range;   // world units; 0 no distance fade
    uint32_t fadeIn;  // world units; 0 none
    uint32_t flags;
    uint32_t rotationStart;
    SoundMember* members[kSoundMaxMembers];
};

struct SoundEntry {
    char name[kSoundNameBytes];
    int32_t pitchBase;  // 16.16
    int32_t pitchSpread;
    uint32_t layerCount;  // at most 8
    SoundLayer* layers[kSoundMaxLayers];
    uint32_t range;  // audible range in world units
    uint32_t flags;
};

struct SoundBank {
    uint32_t headerSize;
    char magic[4];
    uint32_t dataCount;
    uint32_t triggerCount;
    uint32_t setsOffset;
    uint32_t namesOffset;
    SoundData* data;
    uint8_t* triggers;  // 12 bytes each, kept as read
    uint32_t entryCount;
    SoundEntry* entries;
    char (*fileNames)[kSoundFileNameBytes];
    char fileName[kSoundFileNameBytes];  // reopened for the samples inside
    const uint8_t* bytes;  // a bank read from bytes: they, which outlive the bank
    uint64_t fileBytes;
    uint32_t memId;
    uint8_t hasMemId;
    uint8_t separate;  // "1FWL": every sample a file of its own
    int32_t loaded;
};

// Filled by the caller of sndtrig_PlayEntry.
struct SoundParams {
    uint32_t rate;     // 16.16; 0 counts as 0x10000
    uint32_t azimuth;  // 8-bit binary angle from the listener's heading
    uint32_t volume;   // 0..255
    uint32_t reserved3;
    uint32_t distance;  // 16.16 world units
    uint32_t reserved5;
    uint32_t reserved6;
};

// 1 loaded (or already loaded: nothing is read again), 0 when the file is
// missing or fails a check; the bank then stays unloaded.
int32_t sndtrig_LoadBank(const char* fileName, SoundBank* bank, uint32_t memId);
int32_t sndtrig_LoadBankDefault(const char* fileName, SoundBank* bank);
// The same from bytes that outlive the bank; name is the sound name of
// its samples.
int32_t sndtrig_LoadBankBytes(const uint8_t* bytes, uint64_t size, const char* name, SoundBank* bank);
void sndtrig_FreeBank(SoundBank* bank);
void sndtrig_FreeSamples(SoundBank* bank);

// First match ignoring case; in a bank with samples inside, a data record
// of size 0 counts as absent.
SoundEntry* sndtrig_FindEntry(const char* name, SoundBank* bank);
SoundData* sndtrig_FindData(const char* name, SoundBank* bank);
Aud1Sample* sndtrig_GetSample(const char* name, SoundBank* bank);
int32_t sndtrig_GetVolume(const char* name, SoundBank* bank);  // -1 when absent

// The trigger flag word (6 at start); returns the previous one.
uint32_t sndtrig_SetFlags(uint32_t word);
// Voices started, 0..8.
int32_t sndtrig_PlayEntry(SoundEntry* entry, const SoundParams* params, SoundBank* bank);
int32_t sndtrig_PlayByName(const char* name, const SoundParams* params, SoundBank* bank);
// Volume in bits 8-15, effect level in bits 0-7; x and range in the same
// units (16.16 or whole), compared in 64 bits.
uint32_t sndtrig_DistanceGains(int64_t x, int64_t range, uint32_t a, uint32_t b);

// The trigger word and the shared random state back to their start.
void sndtrig_Reset();
