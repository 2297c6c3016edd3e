#include "platform/gfx8/gl/gl_reference.h"

#include <cstddef>

#include "platform/gfx8/gl/gl_api.h"
#include "platform/gfx8/gl/gl_shader.h"

namespace gfx8::gl {

namespace {

const char* kQuadVertex =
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

const char* kQuadFragment =
    "#version 330 core\n"
    "uniform sampler2D uTexture;\n"
    "in vec4 vColor;\n"
    "in vec2 vUv;\n"
    "out vec4 oColor;\n"
    "void main() { oColor = texture(uTexture, vUv) * vColor; }\n";

// The quad vertex: x, y, z, rhw, colour, u, v.
struct Vertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
constexpr uint32_t kRingVertices = 1600;

}  // namespace

struct GlReferenceQuads::Objects {
    uint32_t width = 0, height = 0;
    GLuint quadProgram = 0;
    GLuint vao = 0, vbo = 0;
    GLuint target = 0, targetFbo = 0, front = 0, frontFbo = 0;
    std::vector<GLuint> textures;
    uint32_t head = 0;
};

std::unique_ptr<GlReferenceQuads> GlReferenceQuads::Create(uint32_t width, uint32_t height,
                                                           const std::vector<std::vector<uint32_t>>& textures,
                                                           uint32_t side) {
    std::unique_ptr<GlReferenceQuads> r(new GlReferenceQuads);
    r->gl_ = std::make_unique<Objects>();
    Objects& o = *r->gl_;
    o.width = width, o.height = height;
    o.quadProgram = gl_BuildProgram(kQuadVertex, kQuadFragment, "reference quad");
    glUseProgram(o.quadProgram);
    glUniform2f(glGetUniformLocation(o.quadProgram, "uSize"), static_cast<float>(width),
                static_cast<float>(height));
    glUniform1i(glGetUniformLocation(o.quadProgram, "uTexture"), 0);
    glGenVertexArrays(1, &o.vao);
    glGenBuffers(1, &o.vbo);
    glBindVertexArray(o.vao);
    glBindBuffer(GL_ARRAY_BUFFER, o.vbo);
    glBufferData(GL_ARRAY_BUFFER, kRingVertices * sizeof(Vertex), nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, u)));
    auto makeTarget = [&](GLenum internal, GLuint* tex, GLuint* fbo) {
        glGenTextures(1, tex);
        glBindTexture(GL_TEXTURE_2D, *tex);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), static_cast<GLsizei>(width),
                     static_cast<GLsizei>(height), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glGenFramebuffers(1, fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, *fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, *tex, 0);
    };
    makeTarget(GL_RGB8, &o.target, &o.targetFbo);
    makeTarget(GL_RGB8, &o.front, &o.frontFbo);
    for (const std::vector<uint32_t>& texels : textures) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(side), static_cast<GLsizei>(side), 0,
                     GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        o.textures.push_back(t);
    }
    return r;
}

GlReferenceQuads::~GlReferenceQuads() {
    Objects& o = *gl_;
    glDeleteProgram(o.quadProgram);
    glDeleteVertexArrays(1, &o.vao);
    glDeleteBuffers(1, &o.vbo);
    glDeleteFramebuffers(1, &o.targetFbo);
    glDeleteFramebuffers(1, &o.frontFbo);
    glDeleteTextures(1, &o.target);
    glDeleteTextures(1, &o.front);
    glDeleteTextures(static_cast<GLsizei>(o.textures.size()), o.textures.data());
}

void GlReferenceQuads::DrawFrame(const ReferenceQuad* quads, uint32_t count, uint32_t clearColor) {
    Objects& o = *gl_;
    const GLsizei w = static_cast<GLsizei>(o.width), h = static_cast<GLsizei>(o.height);
    glBindFramebuffer(GL_FRAMEBUFFER, o.targetFbo);
    glViewport(0, 0, w, h);
    glClearColor(static_cast<float>(clearColor >> 16 & 0xFF) / 255.0f,
                 static_cast<float>(clearColor >> 8 & 0xFF) / 255.0f,
                 static_cast<float>(clearColor & 0xFF) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(o.quadProgram);
    glBindVertexArray(o.vao);
    glBindBuffer(GL_ARRAY_BUFFER, o.vbo);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    for (uint32_t i = 0; i < count; ++i) {
        if (i % 8 == 0) glBindTexture(GL_TEXTURE_2D, o.textures[(i / 8) % o.textures.size()]);
        if (i % 4 == 0) {
            if ((i / 4) % 2 == 0)
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            else
                glBlendFunc(GL_ONE, GL_ONE);
        }
        const ReferenceQuad& q = quads[i];
        const Vertex v[4] = {{q.x0, q.y0, 0, 1, q.color, 0, 0},
                             {q.x1, q.y0, 0, 1, q.color, 1, 0},
                             {q.x0, q.y1, 0, 1, q.color, 0, 1},
                             {q.x1, q.y1, 0, 1, q.color, 1, 1}};
        if (o.head + 4 > kRingVertices) {
            glBufferData(GL_ARRAY_BUFFER, kRingVertices * sizeof(Vertex), nullptr, GL_DYNAMIC_DRAW);
            o.head = 0;
        }
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(o.head * sizeof(Vertex)), sizeof v, v);
        glDrawArrays(GL_TRIANGLE_STRIP, static_cast<GLint>(o.head), 4);
        o.head += 4;
    }
    glDisable(GL_BLEND);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, o.targetFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, o.frontFbo);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glFinish();
}

void GlReferenceQuads::ReadFront(std::vector<uint32_t>* argb) {
    Objects& o = *gl_;
    argb->resize(static_cast<size_t>(o.width) * o.height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, o.frontFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, static_cast<GLsizei>(o.width), static_cast<GLsizei>(o.height), GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, argb->data());
}

}  // namespace gfx8::gl
