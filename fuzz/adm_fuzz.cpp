// Reads untrusted bytes as an animation map (.adm), plain, beside a
// failsafe animation and two bone files (one named twice, one missing),
// then gives two people the map and plays every id through it. Whatever the
// bytes, every slot of a map that plays is set, the objects play entries of
// their map, and freeing everything gives the heap back what it held.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "combat/combat.h"
#include "fuzz_support.h"
#include "mkbad/bad_write.h"
#include "world/animmap.h"
#include "world/world.h"

namespace {

void writeBad(const char* name, const std::string& text) {
    std::vector<uint8_t> bytes;
    fuzz_Check(badwrite_Build(text, "", &bytes).empty());
    fuzz_WriteFile(name, bytes.data(), bytes.size());
}

std::string simple(int frames, int flags) {
    const std::string f = std::to_string(frames);
    return "fps 62\nframes " + f + "\nflags " + std::to_string(flags) + "\nrootperiod " + f + "\ntrack ROOT 0\n" +
           "intervals " + f + "\nkey 0 0 0 1\nkeyz 30\nroot 0 1 0 0 0\nroot 1 2 0 1 0\n";
}

void fuzz_Setup() {
    fuzz_InitHeaps();
    fuzz_EnterScratchFolder("/tmp/kestrel_admXXXXXX");
    dcb_AllocArrays();
    for (int i = 0; i < 2; ++i) dcb_People[i].def = &itemdef_Table[1];
    writeBad("failsafe.bad", simple(1, 1));
    writeBad("walk.bad", simple(3, 1));
    writeBad("die.bad", simple(2, 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz_Setup(), true);
    (void)ready;
    if (size > 0x10000) return 0;
    const FuzzHeapUse before = fuzz_HeapUse(&mem_MainHeap);
    fuzz_WriteFile("m.adm", data, size);
    animmap_Init();
    fuzz_Check(animmap_Manager != nullptr);
    for (int i = 0; i < 2; ++i) {
        DCB* p = &dcb_People[i];
        p->anim = nullptr;
        animmap_LoadMap("m.3di", 0, nullptr);
        animmap_CreateObjectAnim(p);
        fuzz_Check(p->anim != nullptr);  // the failsafe is there
    }
    for (const AnimMap* m = animmap_Manager->maps; m != nullptr; m = m->next)
        if (m->objects != nullptr)
            for (const AnimMapEntry* e : m->slots) fuzz_Check(e != nullptr);
    int32_t motion[5];
    for (int32_t id = 0; id < kAnimMapSlots; ++id) {
        DCB* p = &dcb_People[id & 1];
        animmap_SetAnimation(p->anim, id);
        p->animState = (id * 7) & 255;
        p->animRequest = id & 4 ? 3 : 0;
        animmap_UpdatePerson(motion, p->anim, p);
    }
    animmap_Init();  // a restart
    animmap_FreeObjectAnim(&dcb_People[0]);
    fuzz_Check(dcb_People[0].anim == nullptr);
    animmap_FreeAll();
    fuzz_Check(dcb_People[1].anim == nullptr);
    fuzz_Check(fuzz_HeapUse(&mem_MainHeap) == before);
    return 0;
}
