// Reads untrusted bytes as a sound file image in a heap block of its size,
// as the loader is handed them, and checks what it promises: a sample is an
// "AUD1" whose samples and guard lie inside its block; a refusal leaves the
// image as it was; and the heap holds the same afterwards.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "sound/sound_load.h"

namespace {

uint32_t blockBytes(const void* p) {
    return reinterpret_cast<const MemBlockHeader*>(static_cast<const uint8_t*>(p) - kMemHeaderSize)->size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz_InitHeaps(), true);
    (void)ready;
    if (size > 0x100000) return 0;
    const FuzzHeapUse before = fuzz_HeapUse(&mem_MainHeap);
    void* image = mem_GetMemEx(static_cast<uint32_t>(size), 16, 0, "fuzz image");
    fuzz_Check(image != nullptr);
    if (size) std::memcpy(image, data, size);
    const char* fatal = nullptr;
    Aud1Sample* s = audio_ConvertSoundImage(image, size, "fuzz sound", &fatal);
    if (s) {
        fuzz_Check(fatal == nullptr && std::memcmp(s->magic, "AUD1", 4) == 0);
        const uint64_t sampleBytes = s->is16Bit ? 2 : 1;
        fuzz_Check(16 + (uint64_t{s->length} + 4) * sampleBytes <= blockBytes(s));
        // Every sample and the guard are read, as the mixer does.
        uint32_t sum = 0;
        const uint8_t* p = reinterpret_cast<const uint8_t*>(s);
        for (uint64_t i = 16; i < 16 + (uint64_t{s->length} + 4) * sampleBytes; ++i) sum += p[i];
        volatile uint32_t sink = sum;
        (void)sink;
        mem_FreeMem(s);
    } else if (fatal) {
        fuzz_Check(size == 0 || std::memcmp(image, data, size) == 0);
        mem_FreeMem(image);
    }
    fuzz_Check(fuzz_HeapUse(&mem_MainHeap) == before);
    return 0;
}
