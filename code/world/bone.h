// Bone animations: the .bad file read into our own records, the pose
// buffers, the animation object that plays them, and the matrices a pose
// gives a model's bones.
//
// The .bad file, little-endian; offsets count from the start of the file:
//   header, 80 bytes: 0 reserved 8; 8 frames per second; 12 frame count F;
//     16 flags (low 16 bits the default play flags, bit 0 loop; bit 1 the
//     file holds translations); 20 track count T; 24 offset of the track
//     records; 28 offset of the rotation-key headers; 32 offset of the
//     sample table; 36 sample count; 40 reserved 16; 56 root period (frames
//     per root key); 60 reserved 4; 64 offset of the root keys; 68 sample
//     period (frames per sample entry); 72 reserved 4; 76 an offset kept
//   track record, 100 bytes each: 0 name of 32 (terminated, or all 32
//     used); 32 u32 whose top 8 bits are the model bone; 36 reserved 4;
//     40, 44 optional offsets (0 none); 48 reserved 16; 64 rest rotation,
//     9 floats row by row
//   translations (flag bit 1): right after the track records, F + 1 frames
//     of T entries of three floats, frame by frame
//   rotation-key header, 12 bytes a track: u16 interval count n; 2
//     reserved; offset of n u16 interval lengths in frames; offset of n + 1
//     quaternions (x, y, z, w floats)
//   sample entry, 8 bytes: u32 word; u32 offset
//   root key, 20 bytes: f32 channel 0; u32 event bits; f32 channels 2, 3, 4;
//     ceil(F / root period) + 1 of them
#pragma once

#include <cstdint>

#include "runtime/math_render.h"

struct DCB;
struct AnimMapEntry;

constexpr uint32_t kBoneFileMaxSize = 500000;
constexpr uint32_t kBoneHeaderSize = 80;
constexpr uint32_t kBoneTrackSize = 100;
constexpr uint32_t kBoneKeyHeaderSize = 12;
constexpr uint32_t kBoneSampleSize = 8;
constexpr uint32_t kBoneRootKeySize = 20;
constexpr int32_t kBoneTrackNameSize = 32;
// The pose buffers hold this many tracks; a file of more is refused.
constexpr int32_t kBonePoseTracks = 64;
constexpr uint32_t kBoneMemId = 45057;

constexpr uint32_t kBoneLoop = 0x1;
constexpr uint32_t kBoneHasTranslations = 0x2;
constexpr uint32_t kBoneFinished = 0x10000;
// A start mode: play with the file's own default flags.
constexpr uint32_t kBoneModeOwnFlags = 0x1000;
// Where a non-looping animation rests once finished (0x3F7FFF58).
constexpr float kBoneRestPos = 0.99999f;

// A float to an integer, saturated, NaN as 0 (a position times a count can
// be any size).
inline int64_t bone_FloatToInt(float f) {
    if (!(f == f)) return 0;
    if (f >= 9.0e18f) return INT64_MAX;
    if (f <= -9.0e18f) return INT64_MIN;
    return static_cast<int64_t>(f);
}

struct BoneRootKey {
    float channel0;
    uint32_t events;
    float channel2, channel3, channel4;
};

struct BoneSample {
    uint32_t word;
    uint32_t offset;  // checked to lie inside the file
};

struct BoneTrack {
    char name[kBoneTrackNameSize + 1];  // upper-cased, always terminated
    uint32_t boneWord;                  // the model bone in the top 8 bits
    uint32_t optional[2];               // checked offsets, 0 none; the first track's second is 0
    Matrix3 rest;
    int32_t intervalCount;
    const uint16_t* intervals;  // intervalCount lengths in frames
    const Quat* keys;           // intervalCount + 1, as stored
};

inline int32_t bone_TrackBone(const BoneTrack* t) { return static_cast<int32_t>(t->boneWord >> 24); }

// One loaded file: one block holding this record and every array after it.
struct BoneData {
    uint32_t fps;
    uint32_t frames;  // F, at least 1
    uint32_t flags;
    int32_t trackCount;  // 0..64
    BoneTrack* tracks;
    const RenderVec* translations;  // (F + 1) x T, frame by frame; null without flag bit 1
    int32_t sampleCount;
    uint32_t samplePeriod;  // not 0 when there are samples
    const BoneSample* samples;
    uint32_t rootPeriod;  // not 0
    int32_t rootKeyCount;  // ceil(F / root period) + 1
    const BoneRootKey* rootKeys;
    uint32_t extraOffset;  // the header's offset at 76, checked
};

// The playing part of an animation object: the current animation or the one
// being faded in (data null when none).
struct AnimPlay {
    const BoneData* data;
    float pos;   // 0 to just under 1
    float rate;  // position added a step
    uint32_t flags;  // low 16 bits the play flags, kBoneFinished
};

