/*
 * Runs a decoded shader program on the CPU, one instruction at a time. For an arithmetic op,
 * vertexSource or pixelSource fetches the swizzled operands, evaluate computes four components and
 * writeMasked stores the chosen ones. Texture ops take a path of their own inside Pixel, where
 * matrix rows kept in two floats lead to a coordinate for the caller's Sampler. Registers live in
 * one call, so nothing passes from one vertex or pixel to the next. Register indices are used as
 * they come, so the program must first have passed ir_Decode.
 */
#include "platform/gfx8/shader/interp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace gfx8::shader {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

void swizzle(const float in[4], uint8_t swz, float out[4]) {
    // Two bits pick the source of a component, the lowest pair for x: 0xE4 keeps the order, 0xFF
    // repeats w. in and out must be different arrays, since out[0] is written before the later
    // reads.
    for (int i = 0; i < 4; ++i) out[i] = in[swz >> (2 * i) & 3];
}

float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A NaN comes through unchanged: both comparisons are false, and std::max and std::min then return
// their first argument.
float saturate(float x) { return std::min(std::max(x, 0.0f), 1.0f); }

// a0.x after mov: the floor, held where any offset still leaves c0..c95.
int32_t addressOf(float x) {
    const float f = std::floor(x);
    // The negated test also catches NaN, whose cast to an integer would be undefined. Otherwise
    // 2.7 gives 2 and -0.5 gives -1.
    if (!(f >= -1024.0f)) return -1024;
    if (f > 1024.0f) return 1024;
    return static_cast<int32_t>(f);
}

// -0 compares equal to 0 as well, so both zeros give +inf, where a plain division would give -inf
// for -0.
float reciprocal(float x) { return x == 0.0f ? kInf : 1.0f / x; }

float reciprocalRoot(float x) {
    x = std::fabs(x);
    return x == 0.0f ? kInf : 1.0f / std::sqrt(x);
}

float log2Abs(float x) {
    x = std::fabs(x);
    return x == 0.0f ? -kInf : std::log2(x);
}

