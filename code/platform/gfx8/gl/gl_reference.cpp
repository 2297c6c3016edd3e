/*
 * Draws quads, 2D batches, lines, text, skinned meshes and rigid meshes with plain GL calls into
 * off-screen RGB8 targets. Create builds the programs, buffers and textures once; DrawFrame then
 * clears the target, issues the draws, copies the result into a front texture and waits for GL,
 * and ReadFront fetches that copy as pixels. The quad and skinned classes work in whatever context
 * the caller has current, so the caller must have that same context current for their whole life.
 * The other four own a surfaceless context, and switch to it inside each call while an EglCurrent
 * puts the caller's back on return. Small and changing geometry goes through a shared scheme of a
 * vertex ring, while meshes sit in static buffers.
 */
#include "platform/gfx8/gl/gl_reference.h"

#include <EGL/egl.h>

#include <cstddef>

#include "platform/gfx8/gl/gl_api.h"
#include "platform/gfx8/gl/gl_context.h"
#include "platform/gfx8/gl/gl_shader.h"

namespace gfx8::gl {

namespace {

// Both yardsticks' vertices: screen pixels and a depth (w unused), a
// colour and texture coordinates.
const char* kVertexSource =
    "#version 330 core\n"
    "layout(location = 0) in vec4 aPosition;\n"
    "layout(location = 5) in vec4 aColor;\n"
    "layout(location = 7) in vec2 aUv;\n"
    "uniform vec2 uSize;\n"
    "out vec4 vColor;\n"
    "out vec2 vUv;\n"
    "void main() {\n"
    "    gl_Position = vec4((aPosition.xy + 0.5) * 2.0 / uSize - 1.0, 2.0 * aPosition.z - 1.0, 1.0);\n"
    "    vColor = aColor;\n"
    "    vUv = aUv;\n"
    "}\n";

// program_Make puts a fragment body after this head, so a body can use uTexture, vColor, vUv and
// oColor without declaring them.
const char* kFragmentHead =
    "#version 330 core\n"
    "uniform sampler2D uTexture;\n"
    "in vec4 vColor;\n"
    "in vec2 vUv;\n"
    "out vec4 oColor;\n";

// A plain product, where the textured 2D bodies double the colour: there a vertex channel of 0x80
// leaves the texel nearly as it is, here it halves it.
const char* kQuadFragment = "void main() { oColor = texture(uTexture, vUv) * vColor; }\n";

// By ReferenceCombine.
const char* const k2DFragment[3] = {
    "void main() {\n"
    "    vec4 t = texture(uTexture, vUv);\n"
    "    oColor = clamp(vec4(t.rgb * vColor.rgb * 2.0, t.a * vColor.a), 0.0, 1.0);\n"
    "}\n",
    "void main() {\n"
    "    vec4 t = texture(uTexture, vUv);\n"
    "    oColor = clamp(vec4(t.rgb * vColor.rgb * 2.0, vColor.a), 0.0, 1.0);\n"
    "}\n",
    "void main() { oColor = vColor; }\n",
};

// The quad vertex: x, y, z, rhw, colour, u, v.
struct Vertex {
    // Only x, y and z reach the result; rhw is there to fill the fourth float of the position
    // attribute, and the colour offset depends on it.
    float x, y, z, rhw;
    // 0xAARRGGBB, fetched as GL_BGRA, which on a little-endian machine puts red back in the first
    // component.
    uint32_t color;
    float u, v;
};
// Also the longest single draw the ring can take: one vertex more would not fit even into fresh
// storage, so callers whose counts vary skip such draws.
constexpr uint32_t kRingVertices = 1600;

// The EGL context current when made, current again when it ends (none
// when there was none).
class EglCurrent {
public:
    // Draw and read surfaces are saved apart because EGL lets them differ, and eglMakeCurrent
    // needs both to restore the old state.
    EglCurrent()
        : display_(eglGetCurrentDisplay()),
          context_(eglGetCurrentContext()),
          draw_(eglGetCurrentSurface(EGL_DRAW)),
          read_(eglGetCurrentSurface(EGL_READ)) {}
    // With no earlier context to return to, whichever context is current now is released on its
    // own display; when none is current there is nothing to do.
    ~EglCurrent() {
        if (context_ != EGL_NO_CONTEXT)
            eglMakeCurrent(display_, draw_, read_, context_);
        else if (EGLDisplay d = eglGetCurrentDisplay(); d != EGL_NO_DISPLAY)
            eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    // A copy would restore the same context a second time, at the end of another scope.
    EglCurrent(const EglCurrent&) = delete;
    EglCurrent& operator=(const EglCurrent&) = delete;

private:
    EGLDisplay display_;
    EGLContext context_;
    EGLSurface draw_, read_;
};

// A colour texture and its framebuffer, with storage and no levels below.
void target_Make(GLenum internal, uint32_t width, uint32_t height, GLuint* tex, GLuint* fbo) {
    // The null data leaves the texels undefined until the first clear or blit. Both the texture
    // and the framebuffer stay bound on return, and callers use this to attach a depth buffer to
    // the target made last.
    glGenTextures(1, tex);
    glBindTexture(GL_TEXTURE_2D, *tex);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    // Level 0 is the whole texture; with the default maximum level, a mipmapping filter set later
    // would find it incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, *fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, *tex, 0);
}

// A program of the vertex source and a fragment body for a width x height
// target, its texture (if any) on unit 0.
GLuint program_Make(const char* fragmentBody, const char* what, uint32_t width, uint32_t height) {
    // Returns 0 when the build fails, and otherwise leaves the new program in use.
    const std::string fragment = std::string(kFragmentHead) + fragmentBody;
    const GLuint p = gl_BuildProgram(kVertexSource, fragment.c_str(), what);
    if (!p) return 0;
    // glUniform calls write to the program in use, so this has to come before them.
    glUseProgram(p);
    // The shader maps x to (x + 0.5) * 2 / width - 1. At a width of 640, x = -0.5 gives -1 and x =
    // 639.5 gives 1, so whole coordinates fall on pixel centres. The size is fixed here, so a
    // program serves one target size.
    glUniform2f(glGetUniformLocation(p, "uSize"), static_cast<float>(width), static_cast<float>(height));
    const GLint unit = glGetUniformLocation(p, "uTexture");
    // A body that does not sample leaves uTexture inactive, and its location is then -1.
    if (unit >= 0) glUniform1i(unit, 0);
    return p;
}

// The vertex array over a streaming buffer of kRingVertices vertices:
// positionSize floats of position first, then a colour and two texture
// coordinates at these offsets.
void ring_Make(GLsizei stride, GLint positionSize, size_t colorAt, size_t uvAt, GLuint* vao, GLuint* vbo) {
    // The vertex array records each attribute together with the buffer bound at that moment, so
    // the buffer must be bound before the pointers are set. The GL_ARRAY_BUFFER binding itself is
    // not part of the vertex array, which is why each DrawFrame that streams binds the buffer
    // again.
    glGenVertexArrays(1, vao);
    glGenBuffers(1, vbo);
    glBindVertexArray(*vao);
    glBindBuffer(GL_ARRAY_BUFFER, *vbo);
    glBufferData(GL_ARRAY_BUFFER, kRingVertices * static_cast<GLsizeiptr>(stride), nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    // With three floats GL fills in w as 1; the shader reads xyz alone, so three and four floats
    // draw alike.
    glVertexAttribPointer(0, positionSize, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(5);
    // GL_BGRA as the size requires unsigned bytes and normalisation, and swaps blue and red so
    // that 0xAARRGGBB arrives as rgba.
    glVertexAttribPointer(5, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(colorAt));
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(uvAt));
}

// Streams count vertices into the bound ring at *head, orphaning its
// storage when they do not fit, and draws them.
void ring_Draw(GLenum mode, const void* vertices, uint32_t count, uint32_t stride, uint32_t* head) {
    // For four-vertex draws, 1596 + 4 = 1600 still fits; the next one, at 1600 + 4, gets new
    // storage and starts again at 0. Draws still pending keep the old storage, so they are not
    // overwritten and GL need not wait for them. The buffer's name and size stay the same, so the
    // attribute pointers remain valid.
    if (*head + count > kRingVertices) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kRingVertices) * stride, nullptr,
                     GL_DYNAMIC_DRAW);
        *head = 0;
    }
    // Writes lie at or past the head, in a part no draw since the last orphaning reads. The head
    // counts vertices, so stride must be the one the ring was made with, or the upload and the
    // draw would address different places.
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(*head) * stride,
                    static_cast<GLsizeiptr>(count) * stride, vertices);
    glDrawArrays(mode, static_cast<GLint>(*head), static_cast<GLsizei>(count));
    *head += count;
}

