// Draws and clears: the framebuffer of the bound targets, the program of
// the fixed-function key or of the translated shaders, raster state,
// samplers, vertex arrays and the streaming ring of the draws from memory.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx8/core/format.h"
#include "platform/gfx8/core/report.h"
#include "platform/gfx8/gl/gl_local.h"

namespace gfx8::gl {

namespace {

// Reads a state that stores a float's bit pattern, such as the mipmap bias; 0x3F800000 gives 1.0.
float bitsFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The two BOTH factors set source and destination together, so they cannot be answered here; they
// fall to GL_ONE and draw replaces the pair.
GLenum blendFactor(uint32_t b) {
    switch (b) {
        case BLEND_ZERO:
            return GL_ZERO;
        case BLEND_ONE:
            return GL_ONE;
        case BLEND_SRCCOLOR:
            return GL_SRC_COLOR;
        case BLEND_INVSRCCOLOR:
            return GL_ONE_MINUS_SRC_COLOR;
        case BLEND_SRCALPHA:
            return GL_SRC_ALPHA;
        case BLEND_INVSRCALPHA:
            return GL_ONE_MINUS_SRC_ALPHA;
        case BLEND_DESTALPHA:
            return GL_DST_ALPHA;
        case BLEND_INVDESTALPHA:
            return GL_ONE_MINUS_DST_ALPHA;
        case BLEND_DESTCOLOR:
            return GL_DST_COLOR;
        case BLEND_INVDESTCOLOR:
            return GL_ONE_MINUS_DST_COLOR;
        case BLEND_SRCALPHASAT:
            return GL_SRC_ALPHA_SATURATE;
        default:
            return GL_ONE;
    }
}

GLenum compareFunc(uint32_t c) {
    switch (c) {
        case CMP_NEVER:
            return GL_NEVER;
        case CMP_LESS:
            return GL_LESS;
        case CMP_EQUAL:
            return GL_EQUAL;
        case CMP_LESSEQUAL:
            return GL_LEQUAL;
        case CMP_GREATER:
            return GL_GREATER;
        case CMP_NOTEQUAL:
            return GL_NOTEQUAL;
        case CMP_GREATEREQUAL:
            return GL_GEQUAL;
        default:
            return GL_ALWAYS;
    }
}

// The names cross over: GL_INCR and GL_DECR clamp at the ends of the range, so they serve the SAT
// operations, while the plain ones need the WRAP forms. At 255 in an 8-bit buffer INCRSAT stays at
// 255 and INCR goes to 0.
GLenum stencilOp(uint32_t op) {
    switch (op) {
        case STENCILOP_ZERO:
            return GL_ZERO;
        case STENCILOP_REPLACE:
            return GL_REPLACE;
        case STENCILOP_INCRSAT:
            return GL_INCR;
        case STENCILOP_DECRSAT:
            return GL_DECR;
        case STENCILOP_INVERT:
            return GL_INVERT;
        case STENCILOP_INCR:
            return GL_INCR_WRAP;
        case STENCILOP_DECR:
            return GL_DECR_WRAP;
        default:
            return GL_KEEP;
    }
}

GLenum primitiveMode(uint32_t type) {
    switch (type) {
        case PT_POINTLIST:
            return GL_POINTS;
        case PT_LINELIST:
            return GL_LINES;
        case PT_LINESTRIP:
            return GL_LINE_STRIP;
        case PT_TRIANGLESTRIP:
            return GL_TRIANGLE_STRIP;
        case PT_TRIANGLEFAN:
            return GL_TRIANGLE_FAN;
        default:
            return GL_TRIANGLES;
    }
}

// Modes without a case, plain clamping among them, stop at the edge texel, so the border colour is
// not mixed in.
GLenum addressMode(uint32_t a) {
    switch (a) {
        case TADDRESS_WRAP:
            return GL_REPEAT;
        case TADDRESS_MIRROR:
            return GL_MIRRORED_REPEAT;
        case TADDRESS_BORDER:
            return GL_CLAMP_TO_BORDER;
        default:
            return GL_CLAMP_TO_EDGE;
    }
}

// The stage states a sampler is made of, in this order.
constexpr uint32_t kSamplerStates[10] = {TSS_ADDRESSU,    TSS_ADDRESSV,     TSS_ADDRESSW,  TSS_BORDERCOLOR,
                                         TSS_MAGFILTER,   TSS_MINFILTER,    TSS_MIPFILTER, TSS_MIPMAPLODBIAS,
                                         TSS_MAXMIPLEVEL, TSS_MAXANISOTROPY};

// Kinds of draws the emulation does not carry out, reported once each.
enum : uint32_t { SKIP_SHADER = 1, SKIP_RING = 4, SKIP_TARGET = 8 };

}  // namespace

// Each kind is one bit of notedSkips, so a draw repeated every frame reports once instead of
// flooding the log. The kinds must therefore stay distinct powers of two.
void GlBackend::noteSkip(uint32_t kind, const char* why) {
    if (notedSkips & kind) return;
    notedSkips |= kind;
    gfx8_Note("draw skipped: %s", why);
}

// Puts GL and the cache on common ground when the cached state can no longer be trusted to
// describe the context. The setters below skip a GL call when the cache already holds the value,
// so a cache that disagrees with GL would silently leave the wrong state in place.
void GlBackend::invalidate() {
    cache = GlStateCache{};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    // Sampler object i stays on unit i from here on; setSampler changes its parameters and has no
    // need to bind it again.
    for (uint32_t i = 0; i < kFfStages; ++i) glBindSampler(i, samplers[i]);
    glBindSampler(kPresentUnit, presentSampler);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SCISSOR_TEST);
    glDepthRange(0.0, 1.0);
    cache.depthRange[1] = 1.0f;
    cache.depthFunc = GL_LESS;
    cache.frontFace = GL_CCW;
    cache.polygonMode = GL_FILL;
    cache.stencilMask = cache.stencilWriteMask = ~0u;
    cache.stencilFunc = GL_ALWAYS;
    cache.stencilFail = cache.stencilZFail = cache.stencilPass = GL_KEEP;
    cache.valid = true;
    // The next bindTargets has to establish the target anew; until then draws and clears have no
    // texture to mark as changed.
    drawnTarget = nullptr;
}

