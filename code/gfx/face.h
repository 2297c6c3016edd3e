// Animated faces: up to 256 faces, one per person with a face model, each
// blending between nine expressions with moving eyes, once a game step. The
// three faces nearest the camera hold the three pairs of 256 x 256 render
// targets (a colour layer and a normal-map layer) and are rendered into
// them, which the person drawing then binds in place of the head's own
// textures. Face models are shared by every face of the same file.
//
// A FaceHandle is the slot index with bit 15 set (0: no face). Handles come
// from object records, which saves and peers carry: every operation takes
// handle & 0x7FFF and ignores an index outside the table.
#pragma once

#include <cstdint>

#include "gfx/grm.h"

struct DCB;
struct GTarget;

using FaceHandle = uint16_t;

constexpr int32_t kFaceSlots = 256;
constexpr int32_t kFaceModels = 64;
constexpr int32_t kFaceExpressions = 9;
constexpr int32_t kFaceTargetPairs = 3;
constexpr int32_t kFaceTargetSize = 256;
constexpr FaceHandle kFaceHandleBit = 0x8000;
constexpr int32_t kFaceDeadExpression = 5;  // "SURPRISE"
// The sort distance of a face without owner, or whose owner is inactive.
constexpr int64_t kFaceFarDistance = 0x40000000;
// Both layers' clear (in the normal map: flat normals), and the depth the
// device layer is passed (these targets have no depth buffer).
constexpr uint32_t kFaceTargetClear = 0x808080;
constexpr float kFaceClearDepth = 0.99996f;

struct FaceInstance {
    int32_t visible;        // holds a target pair this frame
    int32_t targetSlot;     // pair 0..2, or -1
    int32_t targetChanged;  // got another pair this frame: rendered at once
    DCB* owner;             // null for a freed slot
    int32_t posX, posY;     // the owner's position (16.16), from face_SetAnchor
    FaceModel* model;
    int32_t prevExpression, curExpression;
    float blend;  // 0..1 from the previous expression to the current one
    int32_t queuedExpression;   // -1 none
    int32_t queuedRepeats;      // more blend cycles the queued one stays
    int32_t defaultExpression;  // -1: one chosen by the clock
    float eyeX, eyeY;
    float eyeGoalX, eyeGoalY;  // random, each in [-1, 1)
    float lookX, lookY;        // the goal while looking at something
    float lookSteps;           // steps left to look; 0 when not looking
};

struct FaceTargetPair {
    GTarget* colour;
    GTarget* normal;
};

// Mission lifetime, in records that live for the process: the faces handed
// out (the count goes back to 0 only at a mission start), the models loaded,
// the target pairs and the two frame counters. face_ResetProcess constructs
// them as at start-up.
struct FaceWords {
    FaceInstance faces[kFaceSlots];
    int32_t faceCount;
    FaceModel models[kFaceModels];
    int32_t modelCount;
    FaceTargetPair targets[kFaceTargetPairs];
    uint32_t renderFrame;  // staggers the renders
    uint32_t eyeFrame;     // times the eyes' random goals
};
extern FaceWords face_Words;
void face_ResetProcess();

// The faces' own generator: 0..32767 a draw. Seeded once at start-up; tests
// seed it again.
int32_t face_Random();
void face_SeedRandom(uint32_t seed);

extern const char* const face_ExpressionNames[kFaceExpressions];

FaceInstance* face_InitInstance(FaceInstance* slot);
void face_ResetAll();
void face_ResetInstances();
// The model of a file name: folders dropped, the extension made ".GRM", the
// name kept in 31 characters; an earlier model of that name (ignoring case)
// is shared. -1 when the file does not load or 64 models are loaded.
int32_t face_LoadModel(const char* name);
FaceHandle face_Create(DCB* owner, const char* name);
// The slot of the handle emptied (its owner forgets the handle); nothing
// for 0.
void face_Free(FaceHandle handle);
// The owner's position (16.16) that the face sorts by, once a game step.
void face_SetAnchor(FaceHandle handle, int32_t x, int32_t y);
void face_SetDefaultExpression(FaceHandle handle, int32_t expression);
void face_QueueExpression(FaceHandle handle, int32_t expression, int32_t repeats);
void face_LookAt(FaceHandle handle, float x, float y, int32_t steps);
// The current expression; -1 for an index outside the table.
int32_t face_GetExpression(FaceHandle handle);
int32_t face_FindExpression(const char* name);

// One game step of one face.
void face_Animate(FaceInstance* face);
void face_UpdateAll();
// The three nearest faces of the camera position (16.16) get pairs 0 to 2.
void face_AssignTargets(int32_t cameraX, int32_t cameraY);
// One face into its pair, when it is its turn; the face of the local
// object renders every frame.
void face_Render(int32_t slot, const DCB* localObject);
// Once a drawn frame, outside a scene, before the world is drawn: the
// targets assigned from the camera position (16.16), then every visible
// face rendered.
void face_RenderAll(int32_t cameraX, int32_t cameraY, const DCB* localObject);
void face_BindTextures(FaceHandle handle);
void face_UnbindTextures();

void face_CreateTargets();
void face_ReleaseTargets();
void face_LoadAllModelTextures();
void face_ReleaseAllModelTextures();
void face_FreeAllModels();
