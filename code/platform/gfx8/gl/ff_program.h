// Programs of the fixed-function emulation: compiled from the key's GLSL
// on first use, kept in a hash map by key, and fed their uniforms from the
// device state at each draw (only the values that changed are sent).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/gfx8/gl/ff_key.h"
#include "platform/gfx8/gl/gl_api.h"

namespace gfx8::gl {

// The values of a program's uniforms, grouped as they change together.
struct FfUniformValues {
    float viewport[4];
    float worldView[kFfMatrices][16];
    float normalMatrix[kFfMatrices][9];
    float projection[16];
    float material[5][4];
    float ambient[4];
    float lightDiffuse[kFfLights][4];
    float lightSpecular[kFfLights][4];
    float lightAmbient[kFfLights][4];
    float lightPosition[kFfLights][4];
    float lightAttenuation[kFfLights][4];
    float texMatrix[kFfStages][16];
    float fog[4];  // end, 1 / (end - start), density, 0
    float tfactor[4];
    float fogColor[3];
    int32_t alphaRef;
};

struct FfProgram {
    GLuint program = 0;  // 0: it failed to build, and the draws that need it are skipped
    GLint viewport = -1, worldView = -1, normalMatrix = -1, projection = -1;
    GLint material = -1, ambient = -1, lightDiffuse = -1, lightSpecular = -1, lightAmbient = -1;
    GLint lightPosition = -1, lightAttenuation = -1, texMatrix = -1, fog = -1;
    GLint tfactor = -1, fogColor = -1, fogTable = -1, alphaRef = -1;
    uint32_t lights = 0, matrices = 0;
    bool uploaded = false;  // last holds what the program has
    FfUniformValues last{};
};

struct FfCacheStats {
    uint64_t lookups = 0;
    uint64_t hits = 0;  // found without building
    uint64_t programs = 0;
};

class FfProgramCache {
public:
    FfProgramCache() = default;
    FfProgramCache(const FfProgramCache&) = delete;
    FfProgramCache& operator=(const FfProgramCache&) = delete;
    ~FfProgramCache();

    // The program of a key, built on a miss.
    FfProgram* Find(const FfKey& key);
    const FfCacheStats& Stats() const { return stats_; }
    void Clear();

private:
    struct Hash {
        size_t operator()(const FfKey& k) const { return ff_KeyHash(k); }
    };
    struct Equal {
        bool operator()(const FfKey& a, const FfKey& b) const { return ff_KeyEqual(a, b); }
    };
    std::unique_ptr<FfProgram> build(const FfKey& key);

    std::unordered_map<FfKey, std::unique_ptr<FfProgram>, Hash, Equal> programs_;
    FfKey lastKey_{};
    FfProgram* last_ = nullptr;
    FfCacheStats stats_;
    std::string vs_, fs_;  // source scratch
};

// Fills a program record from a linked program whose uniforms carry the
// names of ff_glsl.h (the fixed-function programs, and the halves of those
// paired with a translated shader), and points the samplers at their units.
void ff_LocateUniforms(FfProgram* p, GLuint program, const FfKey& key);

// Sends the uniforms of `key` from the device state that differ from what
// the program last received; returns how many uniform calls that took.
uint32_t ff_UploadUniforms(FfProgram* p, const FfKey& key, const DeviceState& state);

}  // namespace gfx8::gl
