// Reads untrusted bytes as a face model file from a private game folder,
// then blends its first two gestures (and two expression names) and draws
// both passes into a 256 x 256 rectangle on the layer's null executor: a
// load gives 0 with every count inside its room, the draws stay inside the
// arrays, and freeing the model gives the heap back as it was.
#include <cstddef>
#include <cstdint>

#include "fuzz_image_folder.h"
#include "gfx/glib2/ghw.h"
#include "gfx/grm.h"
#include "runtime/file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool open = false;
    if (!open) {
        open = true;
        fuzz_OpenImageFolder("/tmp/grm_fuzz_XXXXXX");
    }
    fuzz_WriteFile("f.grm", data, size);
    const FuzzHeapUse before = fuzz_HeapUse(&mem_MainHeap);
    FaceModel model;
    grm_InitModel(&model);
    fuzz_Check(grm_Load(&model, "f.grm") == kGrmOk);
    fuzz_Check(model.vertexCount >= 0 && model.vertexCount <= model.vertexRoom);
    fuzz_Check(model.triangleCount >= 0 && model.triangleCount <= model.triangleRoom);
    fuzz_Check(model.gestureCount >= 0 && model.gestureCount <= model.gestureRoom);
    const char* first = model.gestureCount > 0 ? model.gestures[0].name : "NORMAL";
    const char* second = model.gestureCount > 1 ? model.gestures[1].name : "HAPPY";
    grm_SetDrawRect(0, 0, 256, 256);
    grm_SetEyeOffset(&model, 0.02f, -0.01f);
    fuzz_Check(Ghw::BeginScene() == kGhwOk);
    for (const float blend : {0.0f, 0.5f, 1.0f}) {
        grm_SelectGestures(&model, first, second);
        grm_Draw(&model, blend, 1);
        grm_SelectGestures(&model, "SURPRISE", "sad");
        grm_Draw(&model, blend, 0);
    }
    Ghw::EndScene();
    grm_FreeData(&model);
    fuzz_Check(fuzz_HeapUse(&mem_MainHeap) == before);
    return 0;
}
