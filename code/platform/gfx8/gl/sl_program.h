// Programs of translated shaders: a translated vertex half, pixel half or
// both, the other half from the fixed-function emulation. Cached by the
// shaders' code (the core hands a freed handle to the next shader), the
// pixel half also by the kinds of the textures bound and the projected
// stages, the fixed-function half by its key. Deleting a shader deletes
// the programs built from its code once no live handle holds that code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx8/gl/ff_program.h"
#include "platform/gfx8/shader/glsl.h"
#include "platform/gfx8/shader/ir.h"

namespace gfx8::gl {

struct SlKey {
    uint32_t vs, ps;             // code ids, 0: the fixed-function half
    shader::PixelTarget target;  // zero without a pixel shader
    uint8_t pad;
    FfKey ff;  // the fixed-function half's key; zero when both halves are translated
};

struct SlProgram {
    FfProgram ff;  // the program, and the uniforms of ff_glsl.h it has
    // Locations of c[i] and cp[i], -1 where the program does not read them.
    GLint vsConstants[96] = {};
    GLint psConstants[8] = {};
    bool vsUploaded = false, psUploaded = false;
    float vsLast[96][4] = {};
    float psLast[8][4] = {};
};

struct SlStats {
    uint64_t programs = 0;  // built (or tried)
    double buildMs = 0;     // spent building them
};

class SlProgramCache {
public:
    SlProgramCache() = default;
    SlProgramCache(const SlProgramCache&) = delete;
    SlProgramCache& operator=(const SlProgramCache&) = delete;
    ~SlProgramCache();

    // The id of a live shader's code, remembered for its handle while the
    // code stays the same. *current (the program in use) becomes 0 when
    // the programs of the code the handle had before are deleted.
    uint32_t CodeOf(bool pixel, uint32_t handle, const std::vector<uint32_t>& code, GLuint* current);
    // The decoded program of an id from CodeOf.
    const shader::Program& Program(uint32_t id) const;
    // The program of a key, built on a miss (its `ff.program` 0 when it
    // failed to build).
    SlProgram* Find(const SlKey& key);
    void ForgetHandle(bool pixel, uint32_t handle, GLuint* current);
    void Clear();
    const SlStats& Stats() const { return stats_; }

private:
    struct Code {
        std::vector<uint32_t> words;
        shader::Program program;
        uint32_t handles = 0;  // handles whose code this is
    };
    struct Hash {
        size_t operator()(const SlKey& k) const;
    };
    struct Equal {
        bool operator()(const SlKey& a, const SlKey& b) const;
    };
    struct Handle {
        uint32_t id;
        const Code* code;
    };
    std::unique_ptr<SlProgram> build(const SlKey& key);
    void release(uint32_t id, GLuint* current);

    std::unordered_map<uint32_t, std::unique_ptr<Code>> codes_;
    std::unordered_map<uint32_t, Handle> handles_[2];  // [pixel] by handle
    std::unordered_map<SlKey, std::unique_ptr<SlProgram>, Hash, Equal> programs_;
    SlKey lastKey_{};
    SlProgram* last_ = nullptr;
    uint32_t nextId_ = 1;
    SlStats stats_;
    std::string vs_, fs_;
};

// Sends the constants that changed since the program last had them, and
// the fixed-function half's uniforms; returns the uniform calls made.
uint32_t sl_UploadUniforms(SlProgram* p, const SlKey& key, const DeviceState& state);

}  // namespace gfx8::gl
