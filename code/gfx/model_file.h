// A loaded .3DI model as every model module reads it: the record on the
// model list, the copy of the file header (the handle callers keep), and
// the blocks the reader made, with the addresses of their parts beside the
// file's bytes.
//
// The file, little-endian, in order (sizes in bytes):
//   header            236; 'G' 'P', kind letter 'M' 1 rigid, 'S' 2
//                     two-matrix skinned, 'P' 3 palette-skinned; version
//                     byte 2; i32 revision at most 0x103
//   attach points     attach count x 48 (placement, name of 16 at 32)
//   texture records   u32 count, count x 60
//   collision model   136-byte header, then its blob of seven arrays
//   vertices          vertex count x 44 / 48 / 60 by kind
//   render models     RModel count x (136-byte header, then its blob)
//   register refs     count x 44 (name of 16, register number at 16)
//   render matrices   count x 64
//   light info        {u32 version, u32 size} + size    (flag bit 0)
//   vertex stream     16-byte prefix {_, size, _, _} + size (flag bit 1)
//   occluders         count x 60, then their points, planes, faces (bit 2)
// The file's 32-bit pointer slots are not used: the addresses live in the
// structures below. Header fields keep their file offsets and are read
// through the accessors here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "gfx/glib2/ghw.h"

struct GTexture;
struct GMaterial;
struct ModelPassSet;
namespace gfx8 {
class VertexBuffer;
class IndexBuffer;
}  // namespace gfx8

constexpr uint32_t kModelHeaderSize = 236;
constexpr int32_t kModelRModelSlots = 4;
constexpr uint32_t kModelAttachPointSize = 48;
constexpr uint32_t kModelTextureRecordSize = 60;
constexpr uint32_t kModelCollisionHeaderSize = 136;
constexpr uint32_t kModelRModelHeaderSize = 136;
constexpr uint32_t kModelSegmentSize = 72;
constexpr uint32_t kModelSkinHeaderSize = 28;
constexpr uint32_t kModelItemSize = 32;
constexpr uint32_t kModelMaterialSize = 152;
constexpr uint32_t kModelNodeRecordSize = 92;
constexpr uint32_t kModelSpecialHeaderSize = 88;
constexpr uint32_t kModelProjectorSize = 232;
constexpr uint32_t kModelCtrlRegSize = 44;
constexpr uint32_t kModelMatrixSize = 64;
constexpr uint32_t kModelOccluderSize = 60;
constexpr uint32_t kModelLightEntrySize = 48;
constexpr uint32_t kModelLightEntriesAt = 60;
constexpr uint32_t kModelStreamPrefixSize = 16;
constexpr uint32_t kModelStreamVertexSize = 24;  // tangent and binormal
// The node matrices of a draw are 64, and a skinned group's bones index them.
constexpr int32_t kModelMaxSegments = 64;
constexpr int32_t kModelMaxGroupBones = 16;
// 16-bit indices: a buffer batch holds fewer vertices than this, so a model
// of as many never fits one.
constexpr int32_t kModelMaxVertices = 32767;
constexpr int32_t kModelOccluderListMax = 128;
constexpr uint32_t kModelDiagSize = 256;

// Header offsets.
enum : uint32_t {
    kModelHdrRevision = 4,
    kModelHdrFlags = 24,
    kModelHdrRModelCount = 28,
    kModelHdrVertexCount = 136,
    kModelHdrAttachCount = 176,
    kModelHdrCtrlRegCount = 188,
    kModelHdrMatrixCount = 196,
    kModelHdrOccluderCount = 208,
};
// Header block flags.
constexpr uint32_t kModelHasLightInfo = 1, kModelHasVertexStream = 2, kModelHasOccluders = 4;

