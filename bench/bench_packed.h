// The game folder a loading benchmark reads from, with the layer on the
// device core's null executor: a scratch folder as the working folder, the
// global heaps, a pack of the benchmark's files in pack slot 0, a window on
// SDL's offscreen driver and one device. All given back at exit.
#pragma once

#include <string>
#include <vector>

#include "pffpack/pff_write.h"
#include "platform/window/plat_window.h"
#include "runtime/pff.h"

struct BenchPacked {
    std::string folder;
    PffArchive* pack = nullptr;
    PlatWindow* window = nullptr;
    bool platform = false, layer = false;

    BenchPacked() = default;
    BenchPacked(const BenchPacked&) = delete;
    BenchPacked& operator=(const BenchPacked&) = delete;
    // Textures destroyed, the device and the layer shut down, the window,
    // the pack and the folder gone.
    ~BenchPacked();
    // The folder (named after the benchmark) and the heaps; false with the
    // reason in *error.
    bool OpenFolder(const char* name, std::string* error);
    // The entries written as the pack file, opened into slot 0.
    bool OpenPack(const char* file, const std::vector<PffWriteEntry>& entries, std::string* error);
    // A 640x480 window and device on the null executor.
    bool OpenDevice(const char* title, std::string* error);
};