// One backend can serve several devices. The cached state carries over between calls of the same
// device, and a change of device starts from a known state. Both draw and clear call this before
// touching GL.
void GlBackend::beginDevice(Device* d) {
    if (device == d && cache.valid) return;
    device = d;
    invalidate();
}

// Programs built on a miss are bound by their builder behind the cache's back. A new program's
// name differs from the cached one, so this call still binds it.
void GlBackend::useProgram(GLuint p) {
    if (cache.program == p) return;
    glUseProgram(p);
    ++stateCalls.program;
    cache.program = p;
}

void GlBackend::bindVao(GLuint vao) {
    if (cache.vao == vao) return;
    glBindVertexArray(vao);
    ++stateCalls.bindings;
    cache.vao = vao;
}

// glBindTexture works on the active unit, so bindTexture calls this first. Units are counted from
// 0 and added to GL_TEXTURE0.
void GlBackend::setActiveUnit(uint32_t unit) {
    if (cache.activeUnit == unit) return;
    glActiveTexture(GL_TEXTURE0 + unit);
    ++stateCalls.textures;
    cache.activeUnit = unit;
}

void GlBackend::bindTexture(uint32_t unit, GLenum target, GLuint name) {
    if (cache.unitTexture[unit] == name && cache.unitTarget[unit] == target) return;
    setActiveUnit(unit);
    // A GL unit has a separate binding for each target, while the cache remembers one. When a unit
    // goes from a 2D texture to a cube map, the 2D binding is cleared so the cached pair stays the
    // full description of the unit.
    if (cache.unitTarget[unit] && cache.unitTarget[unit] != target) {
        glBindTexture(cache.unitTarget[unit], 0);
        ++stateCalls.textures;
    }
    glBindTexture(target, name);
    ++stateCalls.textures;
    cache.unitTexture[unit] = name;
    cache.unitTarget[unit] = target;
}

// Factors are sent only while blending is on. Those of a draw without blending are dropped, and
// the next blended draw compares its own with what GL last received.
void GlBackend::setBlend(bool on, GLenum src, GLenum dst) {
    if (on != cache.blend) {
        on ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        ++stateCalls.blend;
        cache.blend = on;
    }
    if (on && (src != cache.blendSrc || dst != cache.blendDst)) {
        glBlendFunc(src, dst);
        ++stateCalls.blend;
        cache.blendSrc = src;
        cache.blendDst = dst;
    }
}

void GlBackend::setDepth(bool test, GLenum func, bool write) {
    if (test != cache.depthTest) {
        test ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        ++stateCalls.depth;
        cache.depthTest = test;
    }
    // The function matters only while the test is on, so a change made with the test off waits for
    // the next draw that enables it.
    if (test && func != cache.depthFunc) {
        glDepthFunc(func);
        ++stateCalls.depth;
        cache.depthFunc = func;
    }
    // The write mask is kept current even with the test off: draws then write no depth anyway, but
    // glClear obeys the mask whatever the test says.
    if (write != cache.depthWrite) {
        glDepthMask(write ? GL_TRUE : GL_FALSE);
        ++stateCalls.depth;
        cache.depthWrite = write;
    }
}

