// Reads untrusted bytes as a music script and a list of what the game does
// to it: runs, events, variables set and read, states saved and loaded
// (some of them from the input). {u16 script length, the script, then
// actions}; every fault must end in a stopped music, never in a crash, and
// the script frees to the heap it found.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "platform/audio/plat_audio.h"
#include "sound/audio.h"
#include "sound/output.h"
#include "sound/music_local.h"
#include "sound/music_script.h"

namespace {
// A bank of no segment.
const uint8_t kEmptyBank[24] = {'S', 'B', 'F', '0', 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 24, 0, 0, 0, 0, 0, 0, 0};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz_InitHeaps(), fuzz_EnterScratchFolder("/tmp/fuzz_music_script_XXXXXX"),
                               fuzz_WriteFile("empty.SBF", kEmptyBank, sizeof kEmptyBank), audio_SetOutputBackend(plat_AudioClockBackend()), audio_Init(), true);
    (void)ready;
    if (size < 2 || size > 0x40000) return 0;
    const size_t length = data[0] | data[1] << 8;
    if (length > size - 2) return 0;
    const FuzzHeapUse before = fuzz_HeapUse(&mem_MainHeap);
    fuzz_WriteFile("fuzz.BIN", data + 2, length);
    music_ResetRandom();  // each input draws the same numbers

    if (music_Open("empty.SBF", "fuzz.BIN", "kuvmusic")) {
        const uint8_t* a = data + 2 + length;
        const uint8_t* end = data + size;
        MusicStateRecord saved{};
        while (a < end) {
            const uint8_t op = *a++;
            switch (op % 8) {
                case 0: music_Update(); break;
                case 1:
                    if (a < end) music_SendEvent(*a++);
                    break;
                case 2:
                    if (end - a >= 5) {
                        int32_t v;
                        std::memcpy(&v, a + 1, 4);
                        music_SetVariable(a[0], v);
                        a += 5;
                    }
                    break;
                case 3: {
                    int32_t* p = music_GetVariablePtr(op >> 3);
                    if (p) *p += 1;
                    break;
                }
                case 4: music_SaveState(&saved); break;
                case 5: music_LoadState(&saved); break;
                case 6:
                    if (end - a >= static_cast<ptrdiff_t>(sizeof saved)) {
                        MusicStateRecord r;
                        std::memcpy(&r, a, sizeof r);
                        music_LoadState(&r);
                        a += sizeof r;
                    }
                    break;
                default: music_PlaySegment(op >> 3); break;
            }
        }
    }
    music_Close();
    fuzz_Check(fuzz_HeapUse(&mem_MainHeap) == before);
    return 0;
}
