/*
 * Prepares a loading benchmark's surroundings in steps that each return false with a reason.
 * OpenFolder comes first: it makes the scratch folder the working folder, where a relative pack
 * name then lands, and sets up the heaps and file handles. OpenPack fills slot 0 and OpenDevice
 * adds the window and device. The destructor checks which steps were reached before giving them
 * back.
 */
#include "bench_packed.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gtexture.h"
#include "runtime/file.h"
#include "runtime/mem.h"
#include "runtime/sys.h"

namespace {

PlatResult bench_WindowProc(PlatWindow* w, uint32_t m, PlatWParam wp, PlatLParam lp) {
    return plat_DefWindowProc(w, m, wp, lp);
}

bool fail(std::string* error, const char* why) {
    *error = why;
    return false;
}

}  // namespace

BenchPacked::~BenchPacked() {
    // Goes first, while the device the textures may belong to still exists.
    GTexture::DestroyAll();
    if (layer) {
        Ghw::Shutdown();
        Ghw::ReleaseD3D();
    }
    if (window != nullptr) plat_DestroyWindow(window);
    if (platform) plat_Quit();
    file_ResetHandles();
    if (pack != nullptr) pff_Close(pack);
    if (!folder.empty()) std::filesystem::remove_all(folder);
}

bool BenchPacked::OpenFolder(const char* name, std::string* error) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string path = std::string("/tmp/kestrel_bench_") + name + "_XXXXXX";
    // mkdtemp fills in the X's inside the string's own buffer, so path holds the real name
    // afterwards.
    if (!mkdtemp(path.data()) || chdir(path.c_str()) != 0) return fail(error, "no game folder");
    folder = path;
    if (mem_InitGlobalHeaps(kSysMainHeapSize, kSysSysHeapSize, kSysTempHeapSize) != 0)
        return fail(error, "no heaps");
    file_ResetHandles();
    return true;
}

bool BenchPacked::OpenPack(const char* file, const std::vector<PffWriteEntry>& entries, std::string* error) {
    if (!pffwrite_Pack(file, entries).empty()) return fail(error, "the pack cannot be written");
    pack = pff_Open(file);
    if (pack == nullptr) return fail(error, "the pack cannot be read");
    file_SetPackSlot(0, pack);
    return true;
}

bool BenchPacked::OpenDevice(const char* title, std::string* error) {
    if (plat_Init() != 0) return fail(error, "no window layer");
    platform = true;
    window = plat_CreateWindow({title, 0, 0, 640, 480, 0, bench_WindowProc});
    if (window == nullptr) return fail(error, "no window");
    if (Ghw::Init() != kGhwOk) return fail(error, "Ghw::Init failed");
    // Noted before CreateDevice, so a failure there still gets the layer shut down.
    layer = true;
    if (Ghw::CreateDevice(nullptr, window, 0, 640, 480, 1, 1, 32, 0) != kGhwOk)
        return fail(error, "Ghw::CreateDevice failed");
    return true;
}
