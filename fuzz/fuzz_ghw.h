// Shared by the fuzz targets of the graphics layer: the layer started once
// a process as the program starts it, with a 64 x 48 device on the built-in
// null executor.
#pragma once

#include <unistd.h>

#include <cstdlib>

#include "fuzz_support.h"
#include "gfx/glib2/ghw.h"
#include "platform/gfx8/core/profile.h"
#include "platform/gfx8/gfx8.h"

// Process lifetime: the folder the device log goes to.
struct FuzzGhwFolder {
    char path[32] = "/tmp/ghw_fuzz_XXXXXX";
    bool open = false;
};
inline FuzzGhwFolder fuzz_GhwFolder;

inline void fuzz_RemoveGhwFolder() {
    unlink("ghw.txt");
    rmdir(fuzz_GhwFolder.path);
}

// The layer on the null executor with a 64 x 48 device. Released textures
// are freed, not kept to catch a later use: millions of loads would
// otherwise hold their records.
inline void fuzz_CreateGraphicsDevice() {
    gfx8::Profile profile = gfx8::gfx8_DefaultProfile();
    profile.strict = false;
    gfx8::gfx8_SetProfileRecord(profile);
    // With no window host any handle but null is a window.
    static int window;
    fuzz_Check(Ghw::Init() == kGhwOk);
    fuzz_Check(Ghw::CreateDevice(nullptr, &window, 0, 64, 48, 1, 1, 32, 0) == kGhwOk);
}

inline void fuzz_OpenGraphicsLayer() {
    if (fuzz_GhwFolder.open) return;
    fuzz_GhwFolder.open = true;
    // A failed load writes a line to the device log in the working folder:
    // there, the log is a sink.
    fuzz_Check(mkdtemp(fuzz_GhwFolder.path) != nullptr && chdir(fuzz_GhwFolder.path) == 0);
    fuzz_Check(symlink("/dev/null", "ghw.txt") == 0);
    std::atexit(fuzz_RemoveGhwFolder);
    fuzz_CreateGraphicsDevice();
}
