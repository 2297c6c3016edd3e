/*
 * Turns an IR Program into the text of a GLSL vertex or fragment shader. Both generators write
 * declarations first, then zeroed registers, then a block per arithmetic instruction in which
 * sources() fetches the operands, opExpression() gives the result and maskSuffix() limits the
 * write. Texture ops in pixel programs take a separate path and leave their results in t0 to t3
 * for later instructions. The two shaders meet only through the varyings, so their declarations on
 * both sides must agree. The text depends only on the arguments; no state is kept between calls.
 */
#include "platform/gfx8/shader/glsl.h"

#include "platform/gfx8/shader/glsl_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace gfx8::shader {

// Formats into a fixed buffer and appends the result. vsnprintf returns the length the whole text
// would have had, so the count is capped at the 511 characters the buffer can hold. Longer fixed
// text has to go through append() instead. An error or an empty result appends nothing.
void glsl_Add(std::string* out, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n > 0)
        out->append(line, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1);
}

// The expression relies on the GLSL locals F and d that glsl_PixelSource declares, and the caller
// clamps its result. In the default linear case, F.x = 100, F.y = 0.02 and d = 75 give 0.5.
const char* glsl_FogFormula(uint8_t formula) {
    switch (formula) {
        case 1:  // FOG_EXP
            return "exp(-F.z * d)";
        case 2:  // FOG_EXP2
            return "exp(-(F.z * d) * (F.z * d))";
        default:
            return "(F.x - d) * F.y";
    }
}

// A null result means there is no comparison to emit. glsl_PixelSource uses that both to leave out
// uAlphaRef and to skip the test; it handles function 1 separately, as an unconditional discard.
const char* glsl_CompareOp(uint8_t func) {
    switch (func) {
        case 2:  // CMP_LESS
            return "<";
        case 3:
            return "==";
        case 4:
            return "<=";
        case 5:
            return ">";
        case 6:
            return "!=";
        case 7:  // CMP_GREATEREQUAL
            return ">=";
        default:
            return nullptr;
    }
}