// The result of a vertex or pixel op from its sources.
void evaluate(const Instr& in, const float s[3][4], float r[4]) {
    // Scalar ops read s[0][3]: a short swizzle repeats its last component, so w holds the selected
    // one. r must not overlap the sources, as it is filled while they are still being read.
    switch (in.op) {
        case OP_MOV:
            std::memcpy(r, s[0], 16);
            break;
        case OP_ADD:
            for (int i = 0; i < 4; ++i) r[i] = s[0][i] + s[1][i];
            break;
        case OP_SUB:
            for (int i = 0; i < 4; ++i) r[i] = s[0][i] - s[1][i];
            break;
        case OP_MUL:
            for (int i = 0; i < 4; ++i) r[i] = s[0][i] * s[1][i];
            break;
        case OP_MAD:
            for (int i = 0; i < 4; ++i) r[i] = s[0][i] * s[1][i] + s[2][i];
            break;
        case OP_DP3:
            std::fill(r, r + 4, dot3(s[0], s[1]));
            break;
        case OP_DP4:
            std::fill(r, r + 4, dot3(s[0], s[1]) + s[0][3] * s[1][3]);
            break;
        case OP_DST:
            r[0] = 1.0f, r[1] = s[0][1] * s[1][1], r[2] = s[0][2], r[3] = s[1][3];
            break;
        case OP_LIT: {
            // The exponent is held to [-128, 128] before std::pow. A source of (0.5, 0.5, 0, 2)
            // gives (1, 0.5, 0.25, 1); with x at or below 0, both y and z stay 0.
            const float power = std::min(std::max(s[0][3], -128.0f), 128.0f);
            r[0] = 1.0f, r[1] = 0.0f, r[2] = 0.0f, r[3] = 1.0f;
            if (s[0][0] > 0.0f) {
                r[1] = s[0][0];
                if (s[0][1] > 0.0f) r[2] = std::pow(s[0][1], power);
            }
            break;
        }
        case OP_EXP:
            std::fill(r, r + 4, std::exp2(s[0][3]));
            break;
        case OP_EXPP: {
            // For 2.5 the result is (4, 0.5, 5.657, 1): the power of the floor, the fraction, the
            // full power and 1.
            const float x = s[0][3], f = std::floor(x);
            r[0] = std::exp2(f), r[1] = x - f, r[2] = std::exp2(x), r[3] = 1.0f;
            break;
        }
        case OP_LOG:
            std::fill(r, r + 4, log2Abs(s[0][3]));
            break;
        case OP_LOGP: {
            const float x = std::fabs(s[0][3]);
            // Zero and infinity have no finite exponent, and the division below would turn into
            // 0/0 or inf/inf, so y is set to 1 here.
            if (x == 0.0f || !std::isfinite(x)) {
                r[0] = log2Abs(x), r[1] = 1.0f, r[2] = log2Abs(x), r[3] = 1.0f;
            } else {
                // For 12 the exponent is 3, the mantissa 12 / 8 = 1.5 and the full logarithm
                // 3.585.
                const float e = std::floor(std::log2(x));
                r[0] = e, r[1] = x / std::exp2(e), r[2] = std::log2(x), r[3] = 1.0f;
            }
            break;
        }
        case OP_FRC:
            // Subtracting the floor keeps the fraction positive for negative input: -0.25 gives
            // -0.25 + 1 = 0.75.
            for (int i = 0; i < 4; ++i) r[i] = s[0][i] - std::floor(s[0][i]);
            break;
        case OP_MIN:
            for (int i = 0; i < 4; ++i) r[i] = std::min(s[0][i], s[1][i]);
            break;
        case OP_MAX:
            for (int i = 0; i < 4; ++i) r[i] = std::max(s[0][i], s[1][i]);
            break;
        case OP_SLT:
            for (int i = 0; i < 4; ++i) r[i] = s[0][i] < s[1][i] ? 1.0f : 0.0f;
            break;
        case OP_SGE:
            for (int i = 0; i < 4; ++i) r[i] = s[0][i] >= s[1][i] ? 1.0f : 0.0f;
            break;
        case OP_RCP:
            std::fill(r, r + 4, reciprocal(s[0][3]));
            break;
        case OP_RSQ:
            std::fill(r, r + 4, reciprocalRoot(s[0][3]));
            break;
        case OP_LRP:
            for (int i = 0; i < 4; ++i) r[i] = s[0][i] * s[1][i] + (1.0f - s[0][i]) * s[2][i];
            break;
        case OP_CND:
            // The test is strict, so exactly 0.5 picks the third source. The checker holds the
            // first source to r0.a, so the four components decide alike.
            for (int i = 0; i < 4; ++i) r[i] = s[0][i] > 0.5f ? s[1][i] : s[2][i];
            break;
        default:
            std::fill(r, r + 4, 0.0f);
            break;
    }
}

void writeMasked(float* reg, uint8_t mask, const float r[4]) {
    for (int i = 0; i < 4; ++i)
        if (mask & 1 << i) reg[i] = r[i];
}

struct VertexRegs {
    float r[12][4] = {};
    int32_t a0 = 0;
};

void vertexSource(const Operand& o, const float (*c)[4], const float (*v)[4], const VertexRegs& regs,
                  float out[4]) {
    static const float kZero[4] = {};
    const float* base = kZero;
    switch (o.file) {
        case REG_TEMP:
            base = regs.r[o.index];
            break;
        case REG_INPUT:
            base = v[o.index];
            break;
        case REG_CONST: {
            // The sum is signed and is tested only here, at run time. With a0.x at -3, c[a0.x + 2]
            // means -1, which leaves base on the zero vector.
            const int32_t at = o.relative ? regs.a0 + o.index : o.index;
            if (at >= 0 && at < 96) base = c[at];
            break;
        }
        default:
            break;
    }
    swizzle(base, o.swizzle, out);
    if (o.negate)
        for (int i = 0; i < 4; ++i) out[i] = -out[i];
}

}  // namespace

