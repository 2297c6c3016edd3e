// The values of the .ptl definitions as read: a particle definition's data
// with its four graphics, an effect's member list and a curve table.
#pragma once

#include <cstdint>

constexpr int32_t kPtlIdSize = 64;        // ids, child ids, curve and member names: 63 characters
constexpr int32_t kPtlTextureSize = 260;  // texture file names: 259
constexpr int32_t kPtlBlendSize = 64;
constexpr int32_t kPtlSoundSize = 32;  // collide sound names: 31
constexpr int32_t kPtlSounds = 20;
constexpr int32_t kPtlGraphics = 4;
constexpr int32_t kPtlMaxFrames = 16;
constexpr int32_t kPtlMaxMembers = 32;
constexpr int32_t kPtlCurveSize = 256;
constexpr int32_t kPtlTableLines = 32;
constexpr int32_t kPtlTableLineValues = 8;

constexpr uint32_t kPtlCurveInvert = 1;
constexpr uint32_t kPtlCurveReverse = 2;
constexpr uint32_t kPtlDefaultColor = 0xFFFFFFFFu;

struct ParticleTexture;

// A curve table by name; curve is bound when the definition resolves.
struct CurveRef {
    char name[kPtlIdSize];
    uint32_t modifier;
    const uint8_t* curve;
};

struct ParticleGraphic {
    char texture[kPtlTextureSize];
    char blendText[kPtlBlendSize];  // as read, lower-cased
    uint32_t blendMode;             // 0 ... 6
    float scale, scaleAdj;
    CurveRef scaleFunc;
    float alpha;
    CurveRef alphaFunc, redFunc, greenFunc, blueFunc;
    uint32_t colors[4];
    int32_t flipFrames;  // 1 ... 16
    int32_t flipRate;
    ParticleTexture* frames[kPtlMaxFrames];

    // Empty curve names and no curves.
    void InitCurves();
};

struct ParticleDefData {
    char id[kPtlIdSize];
    char childId[kPtlIdSize];
    bool hasChild;
    uint32_t flags;
    uint32_t move;
    float lod;
    ParticleGraphic graphics[kPtlGraphics];
    int32_t graphicCount;
    float alpha;
    CurveRef alphaFunc, redFunc, greenFunc, blueFunc;
    uint32_t colors[4];
    float bumpScale;
    float emitDur, emitDurAdj, emitRate, emitRateAdj;
    CurveRef emitRateFunc;
    float emitDelay;
    int32_t emitBurst;
    int32_t emitMaxOverride;
    float age, ageAdj, yOffset, zOffset;
    float scale, scaleAdj;
    CurveRef scaleFunc;
    float orientation[3], orientationAdj[3];
    float yawRot, yawRotAdj, pitchRot, pitchRotAdj, rollRot, rollRotAdj;
    float orbitalSpeed, orbitalSpeedAdj;
    float orbitalAxis[3];
    float spread, spreadSkip, speed, speedAdj;
    float elastic, gravity;
    float gravityMask[3];
    float drag;
    int32_t emitShape;
    float emitShapeSize[3], emitShapeSizeSkip[3];
    char collideSounds[kPtlSounds][kPtlSoundSize];

    void InitGraphics();
    // Zeros, then the defaults of every key; each graphic takes the
    // definition-level look.
    void SetDefaults();
};

// An [effectdef] as read; the caller zeroes it before reading.
struct EffectDefData {
    char id[kPtlIdSize];
    char memberIds[kPtlMaxMembers][kPtlIdSize];
    int32_t memberCount;
};

// A [tabledef]'s curve; modifier 0 for a table read from a file, else the
// invert and reverse bits of a variant made from one.
struct TableData {
    char id[kPtlIdSize];
    uint8_t curve[kPtlCurveSize];
    uint32_t modifier;
};
