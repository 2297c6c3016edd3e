// The saved games in the game folder.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "mission/mission.h"
#include "runtime/ascii.h"

namespace {

bool save_IsSavedGameName(const char* name) {
    const size_t n = std::strlen(name);
    // The length test keeps the pointer from stepping before the start of a short name; ".bmx"
    // alone passes.
    return n >= 4 && ascii_SameIgnoringCase(name + n - 4, ".bmx");
}

}  // namespace

void save_DeleteGameFiles() { save_DeleteGameFilesExcept(nullptr); }

void save_DeleteGameFilesExcept(const char* keep) {
    DIR* folder = opendir(".");
    if (folder == nullptr) return;
    while (const dirent* e = readdir(folder)) {
        struct stat st;
        // lstat looks at the entry itself, so a link is skipped even when it points to a regular
        // file, as are folders.
        if (!save_IsSavedGameName(e->d_name) || lstat(e->d_name, &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // A null or empty name keeps nothing; the match here is case-sensitive.
        if (keep != nullptr && keep[0] != '\0' && std::strcmp(e->d_name, keep) == 0) continue;
        unlink(e->d_name);
    }
    closedir(folder);
}