void Interp::Vertex(const Program& p, const float (*c)[4], const float (*v)[4], VertexOut* out) {
    VertexRegs regs;
    *out = VertexOut{};
    out->d[0][0] = out->d[0][1] = out->d[0][2] = out->d[0][3] = 1.0f;
    for (auto& t : out->t) t[3] = 1.0f;
    out->fog = 1.0f;
    for (const Instr& in : p.code) {
        if (in.op == OP_DEF || in.op == OP_NOP) continue;
        float s[3][4] = {};
        const uint32_t n = ir_SourceCount(in.op);
        // Sources are copied before anything is written, so an instruction may overwrite a
        // register it reads. Slots beyond n stay 0.
        for (uint32_t i = 0; i < n; ++i) vertexSource(in.src[i], c, v, regs, s[i]);
        float r[4];
        evaluate(in, s, r);
        const Operand& d = in.dst;
        switch (d.file) {
            case REG_TEMP:
                writeMasked(regs.r[d.index], d.mask, r);
                break;
            case REG_ADDR:
                // The mask is not looked at, because ir_CheckInstr lets a0 be written by mov with
                // .x only. oFog and oPts below rest on the same kind of rule.
                regs.a0 = addressOf(r[0]);
                break;
            case REG_OPOS:
                writeMasked(out->pos, d.mask, r);
                break;
            case REG_OFOG:
                out->fog = r[0];
                break;
            case REG_OPTS:
                out->pts = r[0];
                break;
            case REG_OD:
                // Clamping comes before the masked write, so components outside the mask keep
                // their starting value.
                for (float& x : r) x = saturate(x);
                writeMasked(out->d[d.index], d.mask, r);
                break;
            case REG_OT:
                writeMasked(out->t[d.index], d.mask, r);
                break;
            default:
                break;
        }
    }
}

void interp_PixelConstant(const Program& p, const float (*set)[4], uint32_t r, float out[4]) {
    // defMask holds one bit per register. This lookup is what applies a def, which is why the
    // instruction loops can skip OP_DEF.
    const float* from = (p.defMask[r / 32] >> (r % 32) & 1) ? p.defs[r] : set[r];
    for (int i = 0; i < 4; ++i) out[i] = std::min(std::max(from[i], -1.0f), 1.0f);
}

namespace {

struct PixelRegs {
    float r[2][4] = {};
    float t[4][4] = {};
};

void pixelSource(const Operand& o, const Program& p, const float (*c)[4], const PixelIn& in,
                 const PixelRegs& regs, float out[4]) {
    float base[4] = {};
    switch (o.file) {
        case REG_TEMP:
            std::memcpy(base, regs.r[o.index], 16);
            break;
        case REG_TEXTURE:
            std::memcpy(base, regs.t[o.index], 16);
            break;
        case REG_INPUT:
            for (int i = 0; i < 4; ++i) base[i] = saturate(in.v[o.index][i]);
            break;
        case REG_CONST:
            interp_PixelConstant(p, c, o.index, base);
            break;
        default:
            break;
    }
    // The order is swizzle, then modifier, then sign: 0.75 read as -_bx2 becomes 0.5 and then
    // -0.5.
    swizzle(base, o.swizzle, out);
    for (int i = 0; i < 4; ++i) {
        float x = out[i];
        if (o.mod == MOD_BX2) x = 2.0f * x - 1.0f;
        if (o.mod == MOD_BIAS) x = x - 0.5f;
        if (o.mod == MOD_COMP) x = 1.0f - x;
        out[i] = o.negate ? -x : x;
    }
}

void pixelResult(const Instr& in, float r[4]) {
    static const float kScale[4] = {1.0f, 2.0f, 4.0f, 0.5f};
    for (int i = 0; i < 4; ++i) {
        // The scale must come before both clamps: -0.75 with _x2 is -1.5, which ends as -1, or as
        // 0 when saturate is set.
        float x = r[i] * kScale[in.shift & 3];
        if (in.saturate) x = saturate(x);
        r[i] = std::min(std::max(x, -1.0f), 1.0f);
    }
}

}  // namespace