namespace {

// A float as GLSL reads it back exactly.
std::string literal(float f) {
    // Passing the bit pattern avoids decimal rounding and also carries infinities and NaNs, which
    // have no GLSL literal. 1.0f becomes uintBitsToFloat(0x3F800000u).
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    char buf[48];
    std::snprintf(buf, sizeof buf, "uintBitsToFloat(0x%08Xu)", bits);
    return buf;
}

std::string swizzled(std::string base, uint8_t swz) {
    if (swz == kSwizzleIdentity) return base;
    static const char kComp[] = "xyzw";
    base += '.';
    // Two bits select each component, lowest pair first: 0x1B reads as 3, 2, 1, 0 and gives
    // ".wzyx".
    for (int i = 0; i < 4; ++i) base += kComp[swz >> (2 * i) & 3];
    return base;
}

// These must match the in declarations in glsl_PixelSource by name and type, or the program won't
// link.
const char* kVaryings = "out vec4 vD0;\nout vec4 vD1;\nout vec4 vT[8];\nout float vFog;\nout float vEyeZ;\n";

// cr() yields zero outside the 96 constants. logp1 splits |x| into exponent and mantissa: 10 gives
// 3, 1.25 and about 3.32. addr1 rounds down, so -0.5 becomes -1, and bounds the value before the
// int conversion; its comparison is false for a NaN, which therefore ends up as -1024.
const char* kVertexHelpers =
    "float kInf() { return uintBitsToFloat(0x7F800000u); }\n"
    "vec4 cr(int i) { return (i >= 0 && i < 96) ? c[clamp(i, 0, 95)] : vec4(0.0); }\n"
    "float rcp1(float x) { return x == 0.0 ? kInf() : 1.0 / x; }\n"
    "float rsq1(float x) { x = abs(x); return x == 0.0 ? kInf() : 1.0 / sqrt(x); }\n"
    "float log1(float x) { x = abs(x); return x == 0.0 ? -kInf() : log2(x); }\n"
    "vec4 logp1(float x) {\n"
    "    x = abs(x);\n"
    "    if (x == 0.0 || isinf(x)) return vec4(log1(x), 1.0, log1(x), 1.0);\n"
    "    float e = floor(log2(x));\n"
    "    return vec4(e, x / exp2(e), log2(x), 1.0);\n"
    "}\n"
    "vec4 lit1(vec4 s) {\n"
    "    vec4 r = vec4(1.0, 0.0, 0.0, 1.0);\n"
    "    if (s.x > 0.0) {\n"
    "        r.y = s.x;\n"
    "        if (s.y > 0.0) r.z = pow(s.y, clamp(s.w, -128.0, 128.0));\n"
    "    }\n"
    "    return r;\n"
    "}\n"
    "int addr1(float x) { float f = floor(x); return f >= -1024.0 ? int(min(f, 1024.0)) : -1024; }\n";

// Negation is applied outside the swizzle, and the parentheses keep the minus sign bound to this
// operand when it is placed in a larger expression. An unknown register file reads as zero.
std::string vertexSource(const Operand& s) {
    std::string base;
    char buf[48];
    switch (s.file) {
        case REG_TEMP:
            std::snprintf(buf, sizeof buf, "r%u", s.index);
            break;
        case REG_INPUT:
            std::snprintf(buf, sizeof buf, "v%u", s.index);
            break;
        case REG_CONST:
            // Only a relative index can leave the array at run time, so only this form pays for
            // the check in cr().
            if (s.relative)
                std::snprintf(buf, sizeof buf, "cr(a0 + %u)", s.index);
            else
                std::snprintf(buf, sizeof buf, "c[%u]", s.index);
            break;
        default:
            std::snprintf(buf, sizeof buf, "vec4(0.0)");
            break;
    }
    base = swizzled(buf, s.swizzle);
    return s.negate ? "(-" + base + ")" : base;
}

// The expression of an op over s0, s1, s2 (vec4), giving a vec4.
const char* opExpression(uint8_t op) {
    switch (op) {
        case OP_MOV:
            return "s0";
        case OP_ADD:
            return "s0 + s1";
        case OP_SUB:
            return "s0 - s1";
        case OP_MUL:
            return "s0 * s1";
        case OP_MAD:
            return "s0 * s1 + s2";
        case OP_DP3:
            return "vec4(dot(s0.xyz, s1.xyz))";
        case OP_DP4:
            return "vec4(dot(s0, s1))";
        case OP_DST:
            return "vec4(1.0, s0.y * s1.y, s0.z, s1.w)";
        case OP_LIT:
            return "lit1(s0)";
        case OP_EXP:
            return "vec4(exp2(s0.w))";
        case OP_EXPP:
            return "vec4(exp2(floor(s0.w)), s0.w - floor(s0.w), exp2(s0.w), 1.0)";
        case OP_LOG:
            return "vec4(log1(s0.w))";
        case OP_LOGP:
            return "logp1(s0.w)";
        case OP_FRC:
            return "s0 - floor(s0)";
        case OP_MIN:
            return "min(s0, s1)";
        case OP_MAX:
            return "max(s0, s1)";
        case OP_SLT:
            // Converting the bvec4 gives 1.0 for true and 0.0 for false in each component.
            return "vec4(lessThan(s0, s1))";
        case OP_SGE:
            return "vec4(greaterThanEqual(s0, s1))";
        case OP_RCP:
            return "vec4(rcp1(s0.w))";
        case OP_RSQ:
            return "vec4(rsq1(s0.w))";
        case OP_LRP:
            // s0 is the weight of s1: with 0.25, 8 and 4 the result is 2 + 3 = 5.
            return "s0 * s1 + (vec4(1.0) - s0) * s2";
        case OP_CND:
            // One component decides for the whole vector, and the test is strict: exactly 0.5
            // selects s2.
            return "(s0.x > 0.5 ? s1 : s2)";
        default:
            return "vec4(0.0)";
    }
}

// Bit i stands for component i, so 0x5 gives ".xz". Callers put the same suffix on both sides of
// the assignment, which keeps each component in its own place.
std::string maskSuffix(uint8_t mask) {
    if (mask == 0xF) return "";
    static const char kComp[] = "xyzw";
    std::string s = ".";
    for (int i = 0; i < 4; ++i)
        if (mask & 1 << i) s += kComp[i];
    return s;
}

// Declares the operands as locals s0, s1 and so on, the names opExpression() expects. The caller
// must have opened a block, since the names repeat for each instruction. The callback and its ctx
// let both generators share this loop.
void sources(const Instr& in, std::string (*source)(const Operand&, const void*), const void* ctx,
             std::string* out) {
    const uint32_t n = ir_SourceCount(in.op);
    for (uint32_t i = 0; i < n; ++i) glsl_Add(out, " vec4 s%u = %s;", i, source(in.src[i], ctx).c_str());
}

std::string vertexSourceOf(const Operand& s, const void*) { return vertexSource(s); }

}  // namespace

