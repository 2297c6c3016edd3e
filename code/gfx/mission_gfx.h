// The graphics layer and models as a running mission uses them: the device
// log, the device-loss callbacks and the objects a mission's end releases,
// the models' buffers and textures, the faces' per-step animation, the
// texture boxes, the environment cubes and the model draws' two switches.
#pragma once

#include <cstdint>

namespace Ghw {
// Appends a text to the device log; 0.
int32_t Log(const char* text);
// Called before and after a lost device is reset; none removes them.
void SetDeviceCallbacks(void (*preReset)(), void (*postReset)());
// Every image, material and texture object of the layer; 0.
int32_t DestroyAllObjects();
}  // namespace Ghw

class GImage {
public:
    // Destroys and frees an image; -1 for none.
    static int32_t Release(GImage* image);
};

// The model manager: every model freed with its buffers and shaders; the
// models' materials and textures released; their buffers released.
void gpm_UnloadAll();
void gpm_FreeTextures();
void gpm_ReleaseBuffers();

// The animated faces: every face animated (once a step), the face models'
// textures, the faces' render targets, and the face models freed.
void face_UpdateAll();
void face_ReleaseAllModelTextures();
void face_ReleaseTargets();
void face_FreeAllModels();

// Every texture box emptied, and the environment cubes freed.
void texbox_ClearAll();
void gsys_FreeEnvCubes();

// The segmented-draw and skinned-draw switches, flipped; the new value.
int32_t model_ToggleSegmentedDraw();
int32_t model_ToggleSkinnedDraw();