// rs is the whole render-state array. With the test off nothing else is read from it, and
// function, operations and write mask keep the values GL last received.
void GlBackend::setStencil(bool on, const uint32_t* rs) {
    if (on != cache.stencil) {
        on ? glEnable(GL_STENCIL_TEST) : glDisable(GL_STENCIL_TEST);
        ++stateCalls.stencil;
        cache.stencil = on;
    }
    if (!on) return;
    const GLenum func = compareFunc(rs[RS_STENCILFUNC]);
    const GLint ref = static_cast<GLint>(rs[RS_STENCILREF]);
    const GLuint mask = rs[RS_STENCILMASK], write = rs[RS_STENCILWRITEMASK];
    // One GL call carries function, reference and read mask, so a change in any of the three sends
    // them together; the three operations below work the same way.
    if (func != cache.stencilFunc || ref != cache.stencilRef || mask != cache.stencilMask) {
        glStencilFunc(func, ref, mask);
        ++stateCalls.stencil;
        cache.stencilFunc = func, cache.stencilRef = ref, cache.stencilMask = mask;
    }
    const GLenum fail = stencilOp(rs[RS_STENCILFAIL]), zfail = stencilOp(rs[RS_STENCILZFAIL]),
                 pass = stencilOp(rs[RS_STENCILPASS]);
    if (fail != cache.stencilFail || zfail != cache.stencilZFail || pass != cache.stencilPass) {
        glStencilOp(fail, zfail, pass);
        ++stateCalls.stencil;
        cache.stencilFail = fail, cache.stencilZFail = zfail, cache.stencilPass = pass;
    }
    if (write != cache.stencilWriteMask) {
        glStencilMask(write);
        ++stateCalls.stencil;
        cache.stencilWriteMask = write;
    }
}

// Clip y is negated, which swaps windings: the device's clockwise is GL's
// counter-clockwise. CULL_CW culls clockwise triangles (GL_CW fronts kept
// as back faces), CULL_CCW counter-clockwise ones.
void GlBackend::setCull(uint32_t mode) {
    const bool on = mode == CULL_CW || mode == CULL_CCW;
    if (on != cache.cull) {
        on ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
        ++stateCalls.raster;
        cache.cull = on;
    }
    if (!on) return;
    // GL culls back faces by default, so the choice of front winding decides what goes. With
    // CULL_CW, a triangle clockwise to the device arrives counter-clockwise, GL_CW is the front,
    // and the triangle is culled as a back face.
    const GLenum front = mode == CULL_CW ? GL_CW : GL_CCW;
    if (front != cache.frontFace) {
        glFrontFace(front);
        ++stateCalls.raster;
        cache.frontFace = front;
    }
}

void GlBackend::setPolygonMode(GLenum mode) {
    if (mode == cache.polygonMode) return;
    glPolygonMode(GL_FRONT_AND_BACK, mode);
    ++stateCalls.raster;
    cache.polygonMode = mode;
}

void GlBackend::setColorMask(uint32_t mask) {
    // Bits above the four channels are dropped first, so they cannot cause a needless call. Bit 0
    // is red, 1 green, 2 blue and 3 alpha: 0x7 writes the colour and keeps the target's alpha.
    mask &= 0xF;
    if (mask == cache.colorMask) return;
    glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
                mask & 8 ? GL_TRUE : GL_FALSE);
    ++stateCalls.raster;
    cache.colorMask = mask;
}

// A larger bias brings geometry nearer, one depth step each.
void GlBackend::setDepthBias(float bias) {
    if (bias == cache.depthBias) return;
    if (bias != 0.0f) {
        if (cache.depthBias == 0.0f) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            ++stateCalls.depth;
        }
        // The slope factor is 0 and the units are negative, since a smaller depth is nearer: a
        // bias of 3 becomes an offset of -3 units. The enable is sent only on the way from zero to
        // a bias, the disable only on the way back.
        glPolygonOffset(0.0f, -bias);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    ++stateCalls.depth;
    cache.depthBias = bias;
}

// The y origin is passed on unflipped: clip y is negated in the programs, so row 0 of the device
// is row 0 of the GL image.
void GlBackend::setViewport(GLint x, GLint y, GLint w, GLint h) {
    const GLint v[4] = {x, y, w, h};
    if (std::memcmp(v, cache.viewport, sizeof v) == 0) return;
    glViewport(x, y, w, h);
    ++stateCalls.raster;
    std::memcpy(cache.viewport, v, sizeof v);
}

void GlBackend::setDepthRange(float n, float f) {
    if (n == cache.depthRange[0] && f == cache.depthRange[1]) return;
    glDepthRange(n, f);
    ++stateCalls.depth;
    cache.depthRange[0] = n, cache.depthRange[1] = f;
}