void glsl_VertexSource(const Program& p, std::string* out) {
    out->clear();
    out->reserve(4096 + p.code.size() * 96);
    out->append("#version 330 core\n");
    // Collects one bit per input register read, so that unused attributes are not declared.
    // Reading v0 and v3 gives 0x9 and declares locations 0 and 3. Indices have to stay below 16 to
    // get a declaration.
    uint32_t inputs = 0;
    for (const Instr& in : p.code)
        for (uint32_t i = 0; i < ir_SourceCount(in.op); ++i)
            if (in.src[i].file == REG_INPUT) inputs |= 1u << in.src[i].index;
    for (uint32_t r = 0; r < 16; ++r)
        if (inputs & 1u << r) glsl_Add(out, "layout(location = %u) in vec4 v%u;\n", r, r);
    out->append("uniform vec4 c[96];\nuniform vec4 uViewport;\n");
    out->append(kVaryings);
    out->append(kVertexHelpers);
    out->append("void main() {\n");
    // GLSL locals start undefined, so each temporary is zeroed in case the program reads it before
    // writing it, or writes only some components.
    for (uint32_t r = 0; r < 12; ++r) glsl_Add(out, "    vec4 r%u = vec4(0.0);\n", r);
    // These defaults reach the fragment shader when the program leaves an output unwritten: oFog =
    // 1.0, for instance, means the colour is kept unfogged.
    out->append(
        "    int a0 = 0;\n"
        "    vec4 oPos = vec4(0.0), oD0 = vec4(1.0), oD1 = vec4(0.0);\n"
        "    vec4 oT[8];\n"
        "    for (int i = 0; i < 8; ++i) oT[i] = vec4(0.0, 0.0, 0.0, 1.0);\n"
        "    float oFog = 1.0;\n");
    for (const Instr& in : p.code) {
        if (in.op == OP_NOP) continue;
        out->append("    {");
        sources(in, vertexSourceOf, nullptr, out);
        // The full result goes into x before the destination is touched, so an instruction may
        // overwrite one of its own sources.
        glsl_Add(out, " vec4 x = %s;", opExpression(in.op));
        const Operand& d = in.dst;
        const std::string m = maskSuffix(d.mask);
        switch (d.file) {
            case REG_TEMP:
                glsl_Add(out, " r%u%s = x%s;", d.index, m.c_str(), m.c_str());
                break;
            case REG_ADDR:
                // The address register is a single integer, so the write mask plays no part here.
                out->append(" a0 = addr1(x.x);");
                break;
            case REG_OPOS:
                glsl_Add(out, " oPos%s = x%s;", m.c_str(), m.c_str());
                break;
            case REG_OFOG:
                out->append(" oFog = x.x;");
                break;
            case REG_OD:
                glsl_Add(out, " oD%u%s = clamp(x, 0.0, 1.0)%s;", d.index, m.c_str(), m.c_str());
                break;
            case REG_OT:
                glsl_Add(out, " oT[%u]%s = x%s;", d.index, m.c_str(), m.c_str());
                break;
            default:
                break;
        }
        out->append(" }\n");
    }
    // Depth 2z - w maps 0..w onto GL's -w..w. The added oPos.w / width becomes 1 / width after the
    // perspective divide; clip space is 2 units across, so that is half a pixel, and the height
    // works the same way. Both viewport sizes must therefore be non-zero. vEyeZ takes oPos.w for
    // per-pixel fog.
    out->append(
        "    gl_Position = vec4(oPos.x + oPos.w / uViewport.z, -oPos.y + oPos.w / uViewport.w,\n"
        "                       2.0 * oPos.z - oPos.w, oPos.w);\n"
        "    vD0 = oD0;\n    vD1 = oD1;\n"
        "    for (int i = 0; i < 8; ++i) vT[i] = oT[i];\n"
        "    vFog = oFog;\n    vEyeZ = oPos.w;\n"
        "}\n");
}

