// Loads untrusted bytes as a texture through the graphics layer's memory
// entry point, under the flag words the game and its tools use, on a device
// that takes DXT and on one that does not: each load gives a texture with a
// device texture of the size it reports, or nothing at all, and releasing it
// leaves no texture and no counted bytes behind.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "gfx/glib2/ghw_local.h"
#include "gfx/glib2/gtexture.h"
#include "platform/gfx8/core/profile.h"
#include "platform/gfx8/gfx8.h"

using namespace gfx8;

namespace {

// Process lifetime: the folder the device log goes to.
struct FuzzFolder {
    char path[32] = "/tmp/gtexture_fuzz_XXXXXX";
    bool open = false;
};
FuzzFolder fuzzFolder;

void removeFolder() {
    unlink("ghw.txt");
    rmdir(fuzzFolder.path);
}

// The graphics layer started as the program starts it, with a device on
// the built-in null executor.
void openDevice() {
    if (fuzzFolder.open) return;
    fuzzFolder.open = true;
    // A failed load writes a line to the device log in the working folder:
    // there, the log is a sink.
    fuzz_Check(mkdtemp(fuzzFolder.path) != nullptr && chdir(fuzzFolder.path) == 0);
    fuzz_Check(symlink("/dev/null", "ghw.txt") == 0);
    std::atexit(removeFolder);
    // Released textures are freed, not kept to catch a later use: millions
    // of loads would otherwise hold their records.
    Profile profile = gfx8_DefaultProfile();
    profile.strict = false;
    gfx8_SetProfileRecord(profile);
    static int window;
    fuzz_Check(Ghw::Init() == kGhwOk);
    fuzz_Check(Ghw::CreateDevice(nullptr, &window, 0, 64, 48, 1, 1, 32, 0) == kGhwOk);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    openDevice();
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
