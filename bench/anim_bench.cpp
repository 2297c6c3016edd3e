// 100 objects of a 20-track skeleton, half of them fading between two
// animations, posed into their bone matrices each frame
// (bone_BuildModelMatrices, which runs bone_ComputeMatrices), against as
// many plain math_QuatSlerp and math_QuatToMatrix3 calls on the same keys.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "mkbad/bad_write.h"
#include "ratio_report.h"
#include "runtime/mem.h"
#include "runtime/sys.h"
#include "world/bone.h"

namespace {

// Both benchmarks loop over these two counts, so one timed pass handles the same 2,000 tracks on
// either side of the ratio.
constexpr int32_t kObjects = 100, kTracks = 20;

struct Scene {
    BoneData* walk;
    BoneData* run;
    std::vector<AnimObject> objects;
    BoneModelBone bones[kTracks];
    std::vector<Quat> keys;  // two per track, the baseline's
};

// Writes the animation as text, has badwrite_Build turn it into file bytes and reads those back
// with bonefile_ReadBones. Each track has three keys over two intervals that add up to frames,
// even for an odd count: 15 would give 7 and 8. For walk, track 5 goes from 0 to 45 and then to
// -40.
BoneData* make(int32_t frames, float degrees) {
    std::string text = "fps 30\nframes " + std::to_string(frames) + "\nflags 1\nrootperiod " + std::to_string(frames) + "\n";
    for (int32_t t = 0; t < kTracks; ++t) {
        text += "track B" + std::to_string(t) + " " + std::to_string(t) + "\nintervals " + std::to_string(frames / 2) +
                " " + std::to_string(frames - frames / 2) + "\nkeyz 0\nkeyz " + std::to_string(degrees + t) +
                "\nkeyz " + std::to_string(-degrees) + "\n";
    }
    text += "root 0 0 0 0 0\nroot 0 0 0 0 0\n";
    std::vector<uint8_t> bytes;
    // The returned string is the error text, empty on success.
    if (!badwrite_Build(text, "", &bytes).empty()) std::abort();
    BoneData* d = bonefile_ReadBones(bytes.data(), static_cast<uint32_t>(bytes.size()), "bench");
    if (d == nullptr) std::abort();
    return d;
}

Scene& scene() {
    static Scene s = [] {
        Scene out;
        if (mem_InitGlobalHeaps(0x800000, kSysSysHeapSize, kSysTempHeapSize) != 0) std::abort();
        if (bone_InitPose(kBonePoseTracks, 62.0f, nullptr) != 0) std::abort();
        out.walk = make(24, 40.0f);
        out.run = make(16, 70.0f);
        // Sized before any address is taken: bone_InitAnim is handed pointers to the elements, and
        // the vector's storage stays put when the Scene is returned.
        out.objects.resize(kObjects);
        for (int32_t i = 0; i < kObjects; ++i) {
            AnimObject& o = out.objects[static_cast<size_t>(i)];
            bone_InitAnim(&o, &o);
            // The phases are spread evenly from 0 to 0.99; object 25 gets 0.25.
            bone_StartAnim(&o, &o.play, out.walk, kBoneModeOwnFlags, static_cast<float>(i) / kObjects);
            bone_SetSkeleton(&o, out.walk);
            if (i & 1) {
                bone_BlendTo(&o, out.run, 9, kBoneModeOwnFlags);
                // Set by hand after the blend starts, because the timed loop itself advances only
                // play.pos.
                o.target.pos = 0.5f;
                o.fadeWeight = 0.4f;
            }
        }
        for (int32_t t = 0; t < kTracks; ++t) {
            // Bone 0 gets -1 and bone 19 gets 18, so the bones form one chain.
            out.bones[t] = BoneModelBone{t - 1, {0.0f, 0.1f, 0.0f}};
            out.keys.push_back(out.walk->tracks[t].keys[0]);
            out.keys.push_back(out.walk->tracks[t].keys[1]);
        }
        return out;
    }();
    return s;
}

void BonePoseFrame(benchmark::State& state) {
    Scene& s = scene();
    RenderMatrix out[kTracks];
    for (auto _ : state) {
        for (AnimObject& o : s.objects) {
            o.play.pos += 0.001f;
            // One subtraction is enough with a step of 0.001, and it keeps the remainder: 1.0005
            // becomes 0.0005.
            if (o.play.pos >= 1.0f) o.play.pos -= 1.0f;
            bone_BuildModelMatrices(&o, out, s.bones, kTracks);
            benchmark::DoNotOptimize(out[kTracks - 1].m[3][0]);
        }
    }
}
BENCHMARK(BonePoseFrame);

void PlainSlerpAndMatrix(benchmark::State& state) {
    Scene& s = scene();
    Matrix3 m;
    float u = 0.0f;
    for (auto _ : state) {
        for (int32_t i = 0; i < kObjects; ++i) {
            u += 0.001f;
            if (u >= 1.0f) u -= 1.0f;
            const int32_t slerps = (i & 1) ? 3 : 1;  // a fade slerps each side and then between them
            for (int32_t t = 0; t < kTracks; ++t) {
                Quat q = s.keys[2 * static_cast<size_t>(t)];
                // The result feeds the next slerp, so the calls form a chain. A pass makes 50 x 1
                // + 50 x 3 = 200 slerps a track, 4,000 in all, and 2,000 matrices.
                for (int32_t k = 0; k < slerps; ++k) math_QuatSlerp(&q, &s.keys[2 * static_cast<size_t>(t) + 1], u, &q);
                math_QuatToMatrix3(&q, &m);
                benchmark::DoNotOptimize(m.m[0][0]);
            }
        }
    }
}
BENCHMARK(PlainSlerpAndMatrix);

// The two names must match the functions registered above; renaming one means changing its string
// here.
const BenchRatio kRatio("100 objects of 20 tracks, half fading: bone matrices / plain slerps and matrices",
                        "BonePoseFrame", "PlainSlerpAndMatrix", 3.0);

}  // namespace