// A one-level texture of 0xAARRGGBB texels, top row first.
GLuint texture_Make(uint32_t width, uint32_t height, const uint32_t* argb, GLint filter, GLint wrap) {
    // argb must hold width * height texels, since GL reads that many from it.
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Upload settings are context state and may have been changed by others; a row length left
    // over would make GL step through the texels with the wrong pitch.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The packed type reads each texel as one 32-bit value, so 0xAARRGGBB needs no swapping on any
    // byte order. Row 0 of the data lands at v = 0.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                 GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return name;
}

// The frame's target bound and sized, the clear colour set (opaque).
void frame_Begin(GLuint fbo, uint32_t width, uint32_t height, uint32_t clearColor) {
    // Sets the clear colour but leaves the clear itself to the caller, which knows whether there
    // is depth or stencil to clear too.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    // The top byte is ignored: 0xFF336699 and 0x00336699 both give 0.2, 0.4, 0.6 with alpha 1.
    glClearColor(static_cast<float>(clearColor >> 16 & 0xFF) / 255.0f,
                 static_cast<float>(clearColor >> 8 & 0xFF) / 255.0f,
                 static_cast<float>(clearColor & 0xFF) / 255.0f, 1.0f);
}

// The frame copied into the front texture, and GL waited for.
void frame_End(GLuint fbo, GLuint frontFbo, uint32_t width, uint32_t height) {
    const GLint w = static_cast<GLint>(width), h = static_cast<GLint>(height);
    // Source and destination rectangles are equal, so the blit copies pixel for pixel. It moves
    // colour alone, so a front texture needs no depth buffer.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frontFbo);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Without this DrawFrame could return while the GPU still had the frame to draw, and a time
    // taken around it would miss that work.
    glFinish();
}

// Rows come out from GL's bottom row up. The screen-space and skinned shaders place the top of the
// picture there, so for them the first row read is the top one. The source has no alpha channel,
// so each value comes back with 0xFF in its top byte.
void front_Read(GLuint fbo, uint32_t width, uint32_t height, std::vector<uint32_t>* argb) {
    argb->resize(static_cast<size_t>(width) * height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, argb->data());
}

// The vertex ring, the frame's target and the front texture it is copied
// into; the target's framebuffer is left bound.
struct FrameObjects {
    // Names start at 0, which the glDelete calls ignore, so a set that was never filled can still
    // be passed to frameObjects_Delete.
    GLuint vao = 0, vbo = 0;
    GLuint target = 0, targetFbo = 0, front = 0, frontFbo = 0;
    // The next free vertex in the ring, in vertices and not bytes; it carries over from one frame
    // to the next.
    uint32_t head = 0;
};

