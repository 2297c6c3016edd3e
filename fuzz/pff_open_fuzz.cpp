// Writes its input as a pack file in a private folder, opens it, and loads
// every entry every way; the heaps must be as they were afterwards.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/file.h"
#include "runtime/mem.h"
#include "runtime/pff.h"
#include "runtime/sys.h"

namespace {

const char* const kInput = "input.pff";
std::string g_folder;

void check(bool ok) {
    if (!ok) std::abort();
}

void removeFolder() {
    if (!g_folder.empty()) std::filesystem::remove_all(g_folder);
}

struct Usage {
    uint32_t count, total, gaps;
};

Usage usage(MemHeap* h) {
    Usage u;
    mem_CurrentHeap = h;
    mem_GetStats(&u.count, &u.total, &u.gaps);
    mem_CurrentHeap = &mem_MainHeap;
    return u;
}

void loadEveryWay(const char* name, PffArchive* pack) {
    const int32_t size = pff_FileSize(name, pack);
    if (size < 0) {
        check(pff_Exists(name, pack) == 0);
        return;
    }
    check(pff_Exists(name, pack) == 1);
    check(pff_RawLoad(name, nullptr, pack) == size);
    if (void* block = pff_LoadFile(name, pack)) mem_FreeMem(block);
    check(pff_OpenEntry(name, pack) == 1);
    uint8_t buf[256];
    uint64_t streamed = 0;
    for (uint32_t n; (n = pff_Read(buf, sizeof buf, pack)) > 0;) streamed += n;
    check(streamed <= static_cast<uint64_t>(size));
    check(pff_Seek(0, 2, pack) == static_cast<uint32_t>(size));
    const int32_t part = pff_RawLoadBlock(name, buf, static_cast<uint32_t>(size) / 2, sizeof buf, pack);
    check(part >= 0 && part <= static_cast<int32_t>(sizeof buf));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/kestrel_fuzz_pff_XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) std::abort();
    g_folder = folder;
    std::atexit(removeFolder);
    SysMgr.mainHeapSize = 0x400000;
    SysMgr.sysHeapSize = 0x10000;
    SysMgr.tempHeapSize = kSysTempHeapSize;
    check(mem_Init() == 0 && mem_InitSys() == 0 && mem_InitTemp() == 0);
    file_ResetHandles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(kInput, "wb");
    check(f != nullptr);
    if (size) check(std::fwrite(data, 1, size, f) == size);
    std::fclose(f);
    const Usage mainBefore = usage(&mem_MainHeap), tempBefore = usage(&mem_TempHeap);
    if (PffArchive* pack = pff_Open(kInput)) {
        for (uint32_t i = 0; i < pack->header.entryCount; ++i) {
            char name[kPffNameBytes];
            std::snprintf(name, sizeof name, "%s", pack->entries[i].name);
            loadEveryWay(name, pack);
        }
        pff_Close(pack);
    }
    const Usage mainAfter = usage(&mem_MainHeap), tempAfter = usage(&mem_TempHeap);
    check(mainAfter.count == mainBefore.count && mainAfter.total == mainBefore.total);
    check(tempAfter.count == tempBefore.count && tempAfter.total == tempBefore.total);
    return 0;
}