namespace {

// Carries the program through the untyped ctx of sources(), because pixelSource needs its defs. It
// only borrows the pointer.
struct PixelContext {
    const Program* p;
};

// The order is swizzle, then modifier, then negation. For an input of 0.75, MOD_BX2 gives 0.5,
// while MOD_BIAS and MOD_COMP both give 0.25.
std::string pixelSource(const Operand& s, const void* ctx) {
    const Program& p = *static_cast<const PixelContext*>(ctx)->p;
    std::string base;
    char buf[64];
    switch (s.file) {
        case REG_TEMP:
            std::snprintf(buf, sizeof buf, "r%u", s.index);
            base = buf;
            break;
        case REG_TEXTURE:
            std::snprintf(buf, sizeof buf, "t%u", s.index);
            base = buf;
            break;
        case REG_INPUT:
            std::snprintf(buf, sizeof buf, "v%u", s.index);
            base = buf;
            break;
        case REG_CONST:
            // defMask has one bit per constant, 32 to a word. A set bit means the program defines
            // the value itself, so it is written into the text and the cp uniform is ignored.
            if (p.defMask[s.index / 32] >> (s.index % 32) & 1) {
                base = "clamp(vec4(";
                for (int i = 0; i < 4; ++i) base += literal(p.defs[s.index][i]) + (i < 3 ? ", " : "");
                base += "), -1.0, 1.0)";
            } else {
                std::snprintf(buf, sizeof buf, "clamp(cp[%u], -1.0, 1.0)", s.index);
                base = buf;
            }
            break;
        default:
            base = "vec4(0.0)";
            break;
    }
    base = swizzled("(" + base + ")", s.swizzle);
    if (s.mod == MOD_BX2) base = "(2.0 * " + base + " - 1.0)";
    if (s.mod == MOD_BIAS) base = "(" + base + " - 0.5)";
    if (s.mod == MOD_COMP) base = "(1.0 - " + base + ")";
    return s.negate ? "(-" + base + ")" : base;
}

// The coordinate a sampling op hands a stage of this kind.
std::string coordOf(uint8_t kind, const std::string& xyz) {
    return kind == kSamplerCube ? "(" + xyz + ").xyz" : "(" + xyz + ").xy";
}

}  // namespace

// Counts every texture op, including those that only use coordinates. Destinations outside the
// four stages are skipped.
uint32_t glsl_PixelStages(const Program& p) {
    uint32_t mask = 0;
    for (const Instr& in : p.code)
        if (ir_IsTextureOp(in.op) && in.dst.index < 4) mask |= 1u << in.dst.index;
    return mask;
}

// Leaves out the ops that never fetch a texel. glsl_PixelSource declares a sampler for exactly the
// stages in this mask.
uint32_t glsl_SampledStages(const Program& p) {
    uint32_t mask = 0;
    for (const Instr& in : p.code)
        if (ir_IsTextureOp(in.op) && in.op != OP_TEXCOORD && in.op != OP_TEXKILL && in.op != OP_TEXM3X2PAD &&
            in.op != OP_TEXM3X3PAD && in.dst.index < 4)
            mask |= 1u << in.dst.index;
    return mask;
}

