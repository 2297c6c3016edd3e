// The models and the game side of the graphics layer as a running mission
// uses them beside the device layer (gfx/glib2/ghw.h, and the images of
// gfx/glib2/gsurfaces.h): the models' buffers and textures, the faces'
// per-step animation, the texture boxes, the environment cubes and the
// model draws' two switches.
#pragma once

#include <cstdint>

#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gsurfaces.h"
#include "runtime/math_fixed.h"

// The model manager: every model freed with its buffers and shaders; the
// models' materials and textures released; their buffers released.
void gpm_UnloadAll();
// The packed colour (0xRRGGBB) the model reader gives model vertices.
void gpm_SetVertexRgb(uint32_t colour);
void gpm_FreeTextures();
void gpm_ReleaseBuffers();

// The animated faces (their whole interface is gfx/face.h): every face
// animated (once a step), the face models' textures, the faces' render
// targets, and the face models freed.
void face_UpdateAll();
void face_ReleaseAllModelTextures();
void face_ReleaseTargets();
void face_FreeAllModels();

// A person's face made from its definition's graphic name: its handle
// (index | 0x8000), 0 when none is made.
struct DCB;
uint16_t face_Create(DCB* object, const char* graphic);

// Every texture box emptied, and the environment cubes freed.
void texbox_ClearAll();
void gsys_FreeEnvCubes();

// The segmented-draw and skinned-draw switches, flipped; the new value.
int32_t model_ToggleSegmentedDraw();
int32_t model_ToggleSkinnedDraw();
// Both switches back to their values at program start (on).
void model_ResetDraws();

// The level-of-detail option of the mission file: which variant of faces
// with per-variant data the model reader takes.
void gpm_SetLodOption(uint32_t option);

// A loaded model's bounds in model space (16.16), its bounding radius, and
// the position of its attach point of a name in its attach-point list (-1
// when it has none of that name).
struct ModelRecord;
void gpm_GetModelBounds(const ModelRecord* model, FixVec* min, FixVec* max);
int32_t gpm_GetModelRadius(const ModelRecord* model);
// The normal of a collision face of a part, as the model holds it (three
// signed 16-bit components, 0x4000 long, in the part's space); -1 when the
// model has no such part or face.
int32_t gpm_GetFaceNormal(const ModelRecord* model, int32_t part, int32_t face, FixVec* normal);
int32_t gpm_FindAttachIndex(const ModelRecord* model, const char* name);