bool Interp::Pixel(const Program& p, const float (*c)[4], const PixelIn& in, Sampler* sampler, float out[4]) {
    PixelRegs regs;
    float u = 0, v = 0;  // the rows of texm3x2 and texm3x3 so far
    const size_t count = p.code.size();
    for (size_t k = 0; k < count; ++k) {
        const Instr& ins = p.code[k];
        if (ins.op == OP_DEF || ins.op == OP_NOP) continue;
        if (ir_IsTextureOp(ins.op)) {
            // The destination number is also the texture stage and the index of the coordinate
            // set.
            const uint32_t st = ins.dst.index;
            const float* tc = in.t[st];
            float* t = regs.t[st];
            float n[4] = {};
            if (ir_SourceCount(ins.op) > 0) pixelSource(ins.src[0], p, c, in, regs, n);
            float coord[3] = {};
            switch (ins.op) {
                case OP_TEX: {
                    // A count of 3 divides by component 2 and a count of 4 by component 3; 0
                    // leaves the coordinate as it is.
                    const float q = in.projected[st] ? tc[in.projected[st] - 1] : 1.0f;
                    for (int i = 0; i < 3; ++i) coord[i] = tc[i] / q;
                    sampler->Sample(st, coord, t);
                    break;
                }
                case OP_TEXCOORD:
                    t[0] = saturate(tc[0]), t[1] = saturate(tc[1]), t[2] = saturate(tc[2]), t[3] = 1.0f;
                    break;
                case OP_TEXKILL:
                    // Leaving here means out is never written for a discarded pixel. The test is
                    // strict, so a coordinate of 0 keeps the pixel.
                    if (tc[0] < 0.0f || tc[1] < 0.0f || tc[2] < 0.0f) return false;
                    break;
                case OP_TEXM3X2PAD:
                // The first row goes to u. The second texm3x3pad goes to v and is known by the pad
                // right before it, which works because the checker lets nothing stand between
                // rows.
                case OP_TEXM3X3PAD:
                    (ins.op == OP_TEXM3X3PAD && k > 0 && p.code[k - 1].op == OP_TEXM3X3PAD ? v : u) =
                        dot3(tc, n);
                    break;
                case OP_TEXM3X2TEX:
                    coord[0] = u, coord[1] = dot3(tc, n);
                    sampler->Sample(st, coord, t);
                    break;
                case OP_TEXM3X3TEX:
                case OP_TEXM3X3SPEC:
                case OP_TEXM3X3VSPEC: {
                    const float N[3] = {u, v, dot3(tc, n)};
                    if (ins.op == OP_TEXM3X3TEX) {
                        std::memcpy(coord, N, sizeof N);
                    } else {
                        // The eye vector comes from the w of the three row stages. st - 2 cannot
                        // go below 0, since two pad rows on the preceding registers are required.
                        float E[4] = {in.t[st - 2][3], in.t[st - 1][3], tc[3], 0.0f};
                        if (ins.op == OP_TEXM3X3SPEC) interp_PixelConstant(p, c, ins.src[1].index, E);
                        const float nn = dot3(N, N);
                        // Reflects E about N without needing a unit N: N = (0, 0, 2) and E = (1,
                        // 0, 1) give k2 = 2 * 2 / 4 = 1 and the direction (-1, 0, 1). A zero N
                        // gives -E instead of a division by 0.
                        const float k2 = nn == 0.0f ? 0.0f : 2.0f * dot3(N, E) / nn;
                        for (int i = 0; i < 3; ++i) coord[i] = k2 * N[i] - E[i];
                    }
                    sampler->Sample(st, coord, t);
                    break;
                }
                case OP_TEXREG2AR:
                    coord[0] = n[3], coord[1] = n[0];
                    sampler->Sample(st, coord, t);
                    break;
                case OP_TEXREG2GB:
                    coord[0] = n[1], coord[1] = n[2];
                    sampler->Sample(st, coord, t);
                    break;
                default:
                    break;
            }
            // Sampled colours skip pixelResult, so they are stored as the Sampler returned them.
            continue;
        }
        // A co-issued pair: both read, then both write.
        const bool paired = k + 1 < count && p.code[k + 1].coissue;
        const Instr* group[2] = {&ins, paired ? &p.code[k + 1] : nullptr};
        float results[2][4] = {};
        for (int g = 0; g < (paired ? 2 : 1); ++g) {
            float s[3][4] = {};
            const uint32_t n = ir_SourceCount(group[g]->op);
            for (uint32_t i = 0; i < n; ++i) pixelSource(group[g]->src[i], p, c, in, regs, s[i]);
            evaluate(*group[g], s, results[g]);
            pixelResult(*group[g], results[g]);
        }
        for (int g = 0; g < (paired ? 2 : 1); ++g) {
            const Operand& d = group[g]->dst;
            writeMasked(d.file == REG_TEXTURE ? regs.t[d.index] : regs.r[d.index], d.mask, results[g]);
        }
        // The second half has already run as part of the pair and must not run again on its own.
        if (paired) ++k;
    }
    std::memcpy(out, regs.r[0], 16);
    return true;
}

}  // namespace gfx8::shader
