// Face models: a flat face picture with a 2D triangle mesh laid over it.
// Named gestures move the mesh vertices linked to their parameters by fixed
// offsets; a face is drawn by blending two gestures, every triangle sampled
// at its corners' rest positions but drawn at their moved ones, with two
// eyeball quads moved by an eye offset on top.
//
// The .GRM file is a keyword text file, lines ending at LF or CR LF. Each
// line is cut to 1000 characters and split into at most 30 words: blanks,
// commas and tabs separate words (runs of them count once), a double quote
// starts or ends a quoted part in which separators are kept (the quotes
// belong to no word), and separators that end a line give one more, empty
// word. Lines without words and lines whose first word begins with "/" are
// skipped; the first word is the keyword, compared ignoring case; unknown
// keywords are ignored. Arguments a line leaves out read as 0 or empty.
//
//   basetexture FILE           the face picture (its ".MDT" is the normal map)
//   eyetexture EYEBALL MASK    both or neither
//   vertices N                 room for N vertices; the vertex count
//   vertex I X Y NAME          0 <= I < count; X, Y in face units (0..1)
//   triangles N / tri I A B C  A, B, C vertex indices below the vertex count
//   gestures N / gesture I NAME  gesture I named, and the current gesture
//   parameters N               of the current gesture, at most 32
//   parm I DX DY NAME          parameter I of the current gesture
//   eyes                       no effect
//   eyesize W H / eye1center X Y / eye2center X Y / eyelimits X Y
//
// Index lines out of range, counts below 0, and "parameters" or "parm"
// before any "gesture" are ignored; nothing malformed fails a load. A
// vertex follows every gesture parameter that bears its own name.
#pragma once

#include <cstddef>
#include <cstdint>

struct GTexture;
struct GMaterial;

constexpr int32_t kGrmNameSize = 32;      // a model's name, a gesture's
constexpr int32_t kGrmPathSize = 260;
constexpr int32_t kGrmItemNameSize = 31;  // a vertex's, a parameter's
constexpr int32_t kGrmGestureParameters = 32;
constexpr int32_t kGrmParameterNames = 64;  // "xxx" (no parameter) and 63 more
constexpr int32_t kGrmWordsMax = 30;
constexpr int32_t kGrmLineMax = 1000;

// grm_Load's results.
constexpr int32_t kGrmOk = 0;
constexpr int32_t kGrmNoFile = 1;    // missing, or its size unknown
constexpr int32_t kGrmNoMemory = 2;  // no room for the file's copy

struct GrmVertex {
    float x, y;  // rest position in face units, also its texture coordinates
    char name[kGrmItemNameSize];
    uint8_t parameter;  // into the parameter names; 0: moved by no gesture
};

struct GrmParameter {
    char name[kGrmItemNameSize];
    uint8_t parameter;
    float dx, dy;  // given to every vertex linked to the parameter
};

struct GrmGesture {
    char name[kGrmNameSize];  // an expression name such as "NORMAL"
    GrmParameter parameters[kGrmGestureParameters];
    int32_t parameterCount;
};

struct GrmTriangle {
    uint32_t index[3];
};

struct FaceModel {
    char name[kGrmNameSize];  // the bare file name with ".GRM"
    char baseTexturePath[kGrmPathSize];
    char eyeMaskPath[kGrmPathSize];
    char eyeTexturePath[kGrmPathSize];
    GTexture* baseTexture;
    GMaterial* baseMaterial;
    GTexture* normalTexture;
    GMaterial* normalMaterial;
    GTexture* eyeMaskTexture;
    GTexture* eyeTexture;
    GMaterial* eyeMaterial;  // eyeball, then mask
    GrmVertex* vertices;
    int32_t vertexRoom, vertexCount;
    GrmTriangle* triangles;
    int32_t triangleRoom, triangleCount;
    GrmGesture* gestures;
    int32_t gestureRoom, gestureCount;
    float eye1CenterX, eye1CenterY, eye2CenterX, eye2CenterY;
    float eyeSizeX, eyeSizeY;  // half width and half height of an eye quad
    float eyeLimitX, eyeLimitY;
    int32_t gestureA, gestureB;  // blended from and to; -1 none
    float eyeOffsetX, eyeOffsetY;
};

// One line's words; unused entries point to an empty text. The texts live
// in the record's own buffer.
struct GrmWords {
    int32_t count;
    const char* word[kGrmWordsMax];
    char buffer[kGrmLineMax + kGrmWordsMax + 1];
};

// What a file's lines share while it loads.
struct GrmParse {
    int32_t currentGesture;  // -1 until a "gesture" line
};

// Process lifetime: the rectangle the next draws fill (only its size counts).
struct GrmDrawRect {
    int32_t x, y, width, height;
};
extern GrmDrawRect grm_DrawRect;
void grm_ResetProcess();

void grm_InitModel(FaceModel* model);
// The eye defaults, the file read and the parameter names linked; the
// model's name and textures are kept, its arrays and values start afresh.
int32_t grm_Load(FaceModel* model, const char* fileName);
int32_t grm_ReadFile(FaceModel* model, const char* fileName);
// Every line of a whole file's text, each line split and applied.
void grm_ParseText(FaceModel* model, const char* text, size_t size);
// The words of at most length bytes of a line (the first 1000 are looked at).
int32_t grm_SplitWords(const char* line, size_t length, GrmWords* out);
int32_t grm_ParseLine(FaceModel* model, GrmParse* parse, const GrmWords* words, int32_t lineNumber);
// Each gesture parameter's index to the first parameter name equal to its
// own, each vertex's to the last (0 when none; names past 64 take 0).
void grm_LinkParameters(FaceModel* model);

// What follows the last "/" or "\\" of a path.
const char* grm_BareName(const char* path);
void grm_LoadTextures(FaceModel* model);
void grm_ReleaseTextures(FaceModel* model);
// The arrays freed; the counts stay.
void grm_FreeData(FaceModel* model);

void grm_SelectGestures(FaceModel* model, const char* fromName, const char* toName);
void grm_SetEyeOffset(FaceModel* model, float x, float y);
void grm_SetDrawRect(int32_t x, int32_t y, int32_t width, int32_t height);
// The vertex's position blended from gesture A (1 - blend) to gesture B.
void grm_MorphVertex(const FaceModel* model, const GrmVertex* vertex, float* outX, float* outY, float blend);

// The strip of eye 0 or 1 in draw-rectangle pixels: corners top left, top
// right, bottom left, bottom right; eyeball and mask coordinates.
struct TLVertex;
void grm_BuildEye(const FaceModel* model, int32_t eye, TLVertex out[4]);
// Into the current target: pass 0 the picture and the eyes, 1 the normal map.
void grm_Draw(const FaceModel* model, float blend, int32_t pass);