// Collects the ten states in the order of kSamplerStates and reloads the stage's sampler object
// when one of them differs. The indices v[0] to v[9] below depend on that order, so the table and
// this function have to change together.
void GlBackend::setSampler(uint32_t stage, const uint32_t* ss) {
    uint32_t v[10];
    for (uint32_t i = 0; i < 10; ++i) v[i] = ss[kSamplerStates[i]];
    if (cache.samplerValid[stage] && std::memcmp(v, cache.samplerState[stage], sizeof v) == 0) return;
    std::memcpy(cache.samplerState[stage], v, sizeof v);
    cache.samplerValid[stage] = true;
    const GLuint s = samplers[stage];
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, static_cast<GLint>(addressMode(v[0])));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, static_cast<GLint>(addressMode(v[1])));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_R, static_cast<GLint>(addressMode(v[2])));
    // The border colour is 0xAARRGGBB, and GL wants red, green, blue, alpha.
    const float border[4] = {
        static_cast<float>(v[3] >> 16 & 0xFF) / 255.0f, static_cast<float>(v[3] >> 8 & 0xFF) / 255.0f,
        static_cast<float>(v[3] & 0xFF) / 255.0f, static_cast<float>(v[3] >> 24) / 255.0f};
    glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, border);
    const uint32_t mag = v[4], min = v[5], mip = v[6];
    // Anisotropic filtering is linear filtering with more samples along one axis, so it picks the
    // linear modes here and gets its degree from the anisotropy parameter below.
    const bool linearMin = min == TEXF_LINEAR || min == TEXF_ANISOTROPIC;
    // GL folds the filter within a level and the one between levels into one value. Without a mip
    // filter the plain modes stay, and they read the base level alone; linear within and point
    // between gives GL_LINEAR_MIPMAP_NEAREST.
    GLenum minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
    if (mip == TEXF_POINT) minFilter = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (mip >= TEXF_LINEAR) minFilter = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER,
                        (mag == TEXF_LINEAR || mag == TEXF_ANISOTROPIC) ? GL_LINEAR : GL_NEAREST);
    glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, bitsFloat(v[7]));
    // The state names the most detailed level allowed, which is a lower bound on the level of
    // detail: with 2, levels 0 and 1 are not sampled.
    glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, static_cast<float>(v[8]));
    stateCalls.samplers += 8;  // the eight calls above
    if (maxAnisotropy > 1.0f) {
        const bool aniso = min == TEXF_ANISOTROPIC || mag == TEXF_ANISOTROPIC;
        // A request of 16 on hardware that offers 8 gives 8, and a request of 0 gives 1. Stages
        // without an anisotropic filter are set back to 1, since the sampler object may still hold
        // a higher degree from an earlier draw.
        const float a = aniso ? std::clamp(static_cast<float>(v[9]), 1.0f, maxAnisotropy) : 1.0f;
        glSamplerParameterf(s, GL_TEXTURE_MAX_ANISOTROPY, a);
        ++stateCalls.samplers;
    }
}

// Finds or builds the vertex array for a buffer, a vertex format and a stride, and leaves it
// bound. The shader value stands for the layout in the key, so the layout passed must be the one
// belonging to it; it is read only when the array is first built.
VaoEntry* GlBackend::vertexArray(GLuint buf, uint32_t shader, uint32_t stride, const VertexLayout& layout) {
    const VaoKey key{buf, shader, stride};
    auto it = vaos.find(key);
    if (it != vaos.end()) {
        bindVao(it->second.vao);
        return &it->second;
    }
    VaoEntry e;
    glGenVertexArrays(1, &e.vao);
    bindVao(e.vao);
    // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER at the time of the call.
    // That binding is not part of the vertex array, so it has to be right before the loop, while a
    // later bind of the finished array needs no buffer call.
    if (cache.arrayBuffer != buf) {
        glBindBuffer(GL_ARRAY_BUFFER, buf);
        cache.arrayBuffer = buf;
    }
    for (uint32_t i = 0; i < layout.count && i < kMaxVertexElements; ++i) {
        const VertexElement& el = layout.elements[i];
        // GL 3.3 guarantees 16 attribute slots, 0 to 15; an element beyond them is left out.
        if (el.input >= 16) continue;
        const void* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(el.offset));
        const GLsizei st = static_cast<GLsizei>(stride);
        glEnableVertexAttribArray(el.input);
        switch (el.type) {
            case VSDT_COLOR:
                // A colour 0xAARRGGBB lies in little-endian memory as blue, green, red, alpha;
                // GL_BGRA puts red first again, and normalising maps 0..255 to 0..1.
                glVertexAttribPointer(el.input, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, st, offset);
                break;
            case VSDT_UBYTE4:
                // Not normalised, so a blend index of 3 reaches the shader as 3.0.
                glVertexAttribPointer(el.input, 4, GL_UNSIGNED_BYTE, GL_FALSE, st, offset);
                break;
            case VSDT_SHORT2:
                glVertexAttribPointer(el.input, 2, GL_SHORT, GL_FALSE, st, offset);
                break;
            case VSDT_SHORT4:
                glVertexAttribPointer(el.input, 4, GL_SHORT, GL_FALSE, st, offset);
                break;
            default:
                // The float types are consecutive, so the distance from VSDT_FLOAT1 gives the
                // component count: VSDT_FLOAT3 is 2 further on and has 3.
                glVertexAttribPointer(el.input, static_cast<GLint>(el.type - VSDT_FLOAT1 + 1), GL_FLOAT,
                                      GL_FALSE, st, offset);
                break;
        }
    }
    return &vaos.emplace(key, e).first->second;
}

