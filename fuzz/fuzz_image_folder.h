// For the targets that read image files through the graphics layer: a
// private game folder with the global heaps, message boxes answered at
// once, and the layer open on the built-in null executor.
#pragma once

#include "fuzz_ghw.h"
#include "fuzz_support.h"
#include "gfx/glib2/ghw.h"
#include "runtime/file.h"
#include "runtime/sys.h"

inline int32_t fuzz_QuietBox(void*, const char*, const char*, uint32_t) { return kSysIdOk; }

inline void fuzz_OpenImageFolder(const char* templatePath) {
    fuzz_EnterScratchFolder(templatePath);
    fuzz_InitHeaps();
    file_ResetHandles();
    sys_SetMessageBoxHook(fuzz_QuietBox);
    fuzz_CreateGraphicsDevice();
}
