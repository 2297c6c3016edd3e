/*
 * Carries a device's work out in OpenGL, with one GlBackend owning the context's shared objects
 * and GlExecutor handing it uploads, clears, draws and presents. The backend keeps a pointer to
 * the device whose state GL holds; setting it to null makes the next call send every state.
 * Construction makes the context current before its first GL call, and the later methods here rely
 * on that without repeating it. Destruction makes it current again before deleting.
 */
#include "platform/gfx8/gl/gl_executor.h"

#include <cstring>

#include "platform/gfx8/core/report.h"
#include "platform/gfx8/gl/gl_local.h"

namespace gfx8::gl {

GlBackend::GlBackend(GlContext* ctx) : context(ctx) {
    context->MakeCurrent();
    glGenSamplers(kFfStages, samplers);
    glGenSamplers(1, &presentSampler);
    glSamplerParameteri(presentSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(presentSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenBuffers(1, &ring);
    glBindBuffer(GL_ARRAY_BUFFER, ring);
    glBufferData(GL_ARRAY_BUFFER, ringSize, nullptr, GL_STREAM_DRAW);
    glGenVertexArrays(1, &presentVao);
    presentProgram = gl_BuildPresentProgram(&presentFlip);
    glGenTextures(1, &gammaTexture);
    glActiveTexture(GL_TEXTURE0 + kGammaUnit);
    glBindTexture(GL_TEXTURE_2D, gammaTexture);
    // The null pointer only reserves 256 by 1 texels of 16-bit colour; their contents are
    // undefined until something fills them.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16, 256, 1, 0, GL_RGB, GL_UNSIGNED_SHORT, nullptr);
    // With one level and GL's default mipmapped filter the texture would be incomplete and would
    // not sample properly. Nearest filtering also keeps neighbouring entries from blending.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    GLint extensions = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint i = 0; i < extensions; ++i) {
        const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        // Either name brings the same query. Without the extension the query would be a GL error,
        // so maxAnisotropy keeps its initial value.
        if (e && (std::strcmp(e, "GL_EXT_texture_filter_anisotropic") == 0 ||
                  std::strcmp(e, "GL_ARB_texture_filter_anisotropic") == 0))
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &maxAnisotropy);
    }
    invalidate();
}

GlBackend::~GlBackend() {
    // GL deletes names in whichever context is current, so this comes before the caches are
    // cleared.
    context->MakeCurrent();
    programs.Clear();
    shaders.Clear();
    for (auto& [key, e] : vaos) glDeleteVertexArrays(1, &e.vao);
    for (const FboEntry& e : fbos) glDeleteFramebuffers(1, &e.fbo);
    for (const PresentTarget& t : presents) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.front);
    }
    glDeleteSamplers(kFfStages, samplers);
    glDeleteSamplers(1, &presentSampler);
    glDeleteBuffers(1, &ring);
    glDeleteVertexArrays(1, &presentVao);
    glDeleteTextures(1, &gammaTexture);
    if (presentProgram) glDeleteProgram(presentProgram);
}

// The backend is built first because Renderer() needs a current context.
GlExecutor::GlExecutor(GlContext* context) : gl_(std::make_unique<GlBackend>(context)) {
    gfx8_Note("GL renderer: %s", Renderer());
}

GlExecutor::~GlExecutor() = default;

namespace {

// Swaps wait for the display's refresh unless the device asked for them
// at once; the window's vertical sync is noted when it changes.
void swap_FollowInterval(GlBackend& gl, Device* device) {
    if (!gl.context->HasWindow()) return;
    const PresentParameters& pp = CoreAccess::Core(device)->pp;
    const int asked = pp.FullScreen_PresentationInterval == PRESENT_INTERVAL_IMMEDIATE ? 0 : 1;
    const int got = gl.context->SetSwapInterval(asked);
    // The comparison uses the interval obtained, not the one asked for. Asking 1 and getting 0
    // notes the missing vertical sync once; a later request for 0 that also gets 0 adds no note.
    if (got == gl.swapInterval) return;
    gl.swapInterval = got;
    gfx8_Note("swaps %s", got < 0     ? "with the display's refresh, at once when late"
                          : got > 0   ? "with the display's refresh"
                          : asked > 0 ? "at once (the window has no vertical sync)"
                                      : "at once");
}

}  // namespace