// Room in the ring: orphaned when full, so draws still reading the old
// storage keep it; grown for a single draw larger than the ring.
bool GlBackend::ringWrite(const void* data, uint32_t bytes, uint32_t align, uint32_t* offset) {
    constexpr uint32_t kMaxRing = 256u << 20;
    // The limit also bounds the doubling below, which would otherwise overflow ringSize for huge
    // sizes.
    if (bytes > kMaxRing) return false;
    if (cache.arrayBuffer != ring) {
        glBindBuffer(GL_ARRAY_BUFFER, ring);
        cache.arrayBuffer = ring;
    }
    // Rounds up by division, not by masking, because a vertex stride need not be a power of two:
    // head 100 with align 24 gives 120. The sum is formed in 64 bits so that it cannot wrap.
    uint64_t head = (static_cast<uint64_t>(ringHead) + align - 1) / align * align;
    if (head + bytes > ringSize) {
        while (ringSize < bytes) ringSize *= 2;
        // New storage under the same buffer name, so the vertex arrays that refer to the ring stay
        // valid.
        glBufferData(GL_ARRAY_BUFFER, ringSize, nullptr, GL_STREAM_DRAW);
        head = 0;
    }
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(head), bytes, data);
    *offset = static_cast<uint32_t>(head);
    ringHead = static_cast<uint32_t>(head + bytes);
    return true;
}

namespace {

// A stage without a texture counts as 2D, which matches the target draw binds texture 0 to for
// such a stage.
uint8_t samplerKind(const BaseTexture* t) {
    return t && t->GetType() == RTYPE_CUBETEXTURE ? shader::kSamplerCube : shader::kSampler2D;
}

// The fixed-function key with only what one half's program reads: the
// fragment half keeps its stages' operations, fog and alpha test; the
// vertex half keeps the rest, with coordinates for each stage `coords`
// names (the pixel shader's) whatever its operations.
void vertexHalf(const DeviceState& s, const FfLayout& layout, uint32_t coords, FfKey* k) {
    // Cleared so that draws differing only in fragment state share one program when the pixel
    // shader replaces that half.
    k->stageCount = 0;
    k->specularAdd = 0;
    k->alphaFunc = 0;
    for (uint32_t i = 0; i < kFfStages; ++i) {
        FfStageKey& st = k->stages[i];
        st = FfStageKey{};
        if (!(coords & 1u << i)) continue;
        st.texture = samplerKind(s.textures[i]);
        ff_StageCoordinates(s, i, layout, &st);
        // Ends as one past the highest stage named. With coords 0b0101, stages 0 and 2 are filled,
        // stage 1 stays blank and the count is 3.
        k->stageCount = static_cast<uint8_t>(i + 1);
    }
}

// The counterpart for a translated vertex shader: lighting, material sources and coordinate
// generation are zeroed, so changes there do not build new programs. The texture kinds and
// transform flags stay in the key.
void fragmentHalf(FfKey* k) {
    k->pretransformed = k->inputs = k->weights = k->lighting = 0;
    k->directional = k->point = 0;
    k->diffuseSource = k->specularSource = k->ambientSource = k->emissiveSource = 0;
    k->vertexFlags = 0;
    for (FfStageKey& st : k->stages) st.coordSet = st.coordGen = st.coordSize = 0;
}

}  // namespace

// The program of a draw through a translated shader half or two; null
// when it cannot be built. *sampled: the stages whose textures the pixel
// shader reads.
SlProgram* GlBackend::shaderProgram(const DeviceState& s, const FfLayout& layout, FfKey* key,
                                    const VertexShaderRecord* vs, const PixelShaderRecord* ps, SlKey* k,
                                    uint32_t* sampled) {
    // Fields that a branch below does not set stay zero, so leftovers from the caller's stack
    // cannot make equal draws look different.
    std::memset(k, 0, sizeof *k);
    *sampled = 0;
    // A translated vertex half gives the fog factor in oFog whatever the
    // vertex fog mode, unless fog is per pixel.
    if (vs && s.renderState[RS_FOGENABLE] && key->fog != FFFOG_TABLE) key->fog = FFFOG_VERTEX;
    // Stays 0 without a pixel shader. The vertex half that uses it is built only when there is no
    // vertex shader, and draw comes here with at least one of the two.
    uint32_t coords = 0;
    if (vs) k->vs = shaders.CodeOf(false, s.vertexShader, vs->code, &cache.program);
    if (ps) {
        k->ps = shaders.CodeOf(true, s.pixelShader, ps->code, &cache.program);
        const shader::Program& p = shaders.Program(k->ps);
        *sampled = shader::glsl_SampledStages(p);
        coords = shader::glsl_PixelStages(p);
        shader::PixelTarget& t = k->target;
        for (uint32_t i = 0; i < kFfStages; ++i) {
            // Kinds are recorded for sampled stages only, so a texture left bound to a stage the
            // shader ignores does not lead to another program.
            if (*sampled & 1u << i) t.kinds[i] = samplerKind(s.textures[i]);
            const uint32_t ttf = s.stageState[i][TSS_TEXTURETRANSFORMFLAGS];
            const uint32_t count = ttf & 0xFF;
            if ((*sampled & 1u << i) && (ttf & TTFF_PROJECTED) && count >= 1 && count <= 4)
                t.projected[i] = static_cast<uint8_t>(count);
        }
        // The pixel half needs to know only whether the factor is computed per pixel (3), arrives
        // from the vertex half (1) or is absent (0); vertex fog and specular-alpha fog both become
        // 1.
        t.fog = key->fog == FFFOG_TABLE ? 3 : key->fog ? 1 : 0;
        t.fogFormula = key->fogFormula;
        t.alphaFunc = key->alphaFunc;
    }
    if (!vs) {
        // Works on a copy, as the caller's key still serves the rest of the draw, such as the
        // choice of depth range.
        k->ff = *key;
        vertexHalf(s, layout, coords, &k->ff);
    } else if (!ps) {
        k->ff = *key;
        fragmentHalf(&k->ff);
    } else {
        // Both halves translated: the fog and alpha-test uniforms are
        // located by their names, so the key keeps fog and alpha func.
        k->ff.fog = key->fog;
        k->ff.alphaFunc = key->alphaFunc;
    }
    SlProgram* p = shaders.Find(*k);
    // A failed program is turned into null here, so the caller has a single case to test.
    return p->ff.program ? p : nullptr;
}