// The target is made after the front texture so that its framebuffer is the one left bound;
// swapping the two would send GlReference2D's depth buffer to the front.
void frameObjects_Make(FrameObjects* f, GLsizei stride, GLint positionSize, size_t colorAt, size_t uvAt,
                       uint32_t width, uint32_t height) {
    ring_Make(stride, positionSize, colorAt, uvAt, &f->vao, &f->vbo);
    target_Make(GL_RGB8, width, height, &f->front, &f->frontFbo);
    target_Make(GL_RGB8, width, height, &f->target, &f->targetFbo);
}

// The context that made the objects must be current, as GL names mean nothing outside it or the
// contexts sharing with it.
void frameObjects_Delete(FrameObjects* f) {
    glDeleteVertexArrays(1, &f->vao);
    glDeleteBuffers(1, &f->vbo);
    glDeleteFramebuffers(1, &f->targetFbo);
    glDeleteFramebuffers(1, &f->frontFbo);
    glDeleteTextures(1, &f->target);
    glDeleteTextures(1, &f->front);
}

// One side is widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits and let an
// empty list pass. Passing this check is what keeps the upload from reading past argb.
bool texture_Fits(const ReferenceTexture& t) {
    return t.width != 0 && t.height != 0 && t.argb.size() == static_cast<size_t>(t.width) * t.height;
}

GLuint texture_Make(const ReferenceTexture& t) {
    return texture_Make(t.width, t.height, t.argb.data(), t.point ? GL_NEAREST : GL_LINEAR,
                        t.clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT);
}

}  // namespace

// Holds no context, as the names belong to the one the caller had current in Create.
struct GlReferenceQuads::Objects {
    uint32_t width = 0, height = 0;
    GLuint quadProgram = 0;
    FrameObjects f;
    std::vector<GLuint> textures;
};

// Each entry of textures must hold side * side texels, and the list must not be empty, because
// DrawFrame takes a remainder by its size.
std::unique_ptr<GlReferenceQuads> GlReferenceQuads::Create(uint32_t width, uint32_t height,
                                                           const std::vector<std::vector<uint32_t>>& textures,
                                                           uint32_t side) {
    std::unique_ptr<GlReferenceQuads> r(new GlReferenceQuads);
    r->gl_ = std::make_unique<Objects>();
    Objects& o = *r->gl_;
    o.width = width, o.height = height;
    o.quadProgram = program_Make(kQuadFragment, "reference quad", width, height);
    // The stride is 28 bytes, with the colour at 16 and the texture coordinates at 20.
    frameObjects_Make(&o.f, sizeof(Vertex), 4, offsetof(Vertex, color), offsetof(Vertex, u), width, height);
    for (const std::vector<uint32_t>& texels : textures)
        o.textures.push_back(texture_Make(side, side, texels.data(), GL_NEAREST, GL_REPEAT));
    return r;
}

// Must run with the context from Create current, since nothing here switches to it.
GlReferenceQuads::~GlReferenceQuads() {
    Objects& o = *gl_;
    glDeleteProgram(o.quadProgram);
    frameObjects_Delete(&o.f);
    glDeleteTextures(static_cast<GLsizei>(o.textures.size()), o.textures.data());
}

// Changes texture every 8 quads and blending every 4. Quads 0 to 3 are alpha blended and 4 to 7
// added, all with texture 0; quad 8 moves on to texture 1 and back to alpha. With three textures,
// quad 24 returns to texture 0.
void GlReferenceQuads::DrawFrame(const ReferenceQuad* quads, uint32_t count, uint32_t clearColor) {
    Objects& o = *gl_;
    frame_Begin(o.f.targetFbo, o.width, o.height, clearColor);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(o.quadProgram);
    glBindVertexArray(o.f.vao);
    glBindBuffer(GL_ARRAY_BUFFER, o.f.vbo);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    for (uint32_t i = 0; i < count; ++i) {
        // Quad 0 meets both conditions, so a frame does not depend on the texture or blend
        // function left by earlier work.
        if (i % 8 == 0) glBindTexture(GL_TEXTURE_2D, o.textures[(i / 8) % o.textures.size()]);
        if (i % 4 == 0) {
            if ((i / 4) % 2 == 0)
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            else
                glBlendFunc(GL_ONE, GL_ONE);
        }
        const ReferenceQuad& q = quads[i];
        // Corners go left to right, then down, so the strip forms triangles 0-1-2 and 1-2-3, which
        // share the diagonal. The coordinates run from 0 to 1, showing the whole texture once.
        const Vertex v[4] = {{q.x0, q.y0, 0, 1, q.color, 0, 0},
                             {q.x1, q.y0, 0, 1, q.color, 1, 0},
                             {q.x0, q.y1, 0, 1, q.color, 0, 1},
                             {q.x1, q.y1, 0, 1, q.color, 1, 1}};
        ring_Draw(GL_TRIANGLE_STRIP, v, 4, sizeof(Vertex), &o.f.head);
    }
    // Blending is switched off again, but the program, vertex array, buffer and texture stay bound
    // in the caller's context.
    glDisable(GL_BLEND);
    frame_End(o.f.targetFbo, o.f.frontFbo, o.width, o.height);
}

void GlReferenceQuads::ReadFront(std::vector<uint32_t>* argb) {
    const Objects& o = *gl_;
    front_Read(o.f.frontFbo, o.width, o.height, argb);
}

struct GlReference2D::Objects {
    std::unique_ptr<EglSurfaceless> context;
    uint32_t width = 0, height = 0;
    // Indexed by the value of ReferenceCombine, in the order of k2DFragment.
    GLuint programs[3] = {};
    FrameObjects f;
    GLuint depth = 0;
    std::vector<GLuint> textures;
    // A copy, so DrawFrame can look materials up by number after the caller's list is gone. Create
    // has checked their texture and combine values, and DrawFrame indexes with them unchecked.
    std::vector<ReferenceMaterial> materials;
};

