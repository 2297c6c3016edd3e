// The GL executor's own records: what each resource has in GL, the caches
// of GL state, vertex arrays and framebuffers, and the streaming ring.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/gfx8/core/core.h"
#include "platform/gfx8/gl/ff_key.h"
#include "platform/gfx8/gl/ff_program.h"
#include "platform/gfx8/gl/gl_api.h"
#include "platform/gfx8/gl/gl_context.h"
#include "platform/gfx8/gl/gl_executor.h"
#include "platform/gfx8/gl/gl_format.h"
#include "platform/gfx8/gl/gl_shader.h"
#include "platform/gfx8/gl/sl_program.h"

namespace gfx8::gl {

// A resource's GL object, made when a draw, a clear or a present first
// needs it; the resource's executor handle points here.
struct GlObject {
    enum class Kind : uint8_t { Texture, Buffer, Depth };
    Kind kind = Kind::Texture;
    GLuint name = 0;
    GLenum target = 0;  // TEXTURE_2D, TEXTURE_CUBE_MAP, ARRAY_BUFFER or RENDERBUFFER
    const GlFormat* format = nullptr;
    GLenum attachment = 0;  // depth: DEPTH_ATTACHMENT or DEPTH_STENCIL_ATTACHMENT
    uint32_t levels = 1;
    uint32_t length = 0;  // buffers
    // Render targets: bit face * levels + level is set while GL holds newer
    // pixels than the shadow.
    uint64_t newer = 0;
    // Single-level images: the whole image holds this one colour
    // (0xAARRGGBB) from a clear, untouched since; Present then fills
    // instead of reading it.
    bool filled = false;
    uint32_t fillColor = 0;
};

// Units 0 to 3 are the stages, 4 and 5 the present pass (gl_shader.h), 7
// serves uploads.
inline constexpr GLenum kUploadUnit = 7;
inline constexpr uint32_t kRingBytes = 4u << 20;

// GL state as last sent, so that only changes are sent.
struct GlStateCache {
    bool valid = false;
    GLuint program = 0, vao = 0, drawFbo = 0, readFbo = 0, arrayBuffer = 0;
    GLenum activeUnit = 0;
    GLuint unitTexture[8] = {};
    GLenum unitTarget[8] = {};
    bool blend = false;
    GLenum blendSrc = 0, blendDst = 0;
    bool depthTest = false, depthWrite = true;
    GLenum depthFunc = 0;
    bool stencil = false;
    GLenum stencilFunc = 0, stencilFail = 0, stencilZFail = 0, stencilPass = 0;
    GLint stencilRef = 0;
    GLuint stencilMask = 0, stencilWriteMask = 0;
    bool cull = false;
    GLenum frontFace = 0;
    GLenum polygonMode = 0;
    uint32_t colorMask = 0xF;
    float depthBias = 0.0f;
    GLint viewport[4] = {};
    float depthRange[2] = {};
    uint32_t samplerState[kFfStages][10] = {};
    bool samplerValid[kFfStages] = {};
};

struct VaoKey {
    GLuint buffer;
    uint32_t shader;  // the FVF code or the declaration's handle
    uint32_t stride;
    bool operator==(const VaoKey&) const = default;
};
struct VaoKeyHash {
    size_t operator()(const VaoKey& k) const {
        return (static_cast<size_t>(k.buffer) * 0x9E3779B1u) ^ (static_cast<size_t>(k.shader) << 8) ^
               k.stride;
    }
};
struct VaoEntry {
    GLuint vao = 0;
    GLuint elements = 0;  // the element buffer bound in it
};

struct FboEntry {
    GLuint color;        // texture name, 0 for none
    GLenum colorTarget;  // TEXTURE_2D or a cube face
    GLint level;
    GLuint depth;  // renderbuffer, 0 for none
    GLenum depthAttachment;
    GLuint fbo;
};

// What Present needs of one device.
struct PresentTarget {
    Device* device = nullptr;
    GLuint front = 0, fbo = 0;  // headless: the front texture and its framebuffer
    GLenum internal = 0;        // its storage: the back buffer's where a copy serves
    uint32_t width = 0, height = 0;
    // The last frame was one colour (0xFFRRGGBB): kept here, not drawn,
    // as nothing shows the texture but a read.
    bool filled = false;
    uint32_t fillColor = 0;
};

class GlBackend {
public:
    explicit GlBackend(GlContext* context);
    ~GlBackend();