// The playback state of one object.
struct AnimObject {
    AnimPlay play;
    AnimPlay target;
    int32_t fadeStepsLeft;
    float fadeWeight;  // 0 at the start of a fade, growing to 1
    float fadeWeightStep;
    const BoneData* skeleton;  // whose rest rotations the pose uses
    const BoneSample* sample;  // the playing data's sample entry at pos, or null
    AnimObject* ownerState;    // whose id and slots the loop handler uses
    DCB* owner;
    int32_t currentId;
    int32_t lastRoot;  // the previous root height, 16.16; 0 none
    const BoneData* currentData;
    AnimMapEntry* currentEntry;
    AnimMapEntry** slots;  // the map's 256
    AnimObject* next;      // the next object of the same map
};

// Called when a looping animation wraps: 1 when it started another one.
using BoneLoopHandler = int32_t (*)(AnimObject* object, float pos);

// The pose buffers and the playback's shared words; mission lifetime (made
// by bone_InitPose, gone with bone_FreePose).
struct BonePoseSlot {
    Matrix3 rotation;
    float pad[3];  // a 48-byte slot
};
struct BonePose {
    BonePoseSlot* rotations;  // "bone ln: 177"
    RenderVec* positions;     // "bone ln: 178"
    int32_t tracks;
    float stepsPerSecond;
    BoneLoopHandler loopHandler;  // never null while the buffers exist
    RenderMatrix trackMatrices[kBonePoseTracks];  // bone_BuildModelMatrices' work
};
extern BonePose bone_Pose;

// The .bad file by the file manager's search order, checked and read into
// one block ("bonefile line: 81", id 45057); null when it is missing (logged
// "bonefile_LoadBonesFile: Couldn't find %s"), over 500000 bytes (no
// message) or damaged (logged with the reason).
BoneData* bonefile_LoadBonesFile(const char* name);
// The same over bytes in memory; name only for the log.
BoneData* bonefile_ReadBones(const uint8_t* bytes, uint32_t size, const char* name);
void bonefile_Free(BoneData* data);

// Pose buffers for n tracks (at most 64), the steps per second and the loop
// handler (none: one that returns 0). 0, or -1 when no memory.
int32_t bone_InitPose(int32_t n, float stepsPerSecond, BoneLoopHandler loopHandler);
void bone_FreePose();
// The loop handler that starts nothing.
int32_t bone_NoLoop(AnimObject* object, float pos);

// Every track of one animation posed into the buffers.
void bone_PoseSingle(const BoneData* data, float pos);
// The current animation and the fade target posed and mixed by weight.
void bone_PoseBlend(const AnimObject* object, const AnimPlay* target, float weight);
// The object posed (blended while a fade runs) and one matrix per track of
// its skeleton written to out (64 at most); the count written.
int32_t bone_ComputeMatrices(const AnimObject* object, RenderMatrix* out);
// Each model bone's turn in the render frame (R = S C S with S = diag(1, -1,
// -1), the track's move with x turned) by the tracks of the object's
// skeleton that drive it: out holds count, bones no track drives (and all of
// them without a skeleton with tracks) stay identity, tracks naming a bone
// past count are skipped. The number of tracks posed.
int32_t bone_ComputeRenderTurns(const AnimObject* object, RenderMatrix* out, int32_t count);

// A model bone as the bone walk reads it: its parent (one before it in the
// list; anything else makes it a root of its own) and its rest offset.
struct BoneModelBone {
    int32_t parent;
    float offset[3];
};
// A model node: its parent (node 0 may name itself) and its offset, 16.16.
struct BoneModelNode {
    int32_t parent;
    int32_t offset[3];
};
// The bones' matrices (out holds count; at most 256 are walked); bones
// that no track drives start as identity. Returns the number of tracks of
// the playing data.
int32_t bone_BuildModelMatrices(const AnimObject* object, RenderMatrix* out, const BoneModelBone* bones,
                                int32_t count);
int32_t bone_BuildNodeMatrices(const AnimObject* object, RenderMatrix* out, const BoneModelNode* nodes,
                               int32_t count);

// Playback starters.
void bone_InitAnim(AnimObject* object, AnimObject* ownerState);
void bone_StartAnim(AnimObject* object, AnimPlay* state, const BoneData* data, uint32_t mode, float pos);
void bone_BlendTo(AnimObject* object, const BoneData* data, int32_t steps, uint32_t mode);
const BoneData* bone_SetSkeleton(AnimObject* object, const BoneData* data);
// The rate of a data block: frames per second / steps per second / frames.
float bone_RateOf(const BoneData* data);
// The sample entry of the data at pos, kept inside the table; null without one.
const BoneSample* bone_SampleAt(const BoneData* data, float pos);

// The pose words back to their values at program start (buffers already freed).
void bone_Reset();