std::unique_ptr<GlReference2D> GlReference2D::Create(uint32_t width, uint32_t height,
                                                     const std::vector<ReferenceTexture>& textures,
                                                     const std::vector<ReferenceMaterial>& materials,
                                                     std::string* error) {
    // Both lists are checked before any context or GL object exists, so a bad argument costs
    // nothing to undo.
    for (const ReferenceTexture& t : textures) {
        if (!texture_Fits(t)) {
            *error = "a texture whose texels do not match its size";
            return nullptr;
        }
    }
    for (const ReferenceMaterial& m : materials) {
        // The texture number must be in range even for a Diffuse material, because DrawFrame looks
        // up the name before it considers the combination.
        if (m.texture >= textures.size() || static_cast<uint32_t>(m.combine) > 2) {
            *error = "a material of no texture or no combination";
            return nullptr;
        }
    }
    // Declared before r, so when a later step fails r is destroyed first and the caller's context
    // comes back after that.
    const EglCurrent caller;
    std::unique_ptr<GlReference2D> r(new GlReference2D);
    r->gl_ = std::make_unique<Objects>();
    Objects& o = *r->gl_;
    // The GL calls below go to this context, so they count on it being current once this returns.
    o.context = EglSurfaceless::Create(error);
    if (!o.context) return nullptr;
    o.width = width, o.height = height;
    o.materials = materials;
    for (uint32_t i = 0; i < 3; ++i) {
        o.programs[i] = program_Make(k2DFragment[i], "reference 2D", width, height);
        if (!o.programs[i]) {
            *error = "the yardstick's programs do not build";
            return nullptr;
        }
    }
    frameObjects_Make(&o.f, sizeof(ReferenceVertex), 3, offsetof(ReferenceVertex, color),
                      offsetof(ReferenceVertex, u), width, height);
    glGenRenderbuffers(1, &o.depth);
    // The target's framebuffer is still bound from frameObjects_Make, so the attachment below goes
    // to it. Depth persists across the draws of a frame and is cleared at the start of the next.
    glBindRenderbuffer(GL_RENDERBUFFER, o.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width),
                          static_cast<GLsizei>(height));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, o.depth);
    for (const ReferenceTexture& t : textures) o.textures.push_back(texture_Make(t));
    return r;
}

// Without a context no GL object was made, so there is nothing to free. Otherwise the objects go
// while their context is current, the context goes next, and the caller's returns when the scope
// ends.
GlReference2D::~GlReference2D() {
    Objects& o = *gl_;
    if (!o.context) return;
    const EglCurrent caller;
    o.context->MakeCurrent();
    // A Create that stopped at the second program leaves the later entries at 0.
    for (GLuint p : o.programs)
        if (p) glDeleteProgram(p);
    frameObjects_Delete(&o.f);
    glDeleteRenderbuffers(1, &o.depth);
    glDeleteTextures(static_cast<GLsizei>(o.textures.size()), o.textures.data());
    o.context.reset();
}

// Keeps the bound program, texture and blend in locals and calls GL where a draw's material
// changes them. The draws run in the order given, with depth testing and blending on for all of
// them.
void GlReference2D::DrawFrame(const ReferenceVertex* vertices, const ReferenceDraw* draws, uint32_t count,
                              uint32_t clearColor, float clearDepth) {
    Objects& o = *gl_;
    const EglCurrent caller;
    o.context->MakeCurrent();
    frame_Begin(o.f.targetFbo, o.width, o.height, clearColor);
    glClearDepth(clearDepth);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Equal depths pass, so of two draws at the same depth the later one goes on top.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glBindVertexArray(o.f.vao);
    glBindBuffer(GL_ARRAY_BUFFER, o.f.vbo);
    glActiveTexture(GL_TEXTURE0);
    // Starting values that no valid material can match, so the first draw sets all its state. As
    // locals they start afresh each frame and cannot go stale between frames.
    GLuint program = 0, texture = 0;
    int blend = -1;
    uint32_t material = ~0u;
    for (uint32_t i = 0; i < count; ++i) {
        const ReferenceDraw& d = draws[i];
        // A draw with an unknown material, no vertices or more than the ring holds is left out
        // without a report. The test comes before the tracking below, so a skipped draw leaves
        // that state untouched.
        if (d.material >= o.materials.size() || d.count == 0 || d.count > kRingVertices) continue;
        if (d.material != material) {
            material = d.material;
            const ReferenceMaterial& m = o.materials[material];
            const GLuint p = o.programs[static_cast<uint32_t>(m.combine)];
            if (p != program) {
                glUseProgram(p);
                program = p;
            }
            const GLuint t = o.textures[m.texture];
            // Diffuse does not sample, so the bound texture is left alone and still remembered.
            // Materials using texture 0, then Diffuse, then texture 0 again bind it once.
            if (m.combine != ReferenceCombine::Diffuse && t != texture) {
                glBindTexture(GL_TEXTURE_2D, t);
                texture = t;
            }
            if (static_cast<int>(m.blend) != blend) {
                blend = static_cast<int>(m.blend);
                // Anything other than Add falls to ordinary alpha blending.
                if (m.blend == ReferenceBlend::Add)
                    glBlendFunc(GL_ONE, GL_ONE);
                else
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            }
        }
        // first counts vertices from the start of the caller's array, not bytes and not places in
        // the ring.
        ring_Draw(d.fan ? GL_TRIANGLE_FAN : GL_TRIANGLE_STRIP, vertices + d.first, d.count,
                  sizeof(ReferenceVertex), &o.f.head);
    }
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    frame_End(o.f.targetFbo, o.f.frontFbo, o.width, o.height);
}

void GlReference2D::ReadFront(std::vector<uint32_t>* argb) {
    const Objects& o = *gl_;
    const EglCurrent caller;
    o.context->MakeCurrent();
    front_Read(o.f.frontFbo, o.width, o.height, argb);
}