// Runs one draw in a fixed order: layout, targets, key, program and uniforms, raster state,
// textures, then the vertex data and the GL call. The program is made current before its uniforms
// are sent, as those calls act on the current program. The early returns leave the cache matching
// what GL has received, so a skipped draw does not disturb the next.
void GlBackend::draw(Device* dev, const DeviceState& s, const DrawCall& call) {
    beginDevice(dev);
    const VertexLayout* layout = nullptr;
    FfLayout declared;
    const FfLayout* inputs = nullptr;
    const VertexShaderRecord* vs = nullptr;
    const PixelShaderRecord* ps = nullptr;
    if (s.pixelShader != 0 && !(ps = core_PixelShader(dev, s.pixelShader))) return;
    // Bit 0 tells a shader handle from a vertex format code, in which that bit is reserved.
    if (s.vertexShader & 1) {
        const VertexShaderRecord* r = core_VertexShader(dev, s.vertexShader);
        if (!r) return;
        // A vertex shader made of a declaration alone has no code; it supplies the layout, and the
        // fixed-function vertex half does the work.
        if (!r->code.empty()) vs = r;
        layout = &r->declaration.layout;
        ff_DescribeLayout(*layout, &declared);
        inputs = &declared;
    } else {
        // The parsed format is kept between draws, as runs of draws tend to use the same one; only
        // a change of code parses again.
        if (s.vertexShader != layoutFvf) {
            if (vfmt_ParseFvf(s.vertexShader, &fvfLayout) != OK) return;
            ff_DescribeLayout(fvfLayout, &fvfInputs);
            layoutFvf = s.vertexShader;
        }
        layout = &fvfLayout;
        inputs = &fvfInputs;
    }
    if (!bindTargets(s.renderTarget, s.depthStencil))
        return noteSkip(SKIP_TARGET, "the render target cannot be drawn into");

    FfKey key;
    ff_BuildKey(s, *inputs, &key);
    uint32_t sampled = 0;
    if (vs || ps) {
        SlKey k;
        SlProgram* program = shaderProgram(s, *inputs, &key, vs, ps, &k, &sampled);
        if (!program) return noteSkip(SKIP_SHADER, "a translated shader's program could not be built");
        useProgram(program->ff.program);
        // Adds the number of uniform calls this took, so a draw that repeats the previous values
        // adds 0.
        stateCalls.uniforms += sl_UploadUniforms(program, k, s);
    } else {
        FfProgram* program = programs.Find(key);
        // The program of this key failed to build. The cache keeps that result, so later draws
        // with the key end here without compiling again.
        if (!program->program) return;
        useProgram(program->program);
        stateCalls.uniforms += ff_UploadUniforms(program, key, s);
    }

    const uint32_t* rs = s.renderState;
    const uint32_t src = rs[RS_SRCBLEND], dst = rs[RS_DESTBLEND];
    GLenum gsrc = blendFactor(src), gdst = blendFactor(dst);
    // The BOTH source factors override the destination factor as well, whatever RS_DESTBLEND
    // holds.
    if (src == BLEND_BOTHSRCALPHA) gsrc = GL_SRC_ALPHA, gdst = GL_ONE_MINUS_SRC_ALPHA;
    if (src == BLEND_BOTHINVSRCALPHA) gsrc = GL_ONE_MINUS_SRC_ALPHA, gdst = GL_SRC_ALPHA;
    setBlend(rs[RS_ALPHABLENDENABLE] != 0, gsrc, gdst);
    // Without a depth surface the test and the writes are switched off, whatever the render states
    // ask for.
    const bool hasDepth = s.depthStencil != nullptr;
    setDepth(hasDepth && rs[RS_ZENABLE] != 0, compareFunc(rs[RS_ZFUNC]),
             hasDepth && rs[RS_ZWRITEENABLE] != 0);
    // Stencil needs bits in the surface's format; with a depth-only format the test is off even
    // when the state enables it.
    const FormatInfo* df = hasDepth ? fmt_Info(CoreAccess::Desc(s.depthStencil).Format) : nullptr;
    setStencil(df && df->stencilBits && rs[RS_STENCILENABLE] != 0, rs);
    setCull(rs[RS_CULLMODE]);
    const uint32_t fill = rs[RS_FILLMODE];
    setPolygonMode(fill == FILL_POINT ? GL_POINT : fill == FILL_WIREFRAME ? GL_LINE : GL_FILL);
    setColorMask(rs[RS_COLORWRITEENABLE]);
    // The state is a plain integer here, not the bits of a float, so it is converted by value.
    setDepthBias(static_cast<float>(rs[RS_ZBIAS]));
    const Viewport& vp = s.viewport;
    setViewport(static_cast<GLint>(vp.X), static_cast<GLint>(vp.Y), static_cast<GLsizei>(vp.Width),
                static_cast<GLsizei>(vp.Height));
    // Pre-transformed depth is already a window depth.
    if (key.pretransformed)
        setDepthRange(0.0f, 1.0f);
    else
        setDepthRange(vp.MinZ, vp.MaxZ);

    if (ps) {
        // A stage the pixel shader samples without a texture reads black.
        for (uint32_t i = 0; i < kFfStages; ++i) {
            // Stages the shader does not sample keep whatever texture and sampler they had;
            // nothing reads them.
            if (!(sampled & 1u << i)) continue;
            if (s.textures[i]) {
                GlObject* t = texture(s.textures[i]);
                bindTexture(i, t->target, t->name);
            } else {
                // Unbinding matters: otherwise the texture of an earlier draw would show through.
                // The 2D target agrees with the kind shaderProgram put into the key for a missing
                // texture.
                bindTexture(i, GL_TEXTURE_2D, 0);
            }
            setSampler(i, s.stageState[i]);
        }
    } else {
        for (uint32_t i = 0; i < key.stageCount; ++i) {
            // The key names a texture only where an argument reads it, so a bound but unread
            // texture costs no binding, and a stage that gets past this test has one.
            if (!key.stages[i].texture) continue;
            GlObject* t = texture(s.textures[i]);
            bindTexture(i, t->target, t->name);
            setSampler(i, s.stageState[i]);
        }
    }

    const GLenum mode = primitiveMode(call.primitiveType);
    const uint32_t stride = call.stride;
    switch (call.kind) {
        case DrawKind::Arrays: {
            GlObject* b = buffer(s.stream);
            vertexArray(b->name, s.vertexShader, stride, *layout);
            glDrawArrays(mode, static_cast<GLint>(call.startVertex), static_cast<GLsizei>(call.vertexCount));
            break;
        }
        case DrawKind::Indexed: {
            GlObject* b = buffer(s.stream);
            GlObject* ib = buffer(s.indices);
            VaoEntry* vao = vertexArray(b->name, s.vertexShader, stride, *layout);
            // The index buffer binding belongs to the vertex array, unlike the vertex buffer's. It
            // is therefore remembered per array, and the array has to be bound before this point
            // or the index buffer would be attached to another one.
            if (vao->elements != ib->name) {
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->name);
                ++stateCalls.bindings;
                vao->elements = ib->name;
            }
            const bool wide = call.indexFormat == FMT_INDEX32;
            // GL takes a byte offset into the index buffer: start index 6 is 12 bytes with 16-bit
            // indices and 24 with 32-bit ones.
            const uintptr_t offset = static_cast<uintptr_t>(call.startIndex) * (wide ? 4 : 2);
            // GL adds the base vertex to each index after fetching it, so the indices are used
            // unchanged and the vertex array can keep its zero origin.
            glDrawElementsBaseVertex(
                mode, static_cast<GLsizei>(call.indexCount), wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                reinterpret_cast<void*>(offset), static_cast<GLint>(call.baseVertexIndex));
            break;
        }
        case DrawKind::ArraysUP: {
            uint32_t at = 0;
            // Aligning to the stride makes the offset a whole number of vertices. One vertex array
            // for the ring then serves all such draws of a format, and the position goes into the
            // first vertex: offset 120 with stride 24 starts at vertex 5.
            if (!ringWrite(call.vertices, call.vertexCount * stride, stride, &at))
                return noteSkip(SKIP_RING, "a draw from memory larger than the streaming ring");
            vertexArray(ring, s.vertexShader, stride, *layout);
            glDrawArrays(mode, static_cast<GLint>(at / stride), static_cast<GLsizei>(call.vertexCount));
            break;
        }
        case DrawKind::IndexedUP: {
            const bool wide = call.indexFormat == FMT_INDEX32;
            const uint32_t isz = wide ? 4 : 2;
            // Indices outside [minIndex, minIndex + vertices) would read past
            // what is copied; the strict core refuses them, this keeps the
            // lenient one inside the copy.
            const uint8_t* ip = static_cast<const uint8_t*>(call.indices);
            for (uint32_t i = 0; i < call.indexCount; ++i) {
                uint32_t v = 0;
                // Copied, not dereferenced, as the caller's memory need not be aligned. v starts
                // at 0, so a 16-bit index fills the low half and leaves the upper half zero.
                std::memcpy(&v, ip + static_cast<size_t>(i) * isz, isz);
                // With minIndex 10 and 4 vertices, 10 to 13 pass and 14 fails, as 14 - 10 is not
                // below 4. The first test keeps the unsigned subtraction from wrapping. One bad
                // index drops the whole draw.
                if (v < call.minIndex || v - call.minIndex >= call.vertexCount) return;
            }
            uint32_t at = 0, indexAt = 0;
            // Only the vertices from minIndex on are copied, so a small range out of a large array
            // stays cheap.
            const uint8_t* first =
                static_cast<const uint8_t*>(call.vertices) + static_cast<size_t>(call.minIndex) * stride;
            if (!ringWrite(first, call.vertexCount * stride, stride, &at) ||
                !ringWrite(call.indices, call.indexCount * isz, 4, &indexAt))
                return noteSkip(SKIP_RING, "a draw from memory larger than the streaming ring");
            VaoEntry* vao = vertexArray(ring, s.vertexShader, stride, *layout);
            // The ring holds vertices and indices alike, so the same buffer name is attached as
            // the index buffer too.
            if (vao->elements != ring) {
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ring);
                ++stateCalls.bindings;
                vao->elements = ring;
            }
            // Moves the indices to where the copy landed. With the copy at vertex 10 of the ring
            // and minIndex 100, the base is -90 and index 100 fetches vertex 10; a negative base
            // is allowed as long as the sums are not.
            const GLint base = static_cast<GLint>(at / stride) - static_cast<GLint>(call.minIndex);
            glDrawElementsBaseVertex(mode, static_cast<GLsizei>(call.indexCount),
                                     wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                     reinterpret_cast<void*>(static_cast<uintptr_t>(indexAt)), base);
            break;
        }
    }
    // Records that the GL image has changed, and that it can no longer be described by one clear
    // colour, since the draw may have touched some of it.
    if (drawnTarget) {
        drawnTarget->newer |= drawnBit;
        drawnTarget->filled = false;
    }
}