int32_t GlExecutor::OpenDevice(Device* device) {
    // A zero program means the present program was not built, so the device is refused here.
    if (!gl_->presentProgram) return ERR_NOTAVAILABLE;
    swap_FollowInterval(*gl_, device);
    gl_->device = nullptr;  // the next call sends every state
    return OK;
}

void GlExecutor::CloseDevice(Device* device) {
    gl_->dropPresentTarget(device);
    // Another device's state stays valid. For this one the pointer must go, or a new device at the
    // same address would pass for the one whose state GL holds.
    if (gl_->device == device) gl_->device = nullptr;
}

int32_t GlExecutor::ResetDevice(Device* device) {
    swap_FollowInterval(*gl_, device);
    gl_->device = nullptr;
    // No target made under the earlier parameters outlives the reset.
    gl_->dropPresentTarget(device);
    return OK;
}

bool GlExecutor::WindowSize(WindowHandle window, uint32_t* width, uint32_t* height) {
    (void)window;
    // The size comes from the context's own drawable, whichever window is passed.
    return gl_->context->DrawableSize(width, height);
}

// GL objects are made when first needed, from the shadow as it is then.
int32_t GlExecutor::CreateResource(Resource* resource) {
    (void)resource;
    return OK;
}

void GlExecutor::DestroyResource(Resource* resource) { gl_->destroy(resource); }

void GlExecutor::Upload(const UploadRange& range) { gl_->upload(range); }

void GlExecutor::ReadBack(Surface* surface, const Rect& rect) { gl_->readBack(surface, rect); }

void GlExecutor::DeleteShader(bool pixel, uint32_t handle) {
    gl_->shaders.ForgetHandle(pixel, handle, &gl_->cache.program);
    // Vertex arrays are keyed by shader handles of the non-pixel kind, so an equal pixel handle
    // must not remove them.
    if (pixel) return;
    // The handle may come back for another declaration.
    std::erase_if(gl_->vaos, [&](const auto& e) {
        if (e.first.shader != handle) return false;
        glDeleteVertexArrays(1, &e.second.vao);
        // GL falls back to array 0 when the bound one is deleted, and the cache must follow.
        // Otherwise a new array given the same name would seem bound already.
        if (gl_->cache.vao == e.second.vao) gl_->cache.vao = 0;
        return true;
    });
}

void GlExecutor::Clear(Device* device, const DeviceState& state, uint32_t count, const ClearRect* rects,
                       uint32_t flags, uint32_t color, float z, uint32_t stencil) {
    gl_->clear(device, state, count, rects, flags, color, z, stencil);
}

void GlExecutor::Draw(Device* device, const DeviceState& state, const DrawCall& draw) {
    gl_->draw(device, state, draw);
}

int32_t GlExecutor::Present(Device* device, WindowHandle window) {
    (void)window;
    return gl_->present(device);
}

const char* GlExecutor::Renderer() const {
    // GL returns null when the query fails, and callers then get an empty string.
    const GLubyte* r = glGetString(GL_RENDERER);
    return r ? reinterpret_cast<const char*>(r) : "";
}

ProgramCacheStats GlExecutor::CacheStats() const {
    const FfCacheStats& s = gl_->programs.Stats();
    // The values fill the result by position, so their order must match its fields.
    return {s.lookups, s.hits, s.programs};
}

ShaderProgramStats GlExecutor::ShaderStats() const {
    const SlStats& s = gl_->shaders.Stats();
    return {s.programs, s.buildMs};
}

PresentStats GlExecutor::Presents() const { return gl_->presentCounts; }

GlStateCalls GlExecutor::StateCalls() const { return gl_->stateCalls; }

// Blocks until GL has completed all commands issued so far.
void GlExecutor::Finish() { glFinish(); }

bool GlExecutor::ReadFront(Device* device, std::vector<uint32_t>* argb, uint32_t* width, uint32_t* height) {
    return gl_->readFront(device, argb, width, height);
}

bool GlExecutor::ReadWindow(std::vector<uint32_t>* argb, uint32_t* width, uint32_t* height, bool front) {
    return gl_->readWindow(argb, width, height, front);
}

}  // namespace gfx8::gl