// Needs no texture or depth buffer: lines take their colour from the vertices and lie in draw
// order.
struct GlReferenceLines::Objects {
    std::unique_ptr<EglSurfaceless> context;
    uint32_t width = 0, height = 0;
    GLuint program = 0;
    FrameObjects f;
};

std::unique_ptr<GlReferenceLines> GlReferenceLines::Create(uint32_t width, uint32_t height, std::string* error) {
    const EglCurrent caller;
    std::unique_ptr<GlReferenceLines> r(new GlReferenceLines);
    r->gl_ = std::make_unique<Objects>();
    Objects& o = *r->gl_;
    o.context = EglSurfaceless::Create(error);
    if (!o.context) return nullptr;
    o.width = width, o.height = height;
    // Goes through the enum value so the choice follows the table's order. The Diffuse body
    // ignores the texture coordinates, though they are still uploaded as part of ReferenceVertex.
    const uint32_t combine = static_cast<uint32_t>(ReferenceCombine::Diffuse);
    o.program = program_Make(k2DFragment[combine], "reference lines", width, height);
    if (!o.program) {
        *error = "the yardstick's program does not build";
        return nullptr;
    }
    frameObjects_Make(&o.f, sizeof(ReferenceVertex), 3, offsetof(ReferenceVertex, color),
                      offsetof(ReferenceVertex, u), width, height);
    return r;
}

GlReferenceLines::~GlReferenceLines() {
    Objects& o = *gl_;
    if (!o.context) return;
    const EglCurrent caller;
    o.context->MakeCurrent();
    if (o.program) glDeleteProgram(o.program);
    frameObjects_Delete(&o.f);
    o.context.reset();
}

// vertices must hold 2 * lines entries, one pair for each line.
void GlReferenceLines::DrawFrame(const ReferenceVertex* vertices, uint32_t lines, uint32_t clearColor) {
    Objects& o = *gl_;
    const EglCurrent caller;
    o.context->MakeCurrent();
    frame_Begin(o.f.targetFbo, o.width, o.height, clearColor);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(o.program);
    glBindVertexArray(o.f.vao);
    glBindBuffer(GL_ARRAY_BUFFER, o.f.vbo);
    // One upload and one draw for each line rather than a single batch. Line i starts at vertex 2
    // * i, and the ring takes 800 lines before it needs new storage.
    for (uint32_t i = 0; i < lines; ++i) ring_Draw(GL_LINES, vertices + 2 * i, 2, sizeof(ReferenceVertex), &o.f.head);
    glDisable(GL_BLEND);
    frame_End(o.f.targetFbo, o.f.frontFbo, o.width, o.height);
}

void GlReferenceLines::ReadFront(std::vector<uint32_t>* argb) {
    const Objects& o = *gl_;
    const EglCurrent caller;
    o.context->MakeCurrent();
    front_Read(o.f.frontFbo, o.width, o.height, argb);
}

struct GlReferenceText::Objects {
    std::unique_ptr<EglSurfaceless> context;
    uint32_t width = 0, height = 0;
    GLuint program = 0;
    FrameObjects f;
    // The single texture all the text draws sample, so it is bound once a frame, ahead of the
    // loop.
    GLuint page = 0;
};

// The page is checked before the context is made; a failure returns null, with the reason in error
// for the checks made here.
std::unique_ptr<GlReferenceText> GlReferenceText::Create(uint32_t width, uint32_t height,
                                                         const ReferenceTexture& page, std::string* error) {
    if (!texture_Fits(page)) {
        *error = "a page whose texels do not match its size";
        return nullptr;
    }
    const EglCurrent caller;
    std::unique_ptr<GlReferenceText> r(new GlReferenceText);
    r->gl_ = std::make_unique<Objects>();
    Objects& o = *r->gl_;
    o.context = EglSurfaceless::Create(error);
    if (!o.context) return nullptr;
    o.width = width, o.height = height;
    const uint32_t combine = static_cast<uint32_t>(ReferenceCombine::Modulate2X);
    o.program = program_Make(k2DFragment[combine], "reference text", width, height);
    if (!o.program) {
        *error = "the yardstick's program does not build";
        return nullptr;
    }
    frameObjects_Make(&o.f, sizeof(ReferenceVertex), 3, offsetof(ReferenceVertex, color),
                      offsetof(ReferenceVertex, u), width, height);
    o.page = texture_Make(page);
    return r;
}

GlReferenceText::~GlReferenceText() {
    Objects& o = *gl_;
    if (!o.context) return;
    const EglCurrent caller;
    o.context->MakeCurrent();
    if (o.program) glDeleteProgram(o.program);
    frameObjects_Delete(&o.f);
    glDeleteTextures(1, &o.page);
    o.context.reset();
}

// The draws lie end to end in vertices, and sizes gives the vertex count of each, so the start of
// a draw is the sum of the sizes before it.
void GlReferenceText::DrawFrame(const ReferenceVertex* vertices, const uint32_t* sizes, uint32_t draws,
                                uint32_t clearColor) {
    Objects& o = *gl_;
    const EglCurrent caller;
    o.context->MakeCurrent();
    frame_Begin(o.f.targetFbo, o.width, o.height, clearColor);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(o.program);
    glBindVertexArray(o.f.vao);
    glBindBuffer(GL_ARRAY_BUFFER, o.f.vbo);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, o.page);
    // The step moves past a draw whether or not it was drawn, which keeps the later ones aligned.
    // With sizes 6, 2000 and 12, the second is too long for the ring and is skipped, and the third
    // is read from vertex 2006.
    for (uint32_t i = 0; i < draws; vertices += sizes[i++]) {
        if (sizes[i] != 0 && sizes[i] <= kRingVertices)
            ring_Draw(GL_TRIANGLES, vertices, sizes[i], sizeof(ReferenceVertex), &o.f.head);
    }
    glDisable(GL_BLEND);
    frame_End(o.f.targetFbo, o.f.frontFbo, o.width, o.height);
}

