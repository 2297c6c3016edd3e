/*
 * Compiles and links GLSL programs from source text and holds the shaders that present a frame
 * through a gamma ramp. gl_BuildProgram takes any vertex and fragment pair; gl_BuildPresentProgram
 * uses it for the built-in pair and then sets the sampler units. Failures are reported with
 * gfx8_Note and come back as program 0, with the shaders already made deleted.
 */
#include "platform/gfx8/gl/gl_shader.h"

#include "platform/gfx8/core/report.h"

namespace gfx8::gl {

namespace {

// One triangle covers the screen with no vertex buffer: vertex ids 0, 1 and 2 give p = (0,0),
// (2,0), (0,2), so clip positions (-1,-1), (3,-1), (-1,3). uFlip turns the image upside down by
// reading at 1 - y.
const char* kPresentVertex =
    "#version 330 core\n"
    "uniform int uFlip;\n"
    "out vec2 vUv;\n"
    "void main() {\n"
    "    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));\n"
    "    vUv = vec2(p.x, uFlip != 0 ? 1.0 - p.y : p.y);\n"
    "    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);\n"
    "}\n";

// Each channel is turned back into its byte, 128/255 giving 128.5 and so 128, and looks up its own
// channel of the ramp at that texel. Adding 0.5 rounds; truncation alone could land one entry low.
const char* kPresentFragment =
    "#version 330 core\n"
    "uniform sampler2D uImage;\n"
    "uniform sampler2D uGamma;\n"
    "in vec2 vUv;\n"
    "out vec4 oColor;\n"
    "void main() {\n"
    "    ivec3 i = ivec3(texture(uImage, vUv).rgb * 255.0 + 0.5);\n"
    "    oColor = vec4(texelFetch(uGamma, ivec2(i.r, 0), 0).r, texelFetch(uGamma, ivec2(i.g, 0), 0).g,\n"
    "                  texelFetch(uGamma, ivec2(i.b, 0), 0).b, 1.0);\n"
    "}\n";

GLuint compile(GLenum type, const char* text, const char* what) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        gfx8_Note("%s %s shader does not compile: %s", what, type == GL_VERTEX_SHADER ? "vertex" : "fragment",
                  log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GLuint gl_BuildProgram(const char* vertex, const char* fragment, const char* what) {
    const GLuint v = compile(GL_VERTEX_SHADER, vertex, what);
    const GLuint f = v ? compile(GL_FRAGMENT_SHADER, fragment, what) : 0;
    if (!f) {
        if (v) glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    // Takes effect only at linking, so it must come first. A fragment shader's output has to be
    // called oColor to be placed by it.
    glBindFragDataLocation(p, 0, "oColor");
    glLinkProgram(p);
    // The linked program no longer needs its shaders, and GL frees a deleted shader only once it
    // is detached.
    glDetachShader(p, v);
    glDetachShader(p, f);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        gfx8_Note("%s program does not link: %s", what, log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// The sampler units are stored in the program, so setting them once is enough. On failure *flip is
// not written. On success no program is left in use, whatever was in use before.
GLuint gl_BuildPresentProgram(GLint* flip) {
    const GLuint p = gl_BuildProgram(kPresentVertex, kPresentFragment, "present");
    if (!p) return 0;
    glUseProgram(p);
    glUniform1i(glGetUniformLocation(p, "uImage"), static_cast<GLint>(kPresentUnit));
    glUniform1i(glGetUniformLocation(p, "uGamma"), static_cast<GLint>(kGammaUnit));
    *flip = glGetUniformLocation(p, "uFlip");
    glUseProgram(0);
    return p;
}

}  // namespace gfx8::gl