inline int32_t gpm_ReadI32(const void* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline uint32_t gpm_ReadU32(const void* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline uint16_t gpm_ReadU16(const void* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline float gpm_ReadFloat(const void* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void gpm_WriteI32(void* p, int32_t v) { std::memcpy(p, &v, 4); }
inline void gpm_WriteU32(void* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline void gpm_WriteFloat(void* p, float v) { std::memcpy(p, &v, 4); }

// A texture record: the file's 60 bytes as fields (names always
// terminated), and the textures made for it.
struct ModelTextureRecord {
    char colourName[17];
    char secondName[17];  // alpha or height file
    uint8_t carried[4];
    int16_t id;
    uint16_t loadFlags;  // 0x8 second file only, 0x100 colour plus separate alpha
    int16_t fallbackWidth, fallbackHeight;
    GTexture* variant[2];  // loaded with texture variants 0 and 1
    GTexture* alphaAsColour;
    GTexture* normalMap;
};
constexpr uint16_t kModelTexSecondOnly = 0x8, kModelTexColourAlpha = 0x100;

// The collision model: its header, its blob and the seven arrays in it (A,
// B, C, parts, E, F, volumes). In the parts' and volumes' run slots (part
// offsets 8, 16, 24, 32 into A, C, B, volumes; volume offset 76 into F) the
// reader writes the index of the run's first item in its array.
enum ModelCollisionArray : int32_t {
    kCollA, kCollB, kCollC, kCollParts, kCollE, kCollF, kCollVolumes, kCollArrays
};
constexpr uint32_t kModelCollisionItemSize[kCollArrays] = {8, 8, 44, 128, 12, 16, 96};
constexpr int32_t kModelLadderVolume = 4;
struct ModelCollision {
    uint8_t header[kModelCollisionHeaderSize];
    uint8_t* blob;
    uint8_t* arrays[kCollArrays];
    uint32_t counts[kCollArrays];
    uint8_t facesChecked;  // the hit tests' check of the face indices ran
};

// A model material: the file's 152 bytes in the RModel blob, and what the
// reader and the material set-up give it.
struct ModelMaterial {
    uint8_t* bytes;
    ModelTextureRecord* textureRecord;
    GMaterial* deviceMaterial;
    ModelPassSet* passSet;
};
// Material offsets.
enum : uint32_t {
    kMatFlags = 16,
    kMatFrameValue = 20,
    kMatColour = 24,
    kMatVariantColours = 31,
    kMatVariantTextures = 40,
    kMatAlphaTexture = 43,
    kMatEnvColour = 44,
    kMatEnvCode = 48,
    kMatEnvMask = 49,
    kMatShaderKind = 50,
    kMatColourSource = 56,
    kMatAlphaSource = 57,
    kMatBlendMode = 60,
    kMatSecondStage = 61,
};

// A primitive group: its header (40 bytes for kind 1, 48 for skinned
// kinds) and its indices; offset 4 holds the first index in the model's
// index buffer, 8 the u16 index count, 12 list (0) or strip, 16 the first
// vertex, 20 the vertex span, 24 on the bones and 47 their count.
struct ModelGroup {
    uint8_t* bytes;
    uint8_t* indices;  // u16 each, 2-aligned
    ModelMaterial* material;
};
enum : uint32_t {
    kGroupFirstIndex = 4,
    kGroupIndexCount = 8,
    kGroupStrip = 12,
    kGroupFirstVertex = 16,
    kGroupVertexSpan = 20,
    kGroupBones = 24,
    kGroupBoneCount = 47,
};
// An item: its 32 bytes, its opaque (0) and translucent (1) group lists.
struct ModelItem {
    uint8_t* bytes;
    ModelGroup* lists[2];
    int32_t counts[2];
};
// A segment: its 72 bytes (pivot at 28, fixed-function path flag at 68,
// shader path flag at 69) and its items.
struct ModelSegment {
    uint8_t* bytes;
    ModelItem* items;
    int32_t itemCount;
};
constexpr uint32_t kSegPivot = 28, kSegFixedPath = 68, kSegShaderPath = 69;
// A special primitive record: its 88-byte header (first index at 52, u16
// count at 56) and its indices.
struct ModelSpecial {
    uint8_t* bytes;
    uint8_t* indices;
    ModelMaterial* material;
};
constexpr uint32_t kSpecialFirstIndex = 52, kSpecialIndexCount = 56;
// A projector record, and the texture and the two device materials made
// from it.
struct ModelProjector {
    uint8_t* bytes;
    ModelMaterial* material;
    GTexture* texture;
    GMaterial* deviceMaterials[2];
};

// Where a model's vertices and indices went (binding A for fixed-function
// drawing, B for vertex shaders).
struct ModelBinding {
    gfx8::VertexBuffer* vertexBuffer;
    gfx8::IndexBuffer* indexBuffer;
    int32_t baseVertex;
    int32_t baseIndex;
    int32_t stride;
    int32_t software;  // 1: a system-memory buffer, drawn with software processing
};

// A render model: its header, its blob and the parts of the blob.
struct ModelRModel {
    uint8_t header[kModelRModelHeaderSize];
    uint8_t* blob;
    ModelSegment* segments;
    int32_t segmentCount;
    uint8_t* skin;  // the 28-byte skin header of a skinned model, else null
    ModelItem* skinItems;
    int32_t skinItemCount;
    ModelItem* items;  // every item, the segments' or the skin's
    int32_t itemCount;
    ModelGroup* groups;  // every group, in the order of the items' lists
    int32_t groupCount;
    ModelMaterial* materials;
    int32_t materialCount;
    uint8_t* nodeRecords;  // 92 bytes per segment, or null
    ModelSpecial* specials;
    int32_t specialCount;
    ModelProjector* projectors;
    int32_t projectorCount;
    const uint8_t* matrices;  // the model's render matrices, shared by its RModels
    ModelBinding* binding;    // the model's binding A
    void* parts;              // the block that holds the arrays above
};
constexpr uint32_t kRModelFlags = 80, kRModelKind = 112;
constexpr uint8_t kRModelSkinned = 1, kRModelNodeRecords = 2;

// An occluder record: its 60 bytes (centre at 4, radius at 16, thinness at
// 44, computed) and its arrays.
struct ModelOccluder {
    uint8_t* bytes;
    const uint8_t* points;  // 3 floats each
    const uint8_t* planes;  // normal and distance, 4 floats each
    const uint8_t* faces;   // 12 bytes each
    int32_t pointCount, planeCount, faceCount;
};
constexpr uint32_t kOccCentre = 4, kOccRadius = 16, kOccThinness = 44;

// The addresses of the blocks a header copy describes, each of its pointer
// slot's meaning.
struct ModelBlocks {
    ModelCollision* collision;                 // 132
    uint8_t* vertices;                         // 140
    ModelRModel* rmodels[kModelRModelSlots];   // 144
    uint8_t* attachPoints;                     // 180
    uint8_t* lightInfo;                        // 184
    uint8_t* ctrlRegs;                         // 192
    uint8_t* matrices;                         // 200
    uint8_t* vertexStream;                     // 204: prefix, then data
    uint8_t* occluderData;                     // 212: the block of all occluders
    ModelOccluder* occluders;
};

// The header copy, where a ModelHandle points.
struct ModelHeader {
    uint8_t bytes[kModelHeaderSize];
    ModelBlocks blocks;
};
using ModelHandle = ModelHeader*;

inline int32_t gpm_HeaderI32(const ModelHeader* h, uint32_t offset) { return gpm_ReadI32(h->bytes + offset); }
inline uint32_t gpm_BlockFlags(const ModelHeader* h) { return gpm_ReadU32(h->bytes + kModelHdrFlags); }
inline int32_t gpm_RModelCount(const ModelHeader* h) { return gpm_HeaderI32(h, kModelHdrRModelCount); }
inline int32_t gpm_VertexCount(const ModelHeader* h) { return gpm_HeaderI32(h, kModelHdrVertexCount); }
inline int32_t gpm_AttachCount(const ModelHeader* h) { return gpm_HeaderI32(h, kModelHdrAttachCount); }
inline int32_t gpm_CtrlRegCount(const ModelHeader* h) { return gpm_HeaderI32(h, kModelHdrCtrlRegCount); }
inline int32_t gpm_MatrixCount(const ModelHeader* h) { return gpm_HeaderI32(h, kModelHdrMatrixCount); }
inline int32_t gpm_OccluderCount(const ModelHeader* h) { return gpm_HeaderI32(h, kModelHdrOccluderCount); }
// The light info's entries (48 bytes each) and their number.
inline int32_t gpm_LightEntryCount(const ModelHeader* h) {
    return h->blocks.lightInfo ? gpm_ReadI32(h->blocks.lightInfo + 36) : 0;
}
inline uint8_t* gpm_LightEntries(const ModelHeader* h) {
    return h->blocks.lightInfo ? h->blocks.lightInfo + kModelLightEntriesAt : nullptr;
}

// One per loaded model, on the manager's list.
struct ModelRecord {
    ModelRecord* next;
    ModelHeader header;
    char name[32];
    uint32_t loadFlags;
    uint32_t loadMask;  // the complement of the mask given
    ModelTextureRecord* textureRecords;
    int32_t textureRecordCount;
    int32_t extendedVertex;  // 0 kind 1, 1 skinned
    int32_t kind;            // 1, 2, 3; 0 when the header was refused
    int32_t anyShaderParts;
    int32_t indexCount;  // every group's and special record's indices
    int32_t memoryKind[2];  // bindings A and B: 0 none, 1 system, 2 video memory
    ModelBinding bindings[2];
    uint32_t vertexFormat;  // a fixed-function format or a declaration's shader handle
    int32_t buffersBuilt;
    ModelRecord* familyNext[2];  // the next model of its family queue, system and video
};

inline ModelRecord* gpm_RecordOf(ModelHandle handle) {
    return handle ? reinterpret_cast<ModelRecord*>(reinterpret_cast<uint8_t*>(handle) -
                                                   offsetof(ModelRecord, header))
                  : nullptr;
}
inline uint32_t gpm_VertexSize(int32_t kind) { return kind == 1 ? 44 : kind == 2 ? 48 : 60; }

// Mission lifetime: what the manager keeps of loaded models, and the
// settings the reader takes; reset by gpm_ResetFileWords.
struct ModelFileWords {
    ModelRecord* head;
    int32_t count;
    uint32_t tint;     // 0x00RRGGBB modulated into vertex colours; 0 none
    uint32_t variant;  // the model variant, 0 to 2
    // The manager's copy of the device's capabilities, masked by its options.
    int32_t hwTnL, hwVertexShaders, hwPixelShaders, paletteSkinning;
    // The largest vertex span and index count of a skinned group read.
    int32_t maxSkinSpan, maxSkinIndices;
    char diag[kModelDiagSize];  // the latest diagnostic line
};
extern ModelFileWords gpm_File;
void gpm_ResetFileWords();
// The latest diagnostic line, replaced.
void gpm_Diag(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reads the file into a zeroed record; 0, or -1 when the file is missing,
// refused or damaged (the record is then the caller's to free).
int32_t gpm_ReadModelFile(ModelRecord* record, const char* path);
// Frees every block the record owns, unlinks it and counts it down; the
// record itself stays the caller's.
void gpm_FreeModelData(ModelRecord* record);
// Every record on the list freed with what it owns (records the manager
// allocated).
void gpm_DestroyModels();
// A line per model without collision volumes, and per model with ladder
// volumes.
void gpm_LogBoundsAndLadders();
// The planes of an occluder seen from eye through matrix (row vectors,
// translation in the fourth row): silhouette-edge planes and back-face
// planes, four floats each, at most 128 of each.
void gpm_OccluderPlanes(const ModelOccluder* occ, const float* matrix, const float* eye, float* edgePlanes,
                        int32_t* edgePlaneCount, float* backPlanes, int32_t* backPlaneCount);