void GlReferenceText::ReadFront(std::vector<uint32_t>* argb) {
    const Objects& o = *gl_;
    const EglCurrent caller;
    o.context->MakeCurrent();
    front_Read(o.f.frontFbo, o.width, o.height, argb);
}

namespace {

// Bone numbers are clamped to 60 so that b + 3 stays inside the 64 registers. The fourth weight is
// what the other three leave of 1. The bytes arrive with first and third swapped, so weight x
// pairs with b.z, y with b.y and z with b.x. The normal follows the first bone alone. The final
// position moves by half a pixel (clip.w / size is 1 / size after the divide), turns y over, and
// stretches depth from 0..w to GL's -w..w.
const char* kSkinnedVertex =
    "#version 330 core\n"
    "layout(location = 0) in vec3 aPosition;\n"
    "layout(location = 1) in vec3 aWeights;\n"
    "layout(location = 2) in vec4 aBones;\n"
    "layout(location = 3) in vec3 aNormal;\n"
    "uniform vec4 uBones[64];\n"
    "uniform vec4 uViewProj[4];\n"
    "uniform vec4 uLight[6];  // c9 c10 c11 c12 c15 c16\n"
    "uniform float uAlpha;\n"
    "uniform vec2 uSize;\n"
    "out vec4 vColor;\n"
    "vec4 skin(int b, vec4 p) {\n"
    "    return vec4(dot(p, uBones[b]), dot(p, uBones[b + 1]), dot(p, uBones[b + 2]), dot(p, uBones[b + "
    "3]));\n"
    "}\n"
    "void main() {\n"
    "    ivec4 b = clamp(ivec4(floor(aBones * uLight[0].x)), 0, 60);\n"
    "    vec4 p = vec4(aPosition, 1.0);\n"
    "    float last = 1.0 - (aWeights.x + aWeights.y + aWeights.z);\n"
    "    vec4 q = skin(b.z, p) * aWeights.x + skin(b.y, p) * aWeights.y + skin(b.x, p) * aWeights.z +\n"
    "             skin(b.w, p) * last;\n"
    "    vec3 n = vec3(dot(aNormal, uBones[b.z].xyz), dot(aNormal, uBones[b.z + 1].xyz),\n"
    "                  dot(aNormal, uBones[b.z + 2].xyz));\n"
    "    float up = n.y * uLight[1].y + uLight[1].y;\n"
    "    vec4 ambient = up * uLight[3] + (uLight[1].z - up) * uLight[2];\n"
    "    float sun = max(dot(n, -uLight[5].xyz), uLight[1].x);\n"
    "    vec4 clip = vec4(dot(q, uViewProj[0]), dot(q, uViewProj[1]), dot(q, uViewProj[2]), dot(q, "
    "uViewProj[3]));\n"
    "    gl_Position = vec4(clip.x + clip.w / uSize.x, -clip.y + clip.w / uSize.y, 2.0 * clip.z - clip.w, "
    "clip.w);\n"
    "    vColor = clamp(vec4(sun * uLight[4].rgb + ambient.rgb, uAlpha), 0.0, 1.0);\n"
    "}\n";

// The lighting is done per vertex, so this just passes on the interpolated colour.
const char* kSkinnedFragment =
    "#version 330 core\n"
    "in vec4 vColor;\n"
    "out vec4 oColor;\n"
    "void main() { oColor = vColor; }\n";

}  // namespace

// Like the quads, this belongs to the caller's context. There is no depth buffer, so triangles
// cover each other in index order, and later draws cover earlier ones.
struct GlReferenceSkinned::Objects {
    uint32_t width = 0, height = 0;
    GLuint program = 0, vao = 0, vbo = 0, ibo = 0;
    // Kept because the bones change with each draw; the other uniforms are set once in Create and
    // stay with the program.
    GLint bones = -1;
    GLsizei indices = 0;
    GLuint target = 0, targetFbo = 0, front = 0, frontFbo = 0;
};

