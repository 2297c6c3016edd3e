// Loads untrusted bytes as a texture through the graphics layer's memory
// entry point, under the flag words the game and its tools use, on a device
// that takes DXT and on one that does not: each load gives a texture with a
// device texture of the size it reports, or nothing at all, and releasing it
// leaves no texture and no counted bytes behind.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_ghw.h"
#include "gfx/glib2/ghw_local.h"
#include "gfx/glib2/gtexture.h"
#include "platform/gfx8/gfx8.h"

using namespace gfx8;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    fuzz_OpenGraphicsLayer();
    const uint32_t flagWords[] = {0,
                                  GTF_HALF,
                                  GTF_QUARTER | GTF_MAX128,
                                  GTF_NATIVE,
                                  GTF_NATIVE | GTF_SYSMEM,
                                  GTF_NATIVE | GTF_QUARTER | GTF_ALPHA4};
    for (uint32_t dxt : {1u, 0u}) {
        ghw_Object.m_bDxt3 = dxt;
        ghw_Object.m_b16BitTextures = dxt ^ 1;
        for (uint32_t flags : flagWords) {
            GTexture* t = GTexture::CreateFromMemory("fuzz", data, static_cast<uint32_t>(size), 0, flags);
            if (!t) {
                fuzz_Check(GTexture::FindByName("fuzz") == nullptr);
                continue;
            }
            SurfaceDesc top{};
            fuzz_Check(t->texture != nullptr && t->texture->GetLevelDesc(0, &top) == OK);
            fuzz_Check(top.Width == static_cast<uint32_t>(t->width) &&
                       top.Height == static_cast<uint32_t>(t->height));
            fuzz_Check(t->byteSize == top.Width * top.Height * 4 && GTexture::LiveBytes() == t->byteSize);
            // Small enough to read back: level 0 fills exactly its pixels.
            if (top.Width * top.Height <= 4096) {
                std::vector<uint32_t> out(top.Width * top.Height + 1, 0x5EEDu);
                GTexture::ReadPixels(t, out.data(), 0);
                fuzz_Check(out.back() == 0x5EEDu);
            }
            fuzz_Check(GTexture::Release(t) == kGhwOk);
            fuzz_Check(GTexture::FindByName("fuzz") == nullptr && GTexture::LiveBytes() == 0);
        }
    }
    return 0;
}
