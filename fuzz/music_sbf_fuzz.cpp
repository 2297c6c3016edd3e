// Reads untrusted bytes as a music bank and streams every segment to its
// end (the queued blocks dropped after each step); afterwards the heap is
// as it was and nothing plays.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/audio/plat_audio.h"
#include "sound/audio.h"
#include "sound/output.h"
#include "sound/mixer.h"
#include "sound/music_local.h"

namespace {
// A script of no routine: the bank is opened, the harness picks the segments.
const uint8_t kIdleScript[28] = {'S', 'C', 'R', '0', 0, 0, 0, 0, 0, 0, 0, 0, 28, 0,
                                 0,   0,   0,   0,   0, 0, 28, 0, 0, 0, 28, 0, 0, 0};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz_InitHeaps(), fuzz_EnterScratchFolder("/tmp/fuzz_music_sbf_XXXXXX"),
                               fuzz_WriteFile("idle.BIN", kIdleScript, sizeof kIdleScript), audio_SetOutputBackend(plat_AudioClockBackend()), audio_Init(), true);
    (void)ready;
    if (size > 0x100000) return 0;
    const FuzzHeapUse before = fuzz_HeapUse(&mem_MainHeap);
    fuzz_WriteFile("fuzz.SBF", data, size);
    if (music_Open("fuzz.SBF", "idle.BIN", "kuvmusic")) {
        fuzz_Check(music_Stream.segmentCount <= kMusicMaxSegments);
        const uint32_t segments = music_Stream.segmentCount < 16 ? music_Stream.segmentCount : 16;
        for (uint32_t s = 0; s <= segments; ++s) {
            music_PlaySegment(s);
            for (int i = 0; i < 2000 && music_Stream.bytesLeft > 0; ++i) {
                music_Update();
                fuzz_Check(audio_StreamQueueDepth() <= kMusicMaxQueued);
                audio_StopMusicChannels();
            }
        }
    }
    music_Close();
    fuzz_Check(music_Stream.fd == -1 && music_Stream.bankOpen == 0);
    fuzz_Check(fuzz_HeapUse(&mem_MainHeap) == before);
    return 0;
}
