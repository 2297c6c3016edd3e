// Reads untrusted bytes as a sound-set bank and, when it loads, plays every
// entry twice (picks, rotations and sample loads from the bank's own
// bytes) and asks for every record's sample; then, as the game bank, plays
// every entry through the game's sound layer: without position, at a point
// before and behind the listener, at a distance, and late by its travel
// time; and as a looping emitter of two objects, updated as they move.
// Afterwards the bank frees to the heap it found.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "session/session.h"
#include "sound/mixer.h"
#include "sound/sndtrig_game.h"
#include "combat/combat.h"
#include "sound/sndtrig_local.h"
#include "sound/sound_emit.h"
#include "world/world.h"

namespace {

void checkVoices(SoundEntry* e, SoundBank* bank, SoundParams* params) {
    for (int round = 0; round < 2; ++round) {
        params->distance = static_cast<uint32_t>(round * 37) << 16;
        SoundVoice voices[kSoundMaxLayers];
        const uint32_t n = sndtrig_CollectVoices(e, params, bank, voices);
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

void playInTheWorld(const SoundEntry* e) {
    sound_Play2D(e);
    const int32_t reach = static_cast<int32_t>(e->range > 0x7FFF ? 0x7FFF : e->range) << 16;
    const FixVec ahead{reach / 2, 0, 0}, behind{-reach, reach / 3, 1};
    sound_PlayAt(e, &ahead);
    sound_PlayAtVolume(e, &behind, 300);
    sound_PlayWithDistance(e, static_cast<uint32_t>(reach) / 3, 200);
    sound_PlayAtDelayed(e, &behind, nullptr);
}

void emitInTheWorld(const SoundEntry* e, uint32_t step) {
    for (int i = 0; i < 2; ++i) {
        const int32_t reach = static_cast<int32_t>(e->range > 0x7FFF ? 0x7FFF : e->range) << 16;
        const FixVec pos{reach / (i + 2), -reach / 3, i};
        const FixVec velocity{0x8000 * i, 0x30000, 0};
        sound_StartEmitter(&dcb_Items[i], e, &pos, static_cast<uint32_t>(i), 10, 0x10000 + 0x1000 * i, -1,
                           i ? &velocity : nullptr);
    }
    sound_UpdateEmitters(step);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An empty folder of its own: "1FWL" names find no file.
    static const bool ready =
        (fuzz_InitHeaps(), fuzz_EnterScratchFolder("/tmp/fuzz_sound_lwf_XXXXXX"), audio_SetMixFormat(4), dcb_AllocArrays(),
         dcb_Items[0].def = dcb_Items[1].def = &itemdef_Table[0], true);
    (void)ready;
    if (size > 0x100000) return 0;
    const FuzzHeapUse before = fuzz_HeapUse(&mem_MainHeap);
    sndtrig_Reset();
    mp_LocalOutput = 1;
    SoundBank& bank = sound_GameBank;
    std::memset(&bank, 0, sizeof(bank));
    if (sndtrig_LoadBankBytes(data, size, "fuzz.lwf", &bank)) {
        fuzz_Check(bank.entryCount == 0 || bank.entries != nullptr);
        SoundParams params{};
        params.volume = 255;
        for (uint32_t i = 0; i < bank.entryCount; ++i) {
            SoundEntry* e = &bank.entries[i];
            fuzz_Check(e->layerCount <= kSoundMaxLayers && e->name[kSoundNameBytes - 1] == 0);
            checkVoices(e, &bank, &params);
            playInTheWorld(e);
            emitInTheWorld(e, i + 1);
        }
        for (uint32_t t = 0; t < 64; ++t) sound_TickDelayed();
        for (uint32_t i = 0; i < bank.dataCount; ++i) sndtrig_GetSample(bank.data[i].name, &bank);
    }
    // The mixer lets go of the samples before they are freed.
    sound_ClearEmitters();
    audio_StopAll();
    std::memset(sound_Delayed, 0, sizeof(sound_Delayed));
    sndtrig_FreeBank(&bank);
    fuzz_Check(fuzz_HeapUse(&mem_MainHeap) == before);
    return 0;
}