void glsl_PixelSource(const Program& p, const PixelTarget& target, std::string* out) {
    out->clear();
    out->reserve(4096 + p.code.size() * 160);
    out->append("#version 330 core\n");
    out->append("in vec4 vD0;\nin vec4 vD1;\nin vec4 vT[8];\nin float vFog;\nin float vEyeZ;\n");
    out->append("uniform vec4 cp[8];\n");
    const uint32_t sampled = glsl_SampledStages(p);
    for (uint32_t i = 0; i < 4; ++i)
        if (sampled & 1u << i)
            glsl_Add(out, "uniform %s uStage%u;\n",
                     target.kinds[i] == kSamplerCube ? "samplerCube" : "sampler2D", i);
    if (target.fog) out->append("uniform vec3 uFogColor;\n");
    if (target.fog == 3) out->append("uniform vec4 uFogTable;\n");
    if (glsl_CompareOp(target.alphaFunc)) out->append("uniform int uAlphaRef;\n");
    out->append("out vec4 oColor;\n");
    // u and w hold matrix rows between texture ops. The last line of this text is also searched
    // for further down as an insertion point, so the two strings must be changed together.
    out->append(
        "void main() {\n"
        "    vec4 v0 = clamp(vD0, 0.0, 1.0), v1 = clamp(vD1, 0.0, 1.0);\n"
        "    vec4 r0 = vec4(0.0), r1 = vec4(0.0);\n"
        "    vec4 t0 = vec4(0.0), t1 = vec4(0.0), t2 = vec4(0.0), t3 = vec4(0.0);\n"
        "    float u = 0.0, w = 0.0;\n");
    const PixelContext ctx{&p};
    const size_t count = p.code.size();
    for (size_t k = 0; k < count; ++k) {
        const Instr& in = p.code[k];
        if (in.op == OP_DEF || in.op == OP_NOP) continue;
        const uint32_t st = in.dst.index;
        // The check guards the kinds array, as arithmetic instructions also pass here and may have
        // larger destination indices.
        const uint8_t kind = st < 4 ? target.kinds[st] : kSampler2D;
        if (ir_IsTextureOp(in.op)) {
            const std::string n =
                ir_SourceCount(in.op) ? pixelSource(in.src[0], &ctx) : std::string("vec4(0.0)");
            switch (in.op) {
                case OP_TEX:
                    // The stored count is turned into a component index: a count of 3 divides by
                    // component [2].
                    if (target.projected[st])
                        glsl_Add(
                            out, "    t%u = texture(uStage%u, %s);\n", st, st,
                            coordOf(kind, "vT[" + std::to_string(st) + "].xyz / vT[" + std::to_string(st) +
                                              "][" + std::to_string(target.projected[st] - 1) + "]")
                                .c_str());
                    else
                        glsl_Add(out, "    t%u = texture(uStage%u, %s);\n", st, st,
                                 coordOf(kind, "vT[" + std::to_string(st) + "].xyz").c_str());
                    break;
                case OP_TEXCOORD:
                    glsl_Add(out, "    t%u = vec4(clamp(vT[%u].xyz, 0.0, 1.0), 1.0);\n", st, st);
                    break;
                case OP_TEXKILL:
                    // One negative component among the three is enough to drop the fragment.
                    glsl_Add(out, "    if (any(lessThan(vT[%u].xyz, vec3(0.0)))) discard;\n", st);
                    break;
                case OP_TEXM3X2PAD:
                    glsl_Add(out, "    u = dot(vT[%u].xyz, %s.xyz);\n", st, n.c_str());
                    break;
                case OP_TEXM3X3PAD:
                    // The first pad of a pair stores its row in u. The second recognises the pad
                    // directly before it and stores in w, so the two must be adjacent in the code.
                    glsl_Add(out, "    %s = dot(vT[%u].xyz, %s.xyz);\n",
                             k > 0 && p.code[k - 1].op == OP_TEXM3X3PAD ? "w" : "u", st, n.c_str());
                    break;
                case OP_TEXM3X2TEX:
                    glsl_Add(
                        out, "    t%u = texture(uStage%u, %s);\n", st, st,
                        coordOf(kind, "vec3(u, dot(vT[" + std::to_string(st) + "].xyz, " + n + ".xyz), 0.0)")
                            .c_str());
                    break;
                case OP_TEXM3X3TEX:
                case OP_TEXM3X3SPEC:
                case OP_TEXM3X3VSPEC: {
                    // The pads supplied the first two rows and this instruction computes the
                    // third. The braces opened here let N, R and E be declared again by a later
                    // op.
                    glsl_Add(out, "    {\n        vec3 N = vec3(u, w, dot(vT[%u].xyz, %s.xyz));\n", st,
                             n.c_str());
                    if (in.op == OP_TEXM3X3TEX) {
                        out->append("        vec3 R = N;\n");
                    } else {
                        // The eye vector comes either from the second source or from the w
                        // components of this stage and the two before it, which requires a stage
                        // of at least 2.
                        if (in.op == OP_TEXM3X3SPEC)
                            glsl_Add(out, "        vec3 E = %s.xyz;\n", pixelSource(in.src[1], &ctx).c_str());
                        else
                            glsl_Add(out, "        vec3 E = vec3(vT[%u].w, vT[%u].w, vT[%u].w);\n", st - 2,
                                     st - 1, st);
                        // Reflects E about N without needing N normalised. N = (0,0,2) and E =
                        // (1,0,1) give a factor of 2 * 2 / 4 = 1 and R = (-1,0,1). A zero N would
                        // divide by zero, so the factor becomes 0 and R is -E.
                        out->append(
                            "        float nn = dot(N, N);\n"
                            "        vec3 R = (nn == 0.0 ? 0.0 : 2.0 * dot(N, E) / nn) * N - E;\n");
                    }
                    glsl_Add(out, "        t%u = texture(uStage%u, %s);\n    }\n", st, st,
                             coordOf(kind, "R").c_str());
                    break;
                }
                case OP_TEXREG2AR:
                    // The source's w and x serve as the coordinate; the 0.0 gives coordOf() a
                    // third component if the stage holds a cube map.
                    glsl_Add(out, "    t%u = texture(uStage%u, %s);\n", st, st,
                             coordOf(kind, "vec3(" + n + ".w, " + n + ".x, 0.0)").c_str());
                    break;
                case OP_TEXREG2GB:
                    glsl_Add(out, "    t%u = texture(uStage%u, %s);\n", st, st,
                             coordOf(kind, "vec3(" + n + ".y, " + n + ".z, 0.0)").c_str());
                    break;
                default:
                    break;
            }
            continue;
        }
        // The coissue flag sits on the second instruction of a pair, so the first has to look
        // ahead for it.
        const bool paired = k + 1 < count && p.code[k + 1].coissue;
        const Instr* group[2] = {&in, paired ? &p.code[k + 1] : nullptr};
        static const char* kScale[4] = {"", " * 2.0", " * 4.0", " * 0.5"};
        out->append("    {\n");
        // Both halves are computed into x0 and x1 before either is written back, so neither sees
        // the other's result. Merging this loop with the next would break pairs where one half
        // reads what the other writes.
        for (int g = 0; g < (paired ? 2 : 1); ++g) {
            const Instr& gi = *group[g];
            out->append("        {");
            sources(gi, pixelSource, &ctx, out);
            // Scaling comes first, then saturation, then the register range: 0.4 with " * 4.0" is
            // 1.6 and is stored as 1.0.
            std::string e = std::string("(") + opExpression(gi.op) + ")" + kScale[gi.shift & 3];
            if (gi.saturate) e = "clamp(" + e + ", 0.0, 1.0)";
            glsl_Add(out, " x%d = clamp(%s, -1.0, 1.0); }\n", g, e.c_str());
        }
        for (int g = 0; g < (paired ? 2 : 1); ++g) {
            const Operand& d = group[g]->dst;
            const std::string m = maskSuffix(d.mask);
            glsl_Add(out, "        %c%u%s = x%d%s;\n", d.file == REG_TEXTURE ? 't' : 'r', d.index, m.c_str(),
                     g, m.c_str());
        }
        out->append("    }\n");
        // The partner has already been emitted and must not be visited again.
        if (paired) ++k;
    }
    // The pair's results are declared once, before the instructions.
    const size_t body = out->find("    float u = 0.0, w = 0.0;\n");
    out->insert(body, "    vec4 x0, x1;\n");
    out->append("    vec4 cur = clamp(r0, 0.0, 1.0);\n");
    // F and d are the names glsl_FogFormula refers to, so they must be declared before its
    // expression. Other non-zero fog modes take the factor interpolated from the vertex shader.
    if (target.fog == 3)
        glsl_Add(out, "    vec4 F = uFogTable;\n    float d = vEyeZ;\n    float f = clamp(%s, 0.0, 1.0);\n",
                 glsl_FogFormula(target.fogFormula));
    else if (target.fog)
        out->append("    float f = clamp(vFog, 0.0, 1.0);\n");
    // f is the share of the shaded colour that is kept: 1 leaves it alone, 0 gives pure fog
    // colour. Alpha is not mixed, so fog can't change the outcome of the alpha test.
    if (target.fog) out->append("    cur.rgb = mix(uFogColor, cur.rgb, f);\n");
    // Alpha is rounded to an integer from 0 to 255 before comparing, so 0.5 becomes 128. The
    // emitted condition is negated because the operator states when a fragment passes: with ">"
    // and a reference of 128, that fragment is discarded.
    if (target.alphaFunc == 1)
        out->append("    discard;\n");
    else if (const char* op = glsl_CompareOp(target.alphaFunc))
        glsl_Add(out, "    if (!(int(cur.a * 255.0 + 0.5) %s uAlphaRef)) discard;\n", op);
    out->append("    oColor = cur;\n}\n");
}

}  // namespace gfx8::shader
