/*
 * Fills the one particle manager with definitions from loose .ptl files, then from the pack in
 * slot 0. particle_LoadDefinitions makes the heap, the manager and the handle array when they are
 * missing, then reads both sources and sets the loaded flag, which turns later calls away. Packed
 * entries pass through a temporary buffer and are unscrambled there when a key is given.
 * particle_ResetProcess takes all of this down so that a later load starts afresh.
 */
#include "particles/ptl_load.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "mission/mission.h"
#include "runtime/ascii.h"
#include "runtime/defread.h"
#include "runtime/file.h"
#include "runtime/game/game.h"
#include "runtime/mem.h"
#include "runtime/pff.h"

ParticleManager* ptl_Manager = nullptr;
MemHeap ptl_WrapHeap{};
// True only after mem_InitHeap succeeded; the manager and the handle array are made on that heap.
bool ptl_WrapReady = false;
PtlArray ptl_EffectHandles{};
bool ptl_HandlesMade = false;
int32_t ptl_HandlesUsed = 0;

void particle_ResetProcess() {
    // The manager and the handles were made on the wrap heap, so both go before the heap is
    // released.
    particle_ManagerDelete(ptl_Manager);
    ptl_Manager = nullptr;
    if (ptl_HandlesMade) ptl_ArrayFree(&ptl_EffectHandles);
    ptl_EffectHandles = PtlArray{};
    ptl_HandlesMade = false;
    ptl_HandlesUsed = 0;
    mem_ReleaseHeap(&ptl_WrapHeap);
    ptl_WrapReady = false;
}

namespace {

constexpr const char* kPtlFolder = "ptl";
constexpr const char* kTextureFolder = "tga/";
constexpr size_t kScramblePrefix = 4;

bool isFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Names in the folder, in byte order.
std::vector<std::string> listFolder(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d)) names.emplace_back(e->d_name);
        closedir(d);
    }
    // readdir promises no order; sorting makes the load order the same on every file system.
    std::sort(names.begin(), names.end());
    return names;
}

// The extension from the last dot is ".ptl", ignoring case.
bool isPtlName(const char* name) {
    // Only the last dot counts: "a.b.PTL" passes, while "a.ptl.bak" is compared as ".bak" and
    // fails.
    const char* dot = std::strrchr(name, '.');
    return dot && ascii_SameIgnoringCase(dot, ".ptl");
}

// The game folder's "ptl" folder, the exact name first.
std::string findPtlFolder() {
    if (isFolder(kPtlFolder)) return kPtlFolder;
    // For file systems that tell case apart. Of "PTL" and "Ptl" the first wins, as capitals sort
    // lower in byte order.
    for (const std::string& name : listFolder("."))
        if (ascii_SameIgnoringCase(name.c_str(), kPtlFolder) && isFolder(name)) return name;
    return {};
}

void loadLooseFiles(ParticleManager* manager) {
    const std::string folder = findPtlFolder();
    if (folder.empty()) return;
    for (const std::string& name : listFolder(folder)) {
        const std::string path = folder + "/" + name;
        // The file test also drops a folder whose name ends in ".ptl".
        if (!isPtlName(name.c_str()) || !isFile(path)) continue;
        particle_ManagerLoadFile(manager, path.c_str());
        loading_Tick();
    }
}

void loadPackedFiles(ParticleManager* manager, uint32_t key) {
    const PffArchive* pack = file_GetPackSlot(0);
    if (!pack || !pack->entries) return;
    for (uint32_t i = 0; i < pack->header.entryCount; ++i) {
        const PffEntry& entry = pack->entries[i];
        // One byte more than the entry's name field, so a name that fills the field still ends in
        // a zero.
        char name[kPffNameBytes + 1] = {};
        std::memcpy(name, entry.name, kPffNameBytes);
        if (!entry.present || !isPtlName(name)) continue;
        const int32_t size = file_FileSizeEx(name);
        // With a key, an entry must at least hold the four prefix bytes, or the length after them
        // would wrap around.
        if (size <= 0 || (key != 0 && static_cast<size_t>(size) < kScramblePrefix)) continue;
        auto* buffer = static_cast<char*>(mem_GetMem(static_cast<uint32_t>(size), 16, 0));
        if (!buffer) continue;
        const int32_t read = file_RawLoaderEx(name, buffer, size);
        // A file that changed size since it was asked is read only as far as both go.
        const size_t length = static_cast<size_t>(std::clamp(read, 0, size));
        // The prefix is skipped and not unscrambled: an entry of 100 bytes hands 96 to the
        // manager. A read that falls short of four bytes loads nothing. Without a key the whole
        // buffer is text.
        if (key != 0 && length >= kScramblePrefix) {
            data_Unscramble(buffer + kScramblePrefix, static_cast<int32_t>(length - kScramblePrefix), key);
            particle_ManagerLoadBuffer(manager, buffer + kScramblePrefix, length - kScramblePrefix, name);
        } else if (key == 0) {
            particle_ManagerLoadBuffer(manager, buffer, length, name);
        }
        mem_FreeMem(buffer);
        loading_Tick();
    }
}

}  // namespace

int32_t particle_ManagerLoadFile(ParticleManager* manager, const char* path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened counts as 0; otherwise the answer is that of
    // particle_ManagerAddSections.
    if (!in) return 0;
    std::vector<DefSection> sections;
    defparse_ReadSections(sections, in);
    return particle_ManagerAddSections(manager, sections, path);
}

bool particle_ManagerIsLoaded(const ParticleManager* manager) { return manager->loaded; }

void particle_ManagerSetLoaded(ParticleManager* manager, bool loaded) { manager->loaded = loaded; }

void particle_ManagerSetTextureFolder(ParticleManager* manager, const char* folder) {
    std::snprintf(manager->textureFolder, sizeof manager->textureFolder, "%s", folder ? folder : "");
}

int32_t particle_LoadDefinitions(uint32_t key) {
    if (!ptl_WrapReady) {
        // A failure leaves ptl_WrapReady false, so the next call tries again.
        if (mem_InitHeap(&ptl_WrapHeap, kPtlWrapFirstId, kPtlWrapSize, "particle wrap") != 0) return 0;
        ptl_WrapReady = true;
    }
    if (!ptl_Manager) ptl_Manager = particle_ManagerCreate(&ptl_WrapHeap);
    // The heap and manager exist by now even when sys_NoParticles stops the load; loaded stays
    // false, so a later call can still load.
    if (!ptl_Manager || ptl_Manager->loaded || sys_NoParticles) return 0;
    if (!ptl_HandlesMade) {
        ptl_HandlesMade =
            ptl_ArrayInit(&ptl_EffectHandles, &ptl_WrapHeap, sizeof(EffectDef*), kPtlHandlesFirst);
        ptl_HandlesUsed = 0;
    }
    particle_RegisterPlainSystems(ptl_Manager);
    particle_RegisterTopAlignSystems(ptl_Manager);
    particle_ManagerSetTextureFolder(ptl_Manager, kTextureFolder);
    loadLooseFiles(ptl_Manager);
    loadPackedFiles(ptl_Manager, key);
    // Set even when neither source held a definition, so the folders and the pack are not searched
    // again.
    ptl_Manager->loaded = true;
    // Every path returns 0, so a caller learns whether the load ran from the manager's loaded
    // flag.
    return 0;
}
