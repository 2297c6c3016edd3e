// Splits its input into a colour file and an alpha file, writes them as
// loose files of a private game folder under the names the loaders tell
// kinds by (the colour one also as the ".dds" and ".mdt" beside them when
// the first byte says so), and loads them with every texture loader on the
// layer's null executor. Each loader gives null or a live texture whose
// top level reads back; once every texture is released the heaps are as
// before, and no temporary texture is left.
//
// Input: byte 0 the switches (bit 0 a ".dds", bit 1 a ".mdt", bit 2 the disk
// first), bytes 1 and 2 the colour file's length, then the colour file, then
// the alpha file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "fuzz_image_folder.h"
#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gtexture.h"
#include "gfx/texload.h"
#include "runtime/file.h"

namespace {

void checkTexture(GTexture* t) {
    if (t == nullptr) return;
    fuzz_Check(GTexture::IsLive(t));
    int32_t w = 0, h = 0;
    fuzz_Check(GTexture::GetSize(t, &w, &h) == kGhwOk);
    if (t->texture == nullptr) return;
    fuzz_Check(w > 0 && h > 0);
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    fuzz_Check(GTexture::ReadPixels(t, pixels.data(), 0) == kGhwOk);
}

void loadAll() {
    for (const char* name : {"c.tga", "c.pcx", "c.PCX"}) {
        checkTexture(tex_LoadByName(name, 0, 0));
        checkTexture(tex_LoadBrightened(name, 1, 0));
        checkTexture(tex_LoadMask(name, 2, 0));
        checkTexture(tex_LoadAlphaFromBlue(name, 0, kTexInvertAlpha));
        checkTexture(tex_LoadColorAlpha(name, "a.pcx", 0, 0));
        checkTexture(tex_LoadAlphaAsColor(name, "a.pcx", 0, 0));
        checkTexture(tex_LoadBumpMap(name, 0, 0, 3.0f));
        checkTexture(tex_LoadBumpFromAlpha(name, "a.pcx", 0, 0, 3.0f));
    }
    checkTexture(tex_LoadByName("c.mdt", 0, 0));
    fuzz_Check(GTexture::FindByName("DXTTEMP") == nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_OpenImageFolder("/tmp/kestrel_fuzz_texload_XXXXXX");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint8_t switches = data[0];
    size_t colourSize = static_cast<size_t>(data[1] | data[2] << 8);
    data += 3;
    size -= 3;
    if (colourSize > size) colourSize = size;
    const uint8_t* alpha = data + colourSize;
    const size_t alphaSize = size - colourSize;
    for (const char* name : {"c.tga", "c.pcx", "c.PCX"}) fuzz_WriteFile(name, data, colourSize);
    fuzz_WriteFile("a.pcx", alpha, alphaSize);
    // The ".dds" and ".mdt" beside the names: there, or gone.
    fuzz_WriteFile("c.dds", data, colourSize);
    if ((switches & 1) == 0) std::remove("c.dds");
    fuzz_WriteFile("c.mdt", data, colourSize);
    if ((switches & 2) == 0) std::remove("c.mdt");
    file_SetLooseFirst((switches & 4) != 0 ? 1 : 0);

    const FuzzHeapUse mainBefore = fuzz_HeapUse(&mem_MainHeap), sysBefore = fuzz_HeapUse(&mem_SysHeap),
                      tempBefore = fuzz_HeapUse(&mem_TempHeap);
    loadAll();
    GTexture::DestroyAll();
    fuzz_Check(fuzz_HeapUse(&mem_MainHeap) == mainBefore);
    fuzz_Check(fuzz_HeapUse(&mem_SysHeap) == sysBefore);
    fuzz_Check(fuzz_HeapUse(&mem_TempHeap) == tempBefore);
    return 0;
}
