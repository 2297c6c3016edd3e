// Folders of one test's own below the test's working folder, in "scratch/",
// named after their kind, the test and the process, so that tests running
// side by side never share one.
#pragma once

#include <filesystem>

// A fresh, empty folder; the caller removes it.
std::filesystem::path scratch_Folder(const char* kind);

// A fresh folder made the working folder while it lives; afterwards the
// working folder before is current again and the folder is gone.
class ScratchFolder {
public:
    explicit ScratchFolder(const char* kind);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path home, folder;
};