void GlBackend::clear(Device* dev, const DeviceState& s, uint32_t count, const ClearRect* rects,
                      uint32_t flags, uint32_t color, float z, uint32_t stencil) {
    const StateCallsKept notADraw(*this);
    beginDevice(dev);
    // A surface takes part only when its flag is set; null here means that buffer keeps its
    // contents.
    Surface* target = (flags & CLEAR_TARGET) ? s.renderTarget : nullptr;
    Surface* depth = (flags & (CLEAR_ZBUFFER | CLEAR_STENCIL)) ? s.depthStencil : nullptr;
    // The bound pair when it serves; a clear of only one of them uses the
    // framebuffer of the bound pair as well, so nothing else is made.
    if (!bindTargets(s.renderTarget, s.depthStencil) && !bindTargets(target, depth)) return;
    GLbitfield mask = 0;
    if (target) {
        mask |= GL_COLOR_BUFFER_BIT;
        // glClear obeys the write masks, so the colour, depth and stencil masks are opened for the
        // buffers being cleared. Going through the cache lets the next draw see the difference and
        // set its own masks again.
        setColorMask(0xF);
        glClearColor(static_cast<float>(color >> 16 & 0xFF) / 255.0f,
                     static_cast<float>(color >> 8 & 0xFF) / 255.0f,
                     static_cast<float>(color & 0xFF) / 255.0f, static_cast<float>(color >> 24) / 255.0f);
    }
    if (depth && (flags & CLEAR_ZBUFFER)) {
        mask |= GL_DEPTH_BUFFER_BIT;
        // Passes the cached test and function back in, so that only the write mask can change.
        setDepth(cache.depthTest, cache.depthFunc, true);
        glClearDepth(z);
    }
    if (depth && (flags & CLEAR_STENCIL)) {
        mask |= GL_STENCIL_BUFFER_BIT;
        if (cache.stencilWriteMask != 0xFFu) {
            glStencilMask(0xFF);
            cache.stencilWriteMask = 0xFF;
        }
        glClearStencil(static_cast<GLint>(stencil));
    }
    // The scissor is what limits glClear to a rectangle; the viewport has no effect on it. It is
    // switched off again after the loop because draws do not set it and would be cut to the last
    // rectangle. A count of 0 clears nothing.
    glEnable(GL_SCISSOR_TEST);
    for (uint32_t i = 0; i < count; ++i) {
        const ClearRect& r = rects[i];
        // x2 and y2 lie just outside the rectangle: (10, 20) to (110, 70) clears 100 by 50 pixels.
        glScissor(r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1);
        glClear(mask);
    }
    glDisable(GL_SCISSOR_TEST);
    if (target && drawnTarget) {
        drawnTarget->newer |= drawnBit;
        const SurfaceDesc& d = CoreAccess::Desc(target);
        // True only when a single rectangle covers the whole of a one-level 2D texture, so that
        // fillColor describes the entire image. Two rectangles that cover it together do not
        // count, and a partial clear resets an earlier true.
        drawnTarget->filled = drawnTarget->levels == 1 && drawnTarget->target == GL_TEXTURE_2D &&
                              count == 1 && rects[0].x1 == 0 && rects[0].y1 == 0 &&
                              static_cast<uint32_t>(rects[0].x2) == d.Width &&
                              static_cast<uint32_t>(rects[0].y2) == d.Height;
        drawnTarget->fillColor = color;
    }
}

}  // namespace gfx8::gl
