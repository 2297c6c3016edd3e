/*
 * Computes on the CPU what a device state should draw, one vertex or one pixel at a time.
 * ReadVertex decodes raw bytes, and ProcessVertex turns the result into screen position, lit
 * colours, fog and stage coordinates. StageCoord then applies the projection divide, a sampler
 * supplies each stage's texel, and ShadePixel combines them; Blend mixes the outcome with the
 * destination. The caller does the interpolation and sampling between these steps. The functions
 * keep no state of their own: everything comes from their arguments, and matrices act on row
 * vectors.
 */
#include "testkit/ffref.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace gfx8;

namespace ffref {

namespace {

// A NaN comes out as 0, because std::max returns its first argument when the comparison is false.
float clamp01(float x) { return std::min(1.0f, std::max(0.0f, x)); }

float bitsFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

Color clamped(const Color& c) { return {clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)}; }

// Channels run r, g, b, a for k = 0 to 3; any other k reads alpha too.
float channel(const Color& c, int k) { return k == 0 ? c.r : k == 1 ? c.g : k == 2 ? c.b : c.a; }

void setChannel(Color* c, int k, float v) { (k == 0 ? c->r : k == 1 ? c->g : k == 2 ? c->b : c->a) = v; }

// The scalar alphas some operations blend by.
struct Alphas {
    float diffuse, texture, factor, current;
};

// One channel of an operation; a1Alpha is the alpha of argument 1 (the
// colour operations that add or modulate by it).
float operate(uint32_t op, float a0, float a1, float a2, float a1Alpha, float current, const Alphas& al) {
    // Results leave here unclamped, and ShadePixel clamps the whole stage at once: MODULATE2X of
    // 0.75 and 0.75 gives 1.125 here and 1 after that.
    switch (op) {
        case TOP_SELECTARG1:
            return a1;
        case TOP_SELECTARG2:
            return a2;
        case TOP_MODULATE:
            return a1 * a2;
        case TOP_MODULATE2X:
            return 2 * a1 * a2;
        case TOP_MODULATE4X:
            return 4 * a1 * a2;
        case TOP_ADD:
            return a1 + a2;
        case TOP_ADDSIGNED:
            return a1 + a2 - 0.5f;
        case TOP_ADDSIGNED2X:
            return 2 * (a1 + a2 - 0.5f);
        case TOP_SUBTRACT:
            return a1 - a2;
        case TOP_ADDSMOOTH:
            return a1 + a2 - a1 * a2;
        case TOP_BLENDDIFFUSEALPHA:
            return a1 * al.diffuse + a2 * (1 - al.diffuse);
        case TOP_BLENDTEXTUREALPHA:
            return a1 * al.texture + a2 * (1 - al.texture);
        case TOP_BLENDFACTORALPHA:
            return a1 * al.factor + a2 * (1 - al.factor);
        // Argument 1 is taken as already multiplied by the texture alpha, so only argument 2 is
        // scaled.
        case TOP_BLENDTEXTUREALPHAPM:
            return a1 + a2 * (1 - al.texture);
        case TOP_BLENDCURRENTALPHA:
            return a1 * al.current + a2 * (1 - al.current);
        // In this and the next three cases a1Alpha differs from a1 only for colour channels; the
        // alpha call passes the same value for both.
        case TOP_MODULATEALPHA_ADDCOLOR:
            return a1 + a1Alpha * a2;
        case TOP_MODULATECOLOR_ADDALPHA:
            return a1 * a2 + a1Alpha;
        case TOP_MODULATEINVALPHA_ADDCOLOR:
            return (1 - a1Alpha) * a2 + a1;
        case TOP_MODULATEINVCOLOR_ADDALPHA:
            return (1 - a1) * a2 + a1Alpha;
        // Reached only as an alpha operation, since ShadePixel works out the colour form itself
        // from three channels.
        case TOP_DOTPRODUCT3:
            return clamp01(4 * (a1 - 0.5f) * (a2 - 0.5f));
        case TOP_MULTIPLYADD:
            return a0 + a1 * a2;
        // Argument 0 is the weight of argument 1: a0 = 0.25 gives a quarter of a1 and three
        // quarters of a2.
        case TOP_LERP:
            return a0 * a1 + (1 - a0) * a2;
        default:  // operations the device does not run pass the current value on
            return current;
    }
}

bool compare(uint32_t func, int32_t a, int32_t ref) {
    switch (func) {
        case CMP_NEVER:
            return false;
        case CMP_LESS:
            return a < ref;
        case CMP_EQUAL:
            return a == ref;
        case CMP_LESSEQUAL:
            return a <= ref;
        case CMP_GREATER:
            return a > ref;
        case CMP_NOTEQUAL:
            return a != ref;
        case CMP_GREATEREQUAL:
            return a >= ref;
        // A function value not listed above passes, just as an always-pass test would.
        default:
            return true;
    }
}

struct V4 {
    float v[4];
};

// p (a row vector) times the row-major matrix m.
V4 times(const float p[4], const Matrix& m) {
    V4 r{};
    for (int c = 0; c < 4; ++c)
        r.v[c] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + p[3] * m.m[3][c];
    return r;
}

// With row vectors the left matrix acts first, so product(world, view) takes a point through world
// and then view.
Matrix product(const Matrix& a, const Matrix& b) {
    // Must start at zero, because the loops below only add to it.
    Matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

// n times the inverse transpose of the upper 3x3 of m, by Cramer's rule
// written out for this oracle.
void transformNormal(const float n[3], const Matrix& m, float out[3]) {
    // Doubles keep rounding in the determinant and cofactors well below the precision of the float
    // result.
    double a[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a[i][j] = m.m[i][j];
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    // A singular matrix has no inverse; the normal becomes zero, which then receives no diffuse
    // light.
    if (det == 0) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    double inv[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // inverse[i][j] = cofactor[j][i] / det
            const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
            // Taking rows and columns cyclically puts the cofactor's sign in the order of the
            // products, so no (-1)^(i+j) is needed. For i = 0, j = 1 it gives a21 * a02 - a22 *
            // a01, already negated.
            inv[i][j] = (a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0]) / det;
        }
    // n x (M^-1)^T: out[c] = sum_k n[k] * inv[c][k]
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<float>(n[0] * inv[c][0] + n[1] * inv[c][1] + n[2] * inv[c][2]);
}

float dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A zero vector stays zero instead of being divided by its length.
void normalize3(float v[3]) {
    const float l = std::sqrt(dot3(v, v));
    if (l > 0)
        for (int i = 0; i < 3; ++i) v[i] /= l;
}

// Falls back to the material colour when vertex colours are off or the vertex does not carry the
// one asked for.
Color materialSource(const DeviceState& s, uint32_t state, const Color& material, const Vertex& v) {
    if (!s.renderState[RS_COLORVERTEX]) return material;
    if (state == MCS_COLOR1 && v.hasDiffuse) return v.diffuse;
    if (state == MCS_COLOR2 && v.hasSpecular) return v.specular;
    return material;
}

Color fromValue(const ColorValue& c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace

// The shift binds tighter than the mask, so each byte is isolated before scaling: 0x80 becomes 128
// / 255, about 0.502.
Color FromArgb(uint32_t argb) {
    return {static_cast<float>(argb >> 16 & 0xFF) / 255.0f, static_cast<float>(argb >> 8 & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

uint32_t ToArgb(const Color& c) {
    // lround takes halves away from zero, so 0.5 gives 127.5 and then 128.
    auto q = [](float x) { return static_cast<uint32_t>(std::lround(clamp01(x) * 255.0f)); };
    return q(c.a) << 24 | q(c.r) << 16 | q(c.g) << 8 | q(c.b);
}

Shaded ShadePixel(const DeviceState& s, const PixelIn& in) {
    const uint32_t* rs = s.renderState;
    const Color white{1, 1, 1, 1};
    const Color factor = FromArgb(rs[RS_TEXTUREFACTOR]);
    // The current value starts as the diffuse colour, so with stage 0 disabled the diffuse passes
    // straight on to specular and fog.
    Color cur = in.diffuse, temp{0, 0, 0, 0};
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t* ss = s.stageState[i];
        const uint32_t cop = ss[TSS_COLOROP], aop = ss[TSS_ALPHAOP];
        // The first disabled stage ends the chain; later stages are not looked at even when they
        // are enabled.
        if (cop == TOP_DISABLE) break;
        const Color tex = s.textures[i] ? in.texture[i] : white;
        // Captures cur and temp by reference, so it reads what earlier stages left. A stage must
        // fetch all its arguments before it stores its own result.
        auto arg = [&](uint32_t a) {
            Color c;
            switch (a & TA_SELECTMASK) {
                case TA_DIFFUSE:
                    c = in.diffuse;
                    break;
                case TA_TEXTURE:
                    c = tex;
                    break;
                case TA_TFACTOR:
                    c = factor;
                    break;
                case TA_SPECULAR:
                    c = in.specular;
                    break;
                case TA_TEMP:
                    c = temp;
                    break;
                // Covers the current value and any selector not listed.
                default:
                    c = cur;
                    break;
            }
            // Replication comes before the complement: with both flags an alpha of 0.25 gives 0.75
            // in all four channels.
            if (a & TA_ALPHAREPLICATE) c = {c.a, c.a, c.a, c.a};
            if (a & TA_COMPLEMENT) c = {1 - c.r, 1 - c.g, 1 - c.b, 1 - c.a};
            return c;
        };
        const Alphas al{in.diffuse.a, tex.a, factor.a, cur.a};
        const Color c0 = arg(ss[TSS_COLORARG0]), c1 = arg(ss[TSS_COLORARG1]), c2 = arg(ss[TSS_COLORARG2]);
        Color r{};
        // The dot product fills all four channels, alpha included, so the stage's alpha operation
        // is ignored. Arguments are biased by 0.5: two colours of (1, 0.5, 0.5) give 4 * 0.25 = 1.
        if (cop == TOP_DOTPRODUCT3) {
            const float d = clamp01(4 * ((c1.r - 0.5f) * (c2.r - 0.5f) + (c1.g - 0.5f) * (c2.g - 0.5f) +
                                         (c1.b - 0.5f) * (c2.b - 0.5f)));
            r = {d, d, d, d};
        } else {
            for (int k = 0; k < 3; ++k)
                setChannel(
                    &r, k,
                    operate(cop, channel(c0, k), channel(c1, k), channel(c2, k), c1.a, channel(cur, k), al));
            // A disabled alpha operation keeps the current alpha while the colour operation still
            // takes effect.
            if (aop == TOP_DISABLE) {
                r.a = cur.a;
            } else {
                const float a0 = arg(ss[TSS_ALPHAARG0]).a, a1 = arg(ss[TSS_ALPHAARG1]).a,
                            a2 = arg(ss[TSS_ALPHAARG2]).a;
                // Argument 1 is also passed as a1Alpha, as an alpha operation has no separate
                // colour to draw on.
                r.a = operate(aop, a0, a1, a2, a1, cur.a, al);
            }
        }
        // Clamped after each stage, so the next one never sees a sum above 1 or a negative
        // difference.
        r = clamped(r);
        // A result sent to temp leaves cur as it was, so the next stage can read both.
        if ((ss[TSS_RESULTARG] & TA_SELECTMASK) == TA_TEMP)
            temp = r;
        else
            cur = r;
    }
    // Added after the last stage and before fog, so fog also covers the highlight. Alpha is left
    // alone.
    if (rs[RS_SPECULARENABLE]) {
        cur.r = std::min(1.0f, cur.r + in.specular.r);
        cur.g = std::min(1.0f, cur.g + in.specular.g);
        cur.b = std::min(1.0f, cur.b + in.specular.b);
    }
    if (rs[RS_FOGENABLE]) {
        // Table fog takes precedence and is worked out here from the pixel's eye depth; otherwise
        // the interpolated vertex factor is used.
        const uint32_t table = rs[RS_FOGTABLEMODE];
        const float f = table != FOG_NONE
                            ? FogFactor(table, bitsFloat(rs[RS_FOGSTART]), bitsFloat(rs[RS_FOGEND]),
                                        bitsFloat(rs[RS_FOGDENSITY]), in.eyeZ)
                            : clamp01(in.fog);
        const Color fc = FromArgb(rs[RS_FOGCOLOR]);
        // f is the share of the pixel's own colour: 1 means no fog, 0 only the fog colour. Alpha
        // is not fogged.
        cur.r = f * cur.r + (1 - f) * fc.r;
        cur.g = f * cur.g + (1 - f) * fc.g;
        cur.b = f * cur.b + (1 - f) * fc.b;
    }
    bool passes = true;
    if (rs[RS_ALPHATESTENABLE]) {
        // The test compares 8-bit integers, so alpha is rounded first: 0.5 becomes 128 and passes
        // GREATEREQUAL against a reference of 128.
        const int32_t a = static_cast<int32_t>(cur.a * 255.0f + 0.5f);
        passes = compare(rs[RS_ALPHAFUNC], a, static_cast<int32_t>(rs[RS_ALPHAREF] & 0xFF));
    }
    // The colour is returned even when the test fails, so the caller has to look at passes.
    return {cur, passes};
}

float FogFactor(uint32_t formula, float start, float end, float density, float d) {
    switch (formula) {
        case FOG_LINEAR:
            // With start 10 and end 20, a distance of 15 gives 0.5. Equal start and end would
            // divide by zero, so they count as full fog.
            return end == start ? 0.0f : clamp01((end - d) / (end - start));
        case FOG_EXP:
            return clamp01(std::exp(-density * d));
        case FOG_EXP2:
            return clamp01(std::exp(-(density * d) * (density * d)));
        default:
            // An unknown formula leaves the pixel without fog.
            return 1.0f;
    }
}

Color Blend(uint32_t srcBlend, uint32_t dstBlend, const Color& src, const Color& dst) {
    // The two BOTH factors set both sides and override whatever dstBlend was given.
    if (srcBlend == BLEND_BOTHSRCALPHA) srcBlend = BLEND_SRCALPHA, dstBlend = BLEND_INVSRCALPHA;
    if (srcBlend == BLEND_BOTHINVSRCALPHA) srcBlend = BLEND_INVSRCALPHA, dstBlend = BLEND_SRCALPHA;
    auto factor = [&](uint32_t b, int k) -> float {
        switch (b) {
            case BLEND_ZERO:
                return 0;
            case BLEND_SRCCOLOR:
                return channel(src, k);
            case BLEND_INVSRCCOLOR:
                return 1 - channel(src, k);
            case BLEND_SRCALPHA:
                return src.a;
            case BLEND_INVSRCALPHA:
                return 1 - src.a;
            case BLEND_DESTALPHA:
                return dst.a;
            case BLEND_INVDESTALPHA:
                return 1 - dst.a;
            case BLEND_DESTCOLOR:
                return channel(dst, k);
            case BLEND_INVDESTCOLOR:
                return 1 - channel(dst, k);
            case BLEND_SRCALPHASAT:
                // Alpha itself has factor 1; the colours use the smaller of source alpha and the
                // room left in destination alpha.
                return k == 3 ? 1.0f : std::min(src.a, 1 - dst.a);
            default:
                return 1;
        }
    };
    Color r{};
    for (int k = 0; k < 4; ++k)
        setChannel(&r, k, channel(src, k) * factor(srcBlend, k) + channel(dst, k) * factor(dstBlend, k));
    // Sums may pass 1, as when 0.75 is added to 0.75 with factors of one, and saturate only here.
    return clamped(r);
}

Vertex ReadVertex(uint32_t fvf, const void* bytes) {
    Vertex v;
    VertexLayout l;
    // A format that cannot be parsed yields the default vertex: at the origin, white, with no
    // weights or coordinates.
    if (vfmt_ParseFvf(fvf, &l) != OK) return v;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    v.pretransformed = l.pretransformed;
    for (uint32_t i = 0; i < l.count; ++i) {
        const VertexElement& e = l.elements[i];
        const uint8_t* at = p + e.offset;
        // Float types are numbered in order from one component, so type + 1 is the component
        // count; packed types give 0 and are read as raw bytes.
        const uint32_t n = e.type <= VSDT_FLOAT4 ? e.type + 1 : 0;
        float f[4] = {};
        if (n) std::memcpy(f, at, n * sizeof(float));
        uint32_t word = 0;
        // Reads four bytes of every element whatever its type, so the buffer must hold at least
        // that many at each offset. memcpy avoids alignment and aliasing trouble.
        std::memcpy(&word, at, sizeof word);
        switch (e.input) {
            case VIN_POSITION:
                // A three-float position leaves the fourth component at its default of 1.
                std::memcpy(v.position, f, n * sizeof(float));
                break;
            case VIN_BLENDWEIGHT:
                std::memcpy(v.weights, f, n * sizeof(float));
                v.weightCount = n;
                break;
            case VIN_BLENDINDICES:
                std::memcpy(v.indices, at, sizeof v.indices);
                v.hasIndices = true;
                break;
            case VIN_NORMAL:
                std::memcpy(v.normal, f, sizeof v.normal);
                v.hasNormal = true;
                break;
            case VIN_DIFFUSE:
                v.diffuse = FromArgb(word);
                v.hasDiffuse = true;
                break;
            case VIN_SPECULAR:
                v.specular = FromArgb(word);
                v.hasSpecular = true;
                break;
            default:
                if (e.input >= VIN_TEXCOORD0 && e.input < VIN_TEXCOORD0 + 8) {
                    float* t = v.tex[e.input - VIN_TEXCOORD0];
                    // Components the format lacks read as 0, 0, 0, 1: a pair (0.25, 0.5) becomes
                    // (0.25, 0.5, 0, 1).
                    t[0] = t[1] = t[2] = 0, t[3] = 1;
                    std::memcpy(t, f, n * sizeof(float));
                    v.texSize[e.input - VIN_TEXCOORD0] = n;
                }
                break;
        }
    }
    return v;
}

VertexOut ProcessVertex(const DeviceState& s, const Vertex& v) {
    const uint32_t* rs = s.renderState;
    VertexOut o{};
    const Color white{1, 1, 1, 1}, black{0, 0, 0, 0};
    Color diffuse = v.hasDiffuse ? v.diffuse : white;
    Color specular = v.hasSpecular ? v.specular : black;
    float eye[4] = {};
    float n[3] = {};
    if (v.pretransformed) {
        o.x = v.position[0], o.y = v.position[1], o.z = v.position[2];
        // A pretransformed position carries 1 / w in its fourth component, so 0.25 means w = 4;
        // zero is taken as w = 1.
        o.w = v.position[3] != 0 ? 1 / v.position[3] : 1;
        o.eyeZ = o.w;
        o.diffuse = diffuse, o.specular = specular;
    } else {
        // Blend modes above 3 are handled as no blending, which leaves one matrix at full weight.
        const uint32_t blend = rs[RS_VERTEXBLEND] <= 3 ? rs[RS_VERTEXBLEND] : 0;
        // No more weights are used than the vertex stores.
        const uint32_t k = std::min(blend, v.weightCount);
        // Indexed: byte i names the world matrix of weight i, 15 at most.
        const bool indexed = rs[RS_INDEXEDVERTEXBLENDENABLE] && v.hasIndices && blend >= 1;
        // The final matrix gets what the stored weights leave over: 0.5 and 0.25 leave 0.25 for
        // the third. Hence k weights use k + 1 matrices, and k = 0 gives a single one with weight
        // 1.
        float last = 1;
        const float p[4] = {v.position[0], v.position[1], v.position[2], 1};
        for (uint32_t i = 0; i <= k; ++i) {
            const float w = i < k ? v.weights[i] : last;
            if (i < k) last -= v.weights[i];
            const uint32_t matrix = indexed ? std::min<uint32_t>(v.indices[i], 15) : i;
            const Matrix wv = product(s.transform[TS_WORLDMATRIX(matrix)], s.transform[TS_VIEW]);
            const V4 e = times(p, wv);
            for (int c = 0; c < 4; ++c) eye[c] += w * e.v[c];
            if (v.hasNormal) {
                float tn[3];
                // Each normal goes through its own world-view matrix and is blended with the same
                // weight as the position, so the sum can be shorter than unit length.
                transformNormal(v.normal, wv, tn);
                for (int c = 0; c < 3; ++c) n[c] += w * tn[c];
            }
        }
        // Must follow the blending loop, because only the finished sum has a length worth
        // correcting.
        if (rs[RS_NORMALIZENORMALS]) normalize3(n);
        const V4 clip = times(eye, s.transform[TS_PROJECTION]);
        const Viewport& vp = s.viewport;
        o.w = clip.v[3];
        o.x = vp.X + (1 + clip.v[0] / o.w) * vp.Width / 2;
        // y is flipped because screen rows grow downwards: y / w = 1 lands on the top edge of the
        // viewport and -1 on the bottom.
        o.y = vp.Y + (1 - clip.v[1] / o.w) * vp.Height / 2;
        o.z = vp.MinZ + clip.v[2] / o.w * (vp.MaxZ - vp.MinZ);
        o.eyeZ = eye[2];
        if (rs[RS_LIGHTING]) {
            const Material& m = s.material;
            const Color md = materialSource(s, rs[RS_DIFFUSEMATERIALSOURCE], fromValue(m.Diffuse), v);
            const Color ma = materialSource(s, rs[RS_AMBIENTMATERIALSOURCE], fromValue(m.Ambient), v);
            const Color ms = materialSource(s, rs[RS_SPECULARMATERIALSOURCE], fromValue(m.Specular), v);
            const Color me = materialSource(s, rs[RS_EMISSIVEMATERIALSOURCE], fromValue(m.Emissive), v);
            const Color ambient = FromArgb(rs[RS_AMBIENT]);
            float amb[3] = {ambient.r, ambient.g, ambient.b}, dif[3] = {}, spc[3] = {};
            // Without a local viewer each vertex uses this fixed direction, against the +z line of
            // sight in eye space.
            float toEye[3] = {0, 0, -1};
            if (rs[RS_LOCALVIEWER] && dot3(eye, eye) > 0) {
                toEye[0] = -eye[0], toEye[1] = -eye[1], toEye[2] = -eye[2];
                normalize3(toEye);
            }
            const Matrix& view = s.transform[TS_VIEW];
            uint32_t used = 0;
            // Lights are taken in the order they are listed, and at most eight contribute. An
            // index with no stored light is skipped without using up one of the eight.
            for (uint32_t index : s.enabledLights) {
                if (used == 8) break;
                const LightEntry* e = state_FindLight(s, index);
                if (!e) continue;
                ++used;
                const Light& l = e->light;
                float L[3], att = 1;
                if (l.Type == LIGHT_DIRECTIONAL) {
                    // A fourth component of 0 keeps the view's translation out of a direction; the
                    // position below uses 1 to include it.
                    const float d[4] = {l.Direction.x, l.Direction.y, l.Direction.z, 0};
                    const V4 de = times(d, view);
                    // Negated because L points from the vertex towards the light, while Direction
                    // points the way the light travels.
                    L[0] = -de.v[0], L[1] = -de.v[1], L[2] = -de.v[2];
                    normalize3(L);
                } else {
                    const float q[4] = {l.Position.x, l.Position.y, l.Position.z, 1};
                    const V4 pe = times(q, view);
                    for (int c = 0; c < 3; ++c) L[c] = pe.v[c] - eye[c];
                    // The distance has to be taken before L is normalized, since both range and
                    // attenuation depend on it.
                    const float dist = std::sqrt(dot3(L, L));
                    normalize3(L);
                    const float den = l.Attenuation0 + l.Attenuation1 * dist + l.Attenuation2 * dist * dist;
                    // Beyond the range the light adds nothing. With only Attenuation1 = 0.5, a
                    // distance of 4 gives 1 / 2; a denominator that is not positive gives full
                    // strength.
                    att = dist > l.Range ? 0 : den > 0 ? 1 / den : 1;
                }
                const float nl = std::max(0.0f, dot3(n, L));
                // The light's ambient part is attenuated but does not depend on the surface angle.
                amb[0] += l.Ambient.r * att, amb[1] += l.Ambient.g * att, amb[2] += l.Ambient.b * att;
                dif[0] += l.Diffuse.r * nl * att, dif[1] += l.Diffuse.g * nl * att,
                    dif[2] += l.Diffuse.b * nl * att;
                // A surface turned away from the light gets no highlight, even where the half
                // vector would still give one.
                if (rs[RS_SPECULARENABLE] && nl > 0) {
                    float h[3] = {L[0] + toEye[0], L[1] + toEye[1], L[2] + toEye[2]};
                    normalize3(h);
                    const float nh = std::max(0.0f, dot3(n, h));
                    // A power of zero gives an even highlight of 1 without calling pow.
                    const float pw = m.Power > 0 ? std::pow(nh, m.Power) : 1;
                    spc[0] += l.Specular.r * pw * att, spc[1] += l.Specular.g * pw * att,
                        spc[2] += l.Specular.b * pw * att;
                }
            }
            // Lit alpha comes from the diffuse source alone; lights do not change it.
            o.diffuse = clamped({me.r + ma.r * amb[0] + md.r * dif[0], me.g + ma.g * amb[1] + md.g * dif[1],
                                 me.b + ma.b * amb[2] + md.b * dif[2], md.a});
            o.specular = clamped({ms.r * spc[0], ms.g * spc[1], ms.b * spc[2], specular.a});
        } else {
            o.diffuse = diffuse, o.specular = specular;
        }
    }
    o.fog = 1;
    // With table fog the factor stays at 1, because ShadePixel then works from eye depth and
    // ignores it.
    if (rs[RS_FOGENABLE] && rs[RS_FOGTABLEMODE] == FOG_NONE) {
        const uint32_t mode = rs[RS_FOGVERTEXMODE];
        if (!v.pretransformed && mode != FOG_NONE) {
            // Range fog measures the true distance to the eye, so it does not change as the view
            // turns; otherwise depth alone counts.
            const float d = rs[RS_RANGEFOGENABLE] ? std::sqrt(dot3(eye, eye)) : eye[2];
            o.fog = FogFactor(mode, bitsFloat(rs[RS_FOGSTART]), bitsFloat(rs[RS_FOGEND]),
                              bitsFloat(rs[RS_FOGDENSITY]), d);
        } else if (v.hasSpecular) {
            // Without a vertex formula, or for pretransformed vertices, specular alpha is the fog
            // factor.
            o.fog = v.specular.a;
        }
    }
    for (uint32_t st = 0; st < 4; ++st) {
        const uint32_t* ss = s.stageState[st];
        // The low three bits choose the coordinate set and bits 16 and 17 the generator:
        // 0x00020001 means set 1 and generator 2, the eye position.
        const uint32_t tci = ss[TSS_TEXCOORDINDEX], set = tci & 7, gen = tci >> 16 & 3;
        float src[4] = {0, 0, 0, 1};
        const uint32_t count = std::min<uint32_t>(ss[TSS_TEXTURETRANSFORMFLAGS] & 0xFF, 4);
        // Pretransformed vertices skip the texture matrix whatever the flags say.
        const bool transform = count && !v.pretransformed;
        if (v.pretransformed && gen) {
            src[3] = 0;
        } else if (gen == 1) {
            src[0] = n[0], src[1] = n[1], src[2] = n[2];
        } else if (gen == 2) {
            src[0] = eye[0], src[1] = eye[1], src[2] = eye[2];
        } else if (gen == 3) {
            float e[3] = {0, 0, -1};
            if (rs[RS_LOCALVIEWER] && dot3(eye, eye) > 0) {
                e[0] = -eye[0], e[1] = -eye[1], e[2] = -eye[2];
                normalize3(e);
            }
            const float en = dot3(e, n);
            // Reflects the direction to the eye about the normal: when both are (0, 0, -1), the
            // result is (0, 0, -1) again.
            for (int c = 0; c < 3; ++c) src[c] = 2 * en * n[c] - e[c];
        } else {
            const uint32_t size = v.texSize[set];
            std::memcpy(src, v.tex[set], sizeof src);
            // A transformed coordinate of fewer than four components is
            // padded with a 1 after its last one.
            if (transform && size > 0 && size < 4) {
                // A pair (u, v) becomes (u, v, 1, 0), so the matrix's third row acts as the
                // translation. This replaces the 0, 0, 0, 1 padding from ReadVertex.
                for (uint32_t c = size; c < 4; ++c) src[c] = 0;
                src[size] = 1;
            }
            // A set the vertex lacks is stored as four zeros, so its last component has to be set
            // to 1 here.
            if (size == 0) src[0] = src[1] = src[2] = 0, src[3] = 1;
        }
        if (transform) {
            const V4 t = times(src, s.transform[TS_TEXTURE0 + st]);
            std::memcpy(o.tex[st], t.v, sizeof t.v);
        } else {
            std::memcpy(o.tex[st], src, sizeof src);
        }
    }
    return o;
}

void StageCoord(const DeviceState& s, uint32_t stage, const float t[4], float out[3]) {
    const uint32_t ttf = s.stageState[stage][TSS_TEXTURETRANSFORMFLAGS];
    const uint32_t count = std::min<uint32_t>(ttf & 0xFF, 4);
    // The divisor is the last component the count covers: with a count of 3, (2, 4, 2) becomes (1,
    // 2, 1). Without the projected flag or a count it is 1.
    const float q = (ttf & TTFF_PROJECTED) && count ? t[count - 1] : 1.0f;
    for (int c = 0; c < 3; ++c) out[c] = t[c] / q;
}

Color SamplePoint(const uint32_t* argb, uint32_t width, uint32_t height, float u, float v) {
    auto wrap = [](float c, uint32_t size) {
        const int64_t i = static_cast<int64_t>(std::floor(c * static_cast<float>(size)));
        const int64_t m = i % static_cast<int64_t>(size);
        // The remainder of a negative index is negative in C++, so size is added: u = -0.25 over 4
        // texels gives -1, then texel 3.
        return static_cast<uint32_t>(m < 0 ? m + size : m);
    };
    return FromArgb(argb[static_cast<size_t>(wrap(v, height)) * width + wrap(u, width)]);
}

Color SampleLinearClamped(const uint32_t* argb, uint32_t width, uint32_t height, float u, float v) {
    // Subtracting half a texel puts whole numbers on texel centres: u = 0.5 over 2 texels gives x
    // = 0.5, an equal mix of both.
    const float x = u * static_cast<float>(width) - 0.5f, y = v * static_cast<float>(height) - 0.5f;
    const float fx = std::floor(x), fy = std::floor(y), ax = x - fx, ay = y - fy;
    auto at = [&](float cx, float cy) {
        // Neighbours outside the image take the edge texel: at u = 0 the left index is -1 and both
        // sides read texel 0. Sizes must be at least 1.
        const int64_t ix = std::clamp<int64_t>(static_cast<int64_t>(cx), 0, width - 1);
        const int64_t iy = std::clamp<int64_t>(static_cast<int64_t>(cy), 0, height - 1);
        return FromArgb(argb[static_cast<size_t>(iy) * width + static_cast<size_t>(ix)]);
    };
    const Color c00 = at(fx, fy), c10 = at(fx + 1, fy), c01 = at(fx, fy + 1), c11 = at(fx + 1, fy + 1);
    Color r{};
    for (int k = 0; k < 4; ++k) {
        const float top = channel(c00, k) * (1 - ax) + channel(c10, k) * ax;
        const float bottom = channel(c01, k) * (1 - ax) + channel(c11, k) * ax;
        setChannel(&r, k, top * (1 - ay) + bottom * ay);
    }
    return r;
}

void CubeFace(const float d[3], uint32_t* face, float* u, float* v) {
    const float ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
    float ma, sc, tc;
    // Ties go to x before y and y before z. The direction need not have unit length, as dividing
    // by the largest component removes the scale, but it must not be zero.
    if (ax >= ay && ax >= az) {
        *face = d[0] > 0 ? 0 : 1;
        // For (2, 0, 1) this picks face 0 with sc = -1 and ma = 2, so u = (-0.5 + 1) / 2 = 0.25
        // and v = 0.5.
        ma = ax, sc = d[0] > 0 ? -d[2] : d[2], tc = -d[1];
    } else if (ay >= az) {
        *face = d[1] > 0 ? 2 : 3;
        ma = ay, sc = d[0], tc = d[1] > 0 ? d[2] : -d[2];
    } else {
        *face = d[2] > 0 ? 4 : 5;
        ma = az, sc = d[2] > 0 ? d[0] : -d[0], tc = -d[1];
    }
    *u = (sc / ma + 1) / 2;
    *v = (tc / ma + 1) / 2;
}

}  // namespace ffref