// constants is indexed by register number and must reach at least row 18. A failed build returns
// null, and there is no error string to fill.
std::unique_ptr<GlReferenceSkinned> GlReferenceSkinned::Create(
    uint32_t width, uint32_t height, const std::vector<ReferenceSkinVertex>& vertices,
    const std::vector<uint16_t>& indices, const float (*constants)[4]) {
    std::unique_ptr<GlReferenceSkinned> r(new GlReferenceSkinned);
    r->gl_ = std::make_unique<Objects>();
    Objects& o = *r->gl_;
    o.width = width, o.height = height;
    o.program = gl_BuildProgram(kSkinnedVertex, kSkinnedFragment, "reference skinned");
    if (!o.program) return nullptr;
    glUseProgram(o.program);
    o.bones = glGetUniformLocation(o.program, "uBones");
    // Sends rows 0 to 3 in one call, which works because the rows lie next to each other in
    // memory.
    glUniform4fv(glGetUniformLocation(o.program, "uViewProj"), 4, constants[0]);
    // Packs rows 9 to 12, 15 and 16 into six neighbours. The order must match the shader, where
    // uLight[4] is row 15 and uLight[5] is row 16.
    const float light[6][4] = {
        {constants[9][0], constants[9][1], constants[9][2], constants[9][3]},
        {constants[10][0], constants[10][1], constants[10][2], constants[10][3]},
        {constants[11][0], constants[11][1], constants[11][2], constants[11][3]},
        {constants[12][0], constants[12][1], constants[12][2], constants[12][3]},
        {constants[15][0], constants[15][1], constants[15][2], constants[15][3]},
        {constants[16][0], constants[16][1], constants[16][2], constants[16][3]},
    };
    glUniform4fv(glGetUniformLocation(o.program, "uLight"), 6, light[0]);
    glUniform1f(glGetUniformLocation(o.program, "uAlpha"), constants[18][3]);
    glUniform2f(glGetUniformLocation(o.program, "uSize"), static_cast<float>(width),
                static_cast<float>(height));
    glGenVertexArrays(1, &o.vao);
    glBindVertexArray(o.vao);
    glGenBuffers(1, &o.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, o.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(ReferenceSkinVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &o.ibo);
    // The vertex array remembers this binding, so DrawFrame gets the indices by binding the array
    // alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, o.ibo);
    // Two bytes an index, matching the GL_UNSIGNED_SHORT in DrawFrame.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(),
                 GL_STATIC_DRAW);
    o.indices = static_cast<GLsizei>(indices.size());
    const GLsizei stride = sizeof(ReferenceSkinVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ReferenceSkinVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ReferenceSkinVertex, weights)));
    glEnableVertexAttribArray(2);
    // GL_BGRA delivers memory byte 0 as z, 1 as y, 2 as x and 3 as w, which is the order the
    // shader's weights expect. Values arrive as 0 to 1, and the shader scales them back up to
    // register numbers.
    glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(ReferenceSkinVertex, bones)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ReferenceSkinVertex, normal)));
    // Unbound so that an index buffer bound later does not replace the one recorded here.
    glBindVertexArray(0);
    target_Make(GL_RGB8, width, height, &o.target, &o.targetFbo);
    target_Make(GL_RGB8, width, height, &o.front, &o.frontFbo);
    return r;
}

GlReferenceSkinned::~GlReferenceSkinned() {
    Objects& o = *gl_;
    glDeleteProgram(o.program);
    glDeleteVertexArrays(1, &o.vao);
    glDeleteBuffers(1, &o.vbo);
    glDeleteBuffers(1, &o.ibo);
    glDeleteFramebuffers(1, &o.targetFbo);
    glDeleteFramebuffers(1, &o.frontFbo);
    glDeleteTextures(1, &o.target);
    glDeleteTextures(1, &o.front);
}

// Draws the same mesh again and again, changing just the bones. bones must hold 256 floats (64
// registers of 4) for each draw.
void GlReferenceSkinned::DrawFrame(const float* bones, uint32_t draws, uint32_t clearColor) {
    Objects& o = *gl_;
    frame_Begin(o.targetFbo, o.width, o.height, clearColor);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(o.program);
    glBindVertexArray(o.vao);
    for (uint32_t i = 0; i < draws; ++i) {
        // Draw 2 starts at float 512; the offset is computed in size_t so a large draw count does
        // not wrap in 32 bits.
        glUniform4fv(o.bones, 64, bones + static_cast<size_t>(i) * 256);
        glDrawElements(GL_TRIANGLES, o.indices, GL_UNSIGNED_SHORT, nullptr);
    }
    glBindVertexArray(0);
    frame_End(o.targetFbo, o.frontFbo, o.width, o.height);
}

void GlReferenceSkinned::ReadFront(std::vector<uint32_t>* argb) {
    const Objects& o = *gl_;
    front_Read(o.frontFbo, o.width, o.height, argb);
}

}  // namespace gfx8::gl