    GlContext* context;
    FfProgramCache programs;
    SlProgramCache shaders;
    GlStateCache cache;
    std::unordered_map<VaoKey, VaoEntry, VaoKeyHash> vaos;
    std::vector<FboEntry> fbos;
    std::vector<PresentTarget> presents;
    GLuint samplers[kFfStages] = {};
    GLuint presentSampler = 0;
    GLuint ring = 0;
    uint32_t ringSize = kRingBytes, ringHead = 0;
    GLuint presentProgram = 0, presentVao = 0, gammaTexture = 0;
    GLint presentFlip = -1;
    uint16_t gammaSent[3][256] = {};
    bool gammaValid = false;
    // The ramp as the present pass applies it: the 8-bit level each level
    // shows as, and whether every level shows as itself.
    uint8_t gammaLevels[3][256] = {};
    bool gammaIdentity = false;
    GLint windowAlphaBits = -1;  // of the window's framebuffer; -1 not asked yet
    int swapInterval = 2;        // in effect on the window (gl_context.h); 2 not set yet
    PresentStats presentCounts{};
    float maxAnisotropy = 1.0f;
    Device* device = nullptr;      // the device whose state the cache follows
    std::vector<uint8_t> scratch;  // conversions on upload and read-back
    // The vertex layout of the last FVF code drawn.
    uint32_t layoutFvf = 0;
    VertexLayout fvfLayout{};
    FfLayout fvfInputs{};
    uint32_t notedSkips = 0;  // kinds of draws already reported as skipped
    // The target of the framebuffer bound last for drawing, marked newer by
    // each draw and clear.
    GlObject* drawnTarget = nullptr;
    uint64_t drawnBit = 0;
    GlStateCalls stateCalls{};

    // Resources (gl_resource.cpp).
    GlObject* texture(BaseTexture* t);
    GlObject* colorSurface(Surface* s, GLenum* target, GLint* level, uint64_t* bit);
    GlObject* depthSurface(Surface* s);
    GlObject* buffer(Buffer* b);
    void destroy(Resource* r);
    template <class Pred>
    void dropFramebuffers(Pred uses);
    void upload(const UploadRange& range);
    void readBack(Surface* s, const Rect& rect);
    void bindUploadTexture(GLenum target, GLuint name);
    // Binds the framebuffer of these attachments for drawing; false when it
    // cannot be made complete.
    bool bindTargets(Surface* color, Surface* depth);
    GLuint framebuffer(GLuint color, GLenum colorTarget, GLint level, GLuint depth, GLenum depthAttachment);

    // Drawing (gl_draw.cpp).
    void beginDevice(Device* d);
    void invalidate();
    void draw(Device* d, const DeviceState& s, const DrawCall& call);
    SlProgram* shaderProgram(const DeviceState& s, const FfLayout& layout, FfKey* key,
                             const VertexShaderRecord* vs, const PixelShaderRecord* ps, SlKey* k,
                             uint32_t* sampled);
    void clear(Device* d, const DeviceState& s, uint32_t count, const ClearRect* rects, uint32_t flags,
               uint32_t color, float z, uint32_t stencil);
    void useProgram(GLuint p);
    void bindVao(GLuint vao);
    void bindTexture(uint32_t unit, GLenum target, GLuint name);
    void setActiveUnit(uint32_t unit);
    void setBlend(bool on, GLenum src, GLenum dst);
    void setDepth(bool test, GLenum func, bool write);
    void setStencil(bool on, const uint32_t* rs);
    void setCull(uint32_t mode);
    void setPolygonMode(GLenum mode);
    void setColorMask(uint32_t mask);
    void setDepthBias(float bias);
    void setViewport(GLint x, GLint y, GLint w, GLint h);
    void setDepthRange(float n, float f);
    void setSampler(uint32_t stage, const uint32_t* ss);
    VaoEntry* vertexArray(GLuint buffer, uint32_t shader, uint32_t stride, const VertexLayout& layout);
    bool ringWrite(const void* data, uint32_t bytes, uint32_t align, uint32_t* offset);
    void noteSkip(uint32_t kind, const char* why);

    // Present (gl_present.cpp).
    int32_t present(Device* d);
    void sendGammaRamp(const GammaRamp& ramp);
    PresentTarget* presentTarget(Device* d, uint32_t w, uint32_t h, GLenum internal);
    void dropPresentTarget(Device* d);
    bool readFront(Device* d, std::vector<uint32_t>* argb, uint32_t* w, uint32_t* h);
    bool readWindow(std::vector<uint32_t>* argb, uint32_t* w, uint32_t* h, bool front);
};

// Held by what sends state for itself (clears, presents, uploads, read-backs,
// objects made on first use): the draws' state-call counts are as they were
// when it started.
class StateCallsKept {
public:
    explicit StateCallsKept(GlBackend& b) : calls_(b.stateCalls), kept_(b.stateCalls) {}
    ~StateCallsKept() { calls_ = kept_; }
    StateCallsKept(const StateCallsKept&) = delete;
    StateCallsKept& operator=(const StateCallsKept&) = delete;

private:
    GlStateCalls& calls_;
    GlStateCalls kept_;
};

inline GlObject* gl_Object(Resource* r) {
    return reinterpret_cast<GlObject*>(static_cast<uintptr_t>(CoreAccess::ExecutorHandle(r)));
}

}  // namespace gfx8::gl
