// Writes its input as a pack file in a private folder, opens it, and loads
// every entry every way; the heaps must be as they were afterwards. The
// open's report must agree with the bytes: a pack that gives none says why,
// and one that opens counts exactly the entries that are never found.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fuzz_support.h"
#include "runtime/file.h"
#include "runtime/le32.h"
#include "runtime/pff.h"

namespace {

const char* const kInput = "input.pff";

void loadEveryWay(const char* name, PffArchive* pack) {
    const int32_t size = pff_FileSize(name, pack);
    if (size < 0) {
        fuzz_Check(pff_Exists(name, pack) == 0);
        return;
    }
    fuzz_Check(pff_Exists(name, pack) == 1);
    fuzz_Check(pff_RawLoad(name, nullptr, pack) == size);
    if (void* block = pff_LoadFile(name, pack)) mem_FreeMem(block);
    fuzz_Check(pff_OpenEntry(name, pack) == 1);
    uint8_t buf[256];
    uint64_t streamed = 0;
    for (uint32_t n; (n = pff_Read(buf, sizeof buf, pack)) > 0;) streamed += n;
    fuzz_Check(streamed <= static_cast<uint64_t>(size));
    fuzz_Check(pff_Seek(0, 2, pack) == static_cast<uint32_t>(size));
    const int32_t part = pff_RawLoadBlock(name, buf, static_cast<uint32_t>(size) / 2, sizeof buf, pack);
    fuzz_Check(part >= 0 && part <= static_cast<int32_t>(sizeof buf));
}

// The damage the bytes show by themselves, or Opened when the header and
// table fit the file.
PffOpenStatus damageOf(const uint8_t* data, size_t size) {
    if (size < 4) return PffOpenStatus::ShortHeader;
    const uint32_t headerBytes = le32_Read(data) < kPffHeaderBytes ? le32_Read(data) : kPffHeaderBytes;
    if (size < headerBytes) return PffOpenStatus::ShortHeader;
    uint8_t head[kPffHeaderBytes] = {};
    std::memcpy(head, data, headerBytes);
    const uint32_t count = le32_Read(head + 8), entrySize = le32_Read(head + 12);
    if (count > 0 && entrySize == 0) return PffOpenStatus::NoEntrySize;
    const uint64_t end = uint64_t{le32_Read(head + 16)} + uint64_t{count} * entrySize;
    return end > size ? PffOpenStatus::TablePastEnd : PffOpenStatus::Opened;
}

void checkOpened(const PffArchive* pack, const PffOpenReport& report, size_t size) {
    fuzz_Check(report.status == PffOpenStatus::Opened && report.error == 0);
    fuzz_Check(report.fileSize == size && pack->fileSize == size);
    fuzz_Check(report.entryCount == pack->header.entryCount);
    uint32_t lost = 0;
    for (uint32_t i = 0; i < pack->header.entryCount; ++i) lost += !pff_EntryFits(&pack->entries[i], size);
    fuzz_Check(report.lostEntries == lost);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_EnterScratchFolder("/tmp/kestrel_fuzz_pff_XXXXXX");
    fuzz_InitHeaps();
    file_ResetHandles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_WriteFile(kInput, data, size);
    const FuzzHeapUse mainBefore = fuzz_HeapUse(&mem_MainHeap), tempBefore = fuzz_HeapUse(&mem_TempHeap);
    PffOpenReport report;
    const PffOpenStatus damage = damageOf(data, size);
    char text[kPffReportTextSize];
    if (PffArchive* pack = pff_Open(kInput, &report)) {
        fuzz_Check(damage == PffOpenStatus::Opened);
        checkOpened(pack, report, size);
        for (uint32_t i = 0; i < pack->header.entryCount; ++i) {
            char name[kPffNameBytes];
            std::snprintf(name, sizeof name, "%s", pack->entries[i].name);
            loadEveryWay(name, pack);
        }
        pff_Close(pack);
        pff_DescribeReport(&report, kInput, text, sizeof text);
        fuzz_Check((text[0] != '\0') == (report.lostEntries > 0));
    } else {
        // The file is there and readable: only its bytes, or a table too
        // large to hold, can refuse it.
        fuzz_Check(report.status == damage ||
                   (damage == PffOpenStatus::Opened && report.status == PffOpenStatus::NoMemory));
        fuzz_Check(report.fileSize == size && report.lostEntries == 0);
        pff_DescribeReport(&report, kInput, text, sizeof text);
        fuzz_Check(std::strncmp(text, kInput, std::strlen(kInput)) == 0);
    }
    fuzz_Check(fuzz_HeapUse(&mem_MainHeap) == mainBefore);
    fuzz_Check(fuzz_HeapUse(&mem_TempHeap) == tempBefore);
    return 0;
}
