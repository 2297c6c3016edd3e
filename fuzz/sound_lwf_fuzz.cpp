// Reads untrusted bytes as a sound-set bank and, when it loads, plays every
// entry twice (picks, rotations and sample loads from the bank's own
// bytes) and asks for every record's sample; afterwards the bank frees to
// the heap it found.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "sound/sndtrig_local.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An empty folder of its own: "1FWL" names find no file.
    static const bool ready = (fuzz_InitHeaps(), fuzz_EnterScratchFolder("/tmp/fuzz_sound_lwf_XXXXXX"), true);
    (void)ready;
    if (size > 0x100000) return 0;
    const FuzzHeapUse before = fuzz_HeapUse(&mem_MainHeap);
    sndtrig_Reset();
    SoundBank bank;
    std::memset(&bank, 0, sizeof(bank));
    if (sndtrig_LoadBankBytes(data, size, "fuzz.lwf", &bank)) {
        fuzz_Check(bank.entryCount == 0 || bank.entries != nullptr);
        SoundParams params{};
        params.volume = 255;
        for (uint32_t i = 0; i < bank.entryCount; ++i) {
            SoundEntry* e = &bank.entries[i];
            fuzz_Check(e->layerCount <= kSoundMaxLayers && e->name[kSoundNameBytes - 1] == 0);
            for (int round = 0; round < 2; ++round) {
                params.distance = static_cast<uint32_t>(round * 37) << 16;
                SoundVoice voices[kSoundMaxLayers];
                const uint32_t n = sndtrig_CollectVoices(e, &params, &bank, voices);
                fuzz_Check(n <= e->layerCount);
                for (uint32_t v = 0; v < n; ++v) {
                    const Aud1Sample* s = voices[v].sample;
                    if (!s) continue;
                    fuzz_Check(std::memcmp(s->magic, "AUD1", 4) == 0);
                    const uint64_t bytes = 16 + (uint64_t{s->length} + 4) * (s->is16Bit ? 2 : 1);
                    fuzz_Check(bytes <= mem_BlockSize(s));
                }
            }
        }
        for (uint32_t i = 0; i < bank.dataCount; ++i) sndtrig_GetSample(bank.data[i].name, &bank);
    }
    sndtrig_FreeBank(&bank);
    fuzz_Check(fuzz_HeapUse(&mem_MainHeap) == before);
    return 0;
}