namespace gfx8::gl {

namespace {

// The normal is given w = 0 so the world matrix's translation does not touch it. up turns n.y from
// -1..1 into 0..1: straight up takes all of uLight[0], straight down all of uLight[1], sideways
// half of each. The light is clamped before the vertex colour multiplies it. The colour comes as
// raw bytes, so .bgr puts red and blue right. The position gets no flip or depth change here, so
// viewProj must already give GL clip coordinates.
const char* kRigidVertex =
    "#version 330 core\n"
    "layout(location = 0) in vec3 aPosition;\n"
    "layout(location = 3) in vec3 aNormal;\n"
    "layout(location = 5) in vec4 aColor;\n"
    "layout(location = 7) in vec2 aUv;\n"
    "uniform mat4 uWorld;\n"
    "uniform mat4 uViewProj;\n"
    "uniform vec4 uLight[4];  // sky, ground, sun colour, direction towards the sun\n"
    "out vec4 vColor;\n"
    "out vec2 vUv;\n"
    "void main() {\n"
    "    vec4 w = uWorld * vec4(aPosition, 1.0);\n"
    "    vec3 n = normalize((uWorld * vec4(aNormal, 0.0)).xyz);\n"
    "    float up = n.y * 0.5 + 0.5;\n"
    "    vec3 c = mix(uLight[1].rgb, uLight[0].rgb, up) + uLight[2].rgb * max(dot(n, uLight[3].xyz), 0.0);\n"
    "    vColor = vec4(clamp(c, 0.0, 1.0) * aColor.bgr, aColor.a);\n"
    "    vUv = aUv;\n"
    "    gl_Position = uViewProj * w;\n"
    "}\n";

const char* kRigidFragment =
    "#version 330 core\n"
    "uniform sampler2D uTexture;\n"
    "in vec4 vColor;\n"
    "in vec2 vUv;\n"
    "out vec4 oColor;\n"
    "void main() { oColor = texture(uTexture, vUv) * vColor; }\n";

}  // namespace

struct GlReferenceRigid::Objects {
    std::unique_ptr<EglSurfaceless> context;
    uint32_t width = 0, height = 0;
    GLuint program = 0, vao = 0, vbo = 0, ibo = 0, depth = 0;
    // Where each draw's world matrix goes; the view, light and texture unit are set once in
    // Create.
    GLint world = -1;
    std::vector<GLuint> textures;
    GLuint target = 0, targetFbo = 0, front = 0, frontFbo = 0;
};

std::unique_ptr<GlReferenceRigid> GlReferenceRigid::Create(uint32_t width, uint32_t height,
                                                           const std::vector<ReferenceRigidVertex>& vertices,
                                                           const std::vector<uint16_t>& indices,
                                                           const std::vector<std::vector<uint32_t>>& textures,
                                                           uint32_t side, const float viewProj[16],
                                                           const float light[4][4], std::string* error) {
    // Each texture must be side by side texels, or the upload below would read past its end.
    for (const std::vector<uint32_t>& t : textures) {
        if (t.size() != static_cast<size_t>(side) * side) {
            *error = "a texture whose texels do not match its size";
            return nullptr;
        }
    }
    const EglCurrent caller;
    std::unique_ptr<GlReferenceRigid> r(new GlReferenceRigid);
    r->gl_ = std::make_unique<Objects>();
    Objects& o = *r->gl_;
    o.context = EglSurfaceless::Create(error);
    if (!o.context) return nullptr;
    o.width = width, o.height = height;
    o.program = gl_BuildProgram(kRigidVertex, kRigidFragment, "reference rigid");
    if (!o.program) {
        *error = "the yardstick's program does not build";
        return nullptr;
    }
    glUseProgram(o.program);
    o.world = glGetUniformLocation(o.program, "uWorld");
    // Row-vector matrices go in untransposed: M * p in GLSL is p x M.
    glUniformMatrix4fv(glGetUniformLocation(o.program, "uViewProj"), 1, GL_FALSE, viewProj);
    // The four light rows are contiguous, so one pointer to the first sends them all.
    glUniform4fv(glGetUniformLocation(o.program, "uLight"), 4, light[0]);
    glUniform1i(glGetUniformLocation(o.program, "uTexture"), 0);
    glGenVertexArrays(1, &o.vao);
    glBindVertexArray(o.vao);
    glGenBuffers(1, &o.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, o.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(ReferenceRigidVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &o.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, o.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = sizeof(ReferenceRigidVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ReferenceRigidVertex, position)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ReferenceRigidVertex, normal)));
    glEnableVertexAttribArray(5);
    // Four plain components, not GL_BGRA, so the bytes arrive in memory order and the shader does
    // the swap. Changing one side without the other exchanges red and blue.
    glVertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(ReferenceRigidVertex, color)));
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ReferenceRigidVertex, t0)));
    glBindVertexArray(0);
    for (const std::vector<uint32_t>& t : textures)
        o.textures.push_back(texture_Make(side, side, t.data(), GL_LINEAR, GL_REPEAT));
    // The depth buffer is attached to whichever framebuffer is bound, so the target comes first
    // and the front waits until after the attachment.
    target_Make(GL_RGB8, width, height, &o.target, &o.targetFbo);
    glGenRenderbuffers(1, &o.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, o.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width),
                          static_cast<GLsizei>(height));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, o.depth);
    target_Make(GL_RGB8, width, height, &o.front, &o.frontFbo);
    return r;
}

// Names still at 0 after a Create that stopped early are ignored by the glDelete calls. The
// context is released last, once its objects are gone.
GlReferenceRigid::~GlReferenceRigid() {
    Objects& o = *gl_;
    if (!o.context) return;
    const EglCurrent caller;
    o.context->MakeCurrent();
    glDeleteProgram(o.program);
    glDeleteVertexArrays(1, &o.vao);
    glDeleteBuffers(1, &o.vbo);
    glDeleteBuffers(1, &o.ibo);
    glDeleteRenderbuffers(1, &o.depth);
    glDeleteTextures(static_cast<GLsizei>(o.textures.size()), o.textures.data());
    glDeleteFramebuffers(1, &o.targetFbo);
    glDeleteFramebuffers(1, &o.frontFbo);
    glDeleteTextures(1, &o.target);
    glDeleteTextures(1, &o.front);
    o.context.reset();
}

// All draws share one vertex and index buffer; each picks a run of indices, a texture and a world
// matrix by number. Several draws may name the same matrix.
void GlReferenceRigid::DrawFrame(const ReferenceRigidDraw* draws, uint32_t count, const float* worlds,
                                 uint32_t clearColor) {
    Objects& o = *gl_;
    const EglCurrent caller;
    o.context->MakeCurrent();
    frame_Begin(o.targetFbo, o.width, o.height, clearColor);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // glClear respects the depth mask, so depth writes must be on for the clear below to reach the
    // depth buffer.
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(o.program);
    glBindVertexArray(o.vao);
    glActiveTexture(GL_TEXTURE0);
    uint32_t bound = UINT32_MAX;
    for (uint32_t i = 0; i < count; ++i) {
        const ReferenceRigidDraw& d = draws[i];
        // A texture number past the list binds nothing, and the draw goes ahead with the texture
        // already bound.
        if (d.texture != bound && d.texture < o.textures.size()) {
            glBindTexture(GL_TEXTURE_2D, o.textures[d.texture]);
            bound = d.texture;
        }
        // Matrix d.world starts at float d.world * 16, so matrix 3 is read from 48. Each d.world
        // must lie within worlds, as there is no count to check it against.
        glUniformMatrix4fv(o.world, 1, GL_FALSE, worlds + static_cast<size_t>(d.world) * 16);
        // With an index buffer bound, the pointer is a byte offset into it: a first of 300 becomes
        // 600.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.count), GL_UNSIGNED_SHORT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(d.first) * 2));
    }
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
    frame_End(o.targetFbo, o.frontFbo, o.width, o.height);
}

void GlReferenceRigid::ReadFront(std::vector<uint32_t>* argb) {
    const Objects& o = *gl_;
    const EglCurrent caller;
    o.context->MakeCurrent();
    front_Read(o.frontFbo, o.width, o.height, argb);
}

}  // namespace gfx8::gl
