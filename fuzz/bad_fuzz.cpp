// Reads untrusted bytes as a bone-animation file, then plays what it gives:
// posed alone and fading into itself at positions inside, at and past the
// end, its bone and node matrices over a model of eight bones, and its root
// track stepped at its own rate. Whatever the bytes, a refused file holds
// nothing, every index stays inside its table, and the heap holds what it
// held before.
#include <cstddef>
#include <cstdint>

#include "combat/combat.h"
#include "fuzz_support.h"
#include "world/animmap.h"
#include "world/world.h"

namespace {

void fuzz_Setup() {
    fuzz_InitHeaps();
    fuzz_EnterScratchFolder("/tmp/kestrel_badXXXXXX");
    dcb_AllocArrays();
    dcb_People[0].def = &itemdef_Table[1];
    fuzz_Check(bone_InitPose(kBonePoseTracks, 62.0f, nullptr) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz_Setup(), true);
    (void)ready;
    if (size > kBoneFileMaxSize + 16) return 0;
    const FuzzHeapUse before = fuzz_HeapUse(&mem_MainHeap);
    BoneData* d = bonefile_ReadBones(data, static_cast<uint32_t>(size), "fuzz.bad");
    if (d == nullptr) {
        fuzz_Check(fuzz_HeapUse(&mem_MainHeap) == before);
        return 0;
    }
    fuzz_Check(d->trackCount >= 0 && d->trackCount <= kBonePoseTracks && d->frames > 0 && d->rootPeriod > 0);
    fuzz_Check(d->rootKeyCount >= 2);
    AnimObject o{};
    bone_InitAnim(&o, &o);
    bone_StartAnim(&o, &o.play, d, kBoneModeOwnFlags, 0.0f);
    const BoneModelBone bones[8] = {{0, {0, 0, 0}}, {0, {1, 0, 0}}, {1, {0, 1, 0}}, {9, {0, 0, 1}},
                                    {2, {1, 1, 0}}, {5, {0, 0, 0}}, {-1, {1, 0, 1}}, {6, {2, 0, 0}}};
    const BoneModelNode nodes[8] = {{3, {0, 0, 0}}, {0, {65536, 0, 0}}, {1, {0, -65536, 0}}, {0, {1, 2, 3}},
                                    {7, {0, 0, 0}}, {4, {-5, 0, 9}}, {5, {0, 0, 0}}, {6, {0, 0, 65536}}};
    RenderMatrix out[8], tracks[kBonePoseTracks];
    for (float pos : {0.0f, 0.37f, 0.99999f, 1.0f, 2.5f, -0.25f}) {
        o.play.pos = pos;
        o.target = AnimPlay{};
        fuzz_Check(bone_ComputeMatrices(&o, tracks) <= kBonePoseTracks);
        bone_BlendTo(&o, d, 4, kBoneModeOwnFlags);
        o.target.pos = 1.0f - pos;
        o.fadeWeight = 0.5f;
        bone_BuildModelMatrices(&o, out, bones, 8);
        bone_BuildNodeMatrices(&o, out, nodes, 8);
        const BoneSample* s = bone_SampleAt(d, pos);
        fuzz_Check(s == nullptr || (s >= d->samples && s < d->samples + d->sampleCount));
        float root[4];
        anim_SampleRoot(&o.play, root);
    }
    o.target = AnimPlay{};
    int32_t motion[5];
    for (int i = 0; i < 8; ++i) animmap_UpdatePerson(motion, &o, &dcb_People[0]);
    bonefile_Free(d);
    fuzz_Check(fuzz_HeapUse(&mem_MainHeap) == before);
    return 0;
}
