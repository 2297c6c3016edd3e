/*
 * Writes the GLSL text of a vertex and a fragment shader that carry out the fixed-function work an
 * FfKey describes: transform, blending of matrices, lighting, texture stages, fog and alpha test.
 * Each generator walks the key in order, declares just the inputs and uniforms its later lines
 * will name, then appends the body of main. The same predicates over the key must therefore decide
 * both a declaration and its use, or the shader will not compile. The two texts join through the
 * varyings, which varyings() writes from one string for both sides. Nothing is kept between calls,
 * so equal keys give equal text.
 */
#include "platform/gfx8/gl/ff_glsl.h"

#include "platform/gfx8/shader/glsl_text.h"

#include <cstdio>

namespace gfx8::gl {

namespace {

// The first line has no %s because varyings() writes its qualifier ahead of the format; the other
// four take one each. With "out" the text starts "out vec4 vD0;".
const char* kVaryings =
    "vec4 vD0;\n"
    "%s vec4 vD1;\n"
    "%s vec4 vT[8];\n"
    "%s float vFog;\n"
    "%s float vEyeZ;\n";

void varyings(std::string* out, const char* qualifier) {
    out->append(qualifier);
    out->append(" ");
    shader::glsl_Add(out, kVaryings, qualifier, qualifier, qualifier, qualifier);
}

// Bits 0 to 3 of transform hold the coordinate count and bit 4 the projection, so the mask asks
// whether a matrix applies at all. This must agree with the test that writes uTexMatrix in
// ff_VertexSource.
bool anyTransform(const FfKey& k) {
    for (uint32_t i = 0; i < k.stageCount; ++i)
        if (k.stages[i].texture && (k.stages[i].transform & 0x0F) && !k.pretransformed) return true;
    return false;
}

bool usesGenerator(const FfKey& k, uint8_t gen) {
    for (uint32_t i = 0; i < k.stageCount; ++i)
        if (k.stages[i].texture && k.stages[i].coordGen == gen) return true;
    return false;
}

// A set with size 0 is absent from the vertex layout. It gets no attribute, and ff_VertexSource
// writes a constant in its place.
bool usesSet(const FfKey& k, uint32_t set) {
    for (uint32_t i = 0; i < k.stageCount; ++i) {
        const FfStageKey& st = k.stages[i];
        if (st.texture && st.coordGen == FFGEN_PASSTHRU && st.coordSet == set && st.coordSize) return true;
    }
    return false;
}

// Text for one material colour. materialIndex must be 0 to 3, in the order diffuse, ambient,
// specular, emissive; the fifth element of uMaterial holds the power and is read by lightTerm
// directly.
const char* sourceExpr(uint8_t source, uint32_t materialIndex) {
    static const char* kMaterial[4] = {"uMaterial[0]", "uMaterial[1]", "uMaterial[2]", "uMaterial[3]"};
    if (source == FFSRC_COLOR1) return "aDiffuse";
    if (source == FFSRC_COLOR2) return "aSpecular";
    return kMaterial[materialIndex];
}

// One light's share of the sums amb, dif and spc.
void lightTerm(std::string* out, const FfKey& k, uint32_t i, bool point) {
    // The braces give each light its own scope, so that l, att and nl can be declared again for
    // the next one.
    shader::glsl_Add(out, "    {\n");
    // With attenuation (1, 0, 0.25) and a light 2 units away, den is 1 + 0 + 0.25 * 4 = 2 and att
    // is 0.5. Beyond the range in at.w the light adds nothing, and a den of 0 or less counts as
    // full strength instead of dividing by it.
    if (point) {
        shader::glsl_Add(out,
                         "        vec3 lv = uLightPosition[%u].xyz - eye.xyz;\n"
                         "        float d = length(lv);\n"
                         "        vec3 l = d > 0.0 ? lv / d : vec3(0.0);\n"
                         "        vec4 at = uLightAttenuation[%u];\n"
                         "        float den = at.x + at.y * d + at.z * d * d;\n"
                         "        float att = d <= at.w ? (den > 0.0 ? 1.0 / den : 1.0) : 0.0;\n",
                         i, i);
    } else {
        // A directional light keeps the direction towards itself in uLightPosition. It is used as
        // uploaded, without normalising, and does not fade.
        shader::glsl_Add(out,
                         "        vec3 l = uLightPosition[%u].xyz;\n"
                         "        float att = 1.0;\n",
                         i);
    }
    // The ambient share fades with distance but ignores the angle; only the diffuse share is
    // scaled by nl.
    shader::glsl_Add(out,
                     "        float nl = max(dot(n, l), 0.0);\n"
                     "        amb += uLightAmbient[%u].rgb * att;\n"
                     "        dif += uLightDiffuse[%u].rgb * (nl * att);\n",
                     i, i);
    // toEye exists only if needEyeVector held in ff_VertexSource, and that test includes this same
    // flag. The power is checked because pow(0, 0) is undefined in GLSL; a power of 0 gives 1.
    // Lights behind the surface add no highlight.
    if (k.vertexFlags & FFV_SPECULAR)
        shader::glsl_Add(out,
                         "        if (nl > 0.0) {\n"
                         "            float nh = max(dot(n, normalize(l + toEye)), 0.0);\n"
                         "            float p = uMaterial[4].x > 0.0 ? pow(nh, uMaterial[4].x) : 1.0;\n"
                         "            spc += uLightSpecular[%u].rgb * (p * att);\n"
                         "        }\n",
                         i);
    shader::glsl_Add(out, "    }\n");
}

}  // namespace

// Replaces the content of out with the vertex shader for k. Pre-transformed vertices skip matrices
// and lighting and only have their screen position converted; the others go through eye space,
// where lighting, fog and generated coordinates take their inputs.
void ff_VertexSource(const FfKey& k, std::string* out) {
    out->clear();
    out->reserve(6000);
    const bool pre = k.pretransformed;
    const bool hasNormal = k.inputs & FFIN_NORMAL;
    const bool hasDiffuse = k.inputs & FFIN_DIFFUSE;
    const bool hasSpecular = k.inputs & FFIN_SPECULAR;
    // Only lighting and two of the generators read the normal. A key that needs one while its
    // vertices have none still compiles, with n as the zero vector.
    const bool needNormal =
        !pre && (k.lighting || usesGenerator(k, FFGEN_NORMAL) || usesGenerator(k, FFGEN_REFLECTION));
    const bool needEyeVector =
        !pre && ((k.lighting && (k.vertexFlags & FFV_SPECULAR)) || usesGenerator(k, FFGEN_REFLECTION));
    const bool indexed = k.vertexFlags & FFV_INDEXED;
    const uint32_t matrices = ff_MatrixCount(k);
    const uint32_t lights = k.directional + k.point;

    out->append("#version 330 core\n");
    out->append("layout(location = 0) in vec4 aPosition;\n");
    if (k.weights) out->append("layout(location = 1) in vec4 aWeights;\n");
    if (indexed) out->append("layout(location = 2) in vec4 aIndices;\n");
    // Declared only when it is both present and read, in step with the lines below that name
    // aNormal.
    if (hasNormal && needNormal) out->append("layout(location = 3) in vec3 aNormal;\n");
    if (hasDiffuse) out->append("layout(location = 5) in vec4 aDiffuse;\n");
    if (hasSpecular) out->append("layout(location = 6) in vec4 aSpecular;\n");
    // Set 2, for example, sits at location 9.
    for (uint32_t set = 0; set < kFfTexSets; ++set)
        if (usesSet(k, set)) shader::glsl_Add(out, "layout(location = %u) in vec4 aTex%u;\n", 7 + set, set);
    out->append("uniform vec4 uViewport;\n");
    if (!pre) {
        shader::glsl_Add(out, "uniform mat4 uWorldView[%u];\nuniform mat4 uProjection;\n", matrices);
        if (needNormal) shader::glsl_Add(out, "uniform mat3 uNormalMatrix[%u];\n", matrices);
    }
    if (k.lighting) {
        out->append("uniform vec4 uMaterial[5];\nuniform vec4 uAmbient;\n");
        if (lights)
            shader::glsl_Add(out,
                             "uniform vec4 uLightDiffuse[%u];\nuniform vec4 uLightSpecular[%u];\n"
                             "uniform vec4 uLightAmbient[%u];\nuniform vec4 uLightPosition[%u];\n"
                             "uniform vec4 uLightAttenuation[%u];\n",
                             lights, lights, lights, lights, lights);
    }
    if (anyTransform(k)) out->append("uniform mat4 uTexMatrix[4];\n");
    if (k.fog == FFFOG_VERTEX) out->append("uniform vec4 uFog;\n");
    varyings(out, "out");
    out->append("void main() {\n");
    out->append("    vec4 diffuse = ");
    out->append(hasDiffuse ? "aDiffuse;\n" : "vec4(1.0);\n");
    out->append("    vec4 specular = ");
    out->append(hasSpecular ? "aSpecular;\n" : "vec4(0.0);\n");
    if (pre) {
        // Undoes the viewport so that GL can apply it again. At 640 by 480 with origin 0, the
        // point (319.5, 239.5) becomes (320 * 2 / 640 - 1, 240 * 2 / 480 - 1) = (0, 0); the 0.5
        // moves pixel centres from whole numbers to GL's halves. Depth goes from 0..1 to -1..1.
        // aPosition.w is a reciprocal, so 0.5 gives w = 2; multiplying by w cancels GL's divide
        // but keeps perspective-correct interpolation. A reciprocal of 0 counts as w = 1.
        out->append(
            "    float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;\n"
            "    vec2 ndc = (aPosition.xy + 0.5 - uViewport.xy) * 2.0 / uViewport.zw - 1.0;\n"
            "    gl_Position = vec4(ndc, 2.0 * aPosition.z - 1.0, 1.0) * w;\n"
            "    vEyeZ = w;\n"
            "    vec4 eye = vec4(0.0);\n"
            "    vec3 n = vec3(0.0);\n"
            "    vD0 = diffuse;\n"
            "    vD1 = specular;\n");
    } else {
        // The fourth component is set to 1 whatever the attribute holds, so the translation of
        // each matrix applies in full.
        out->append("    vec4 p = vec4(aPosition.xyz, 1.0);\n");
        if (k.weights || indexed) {
            // Matrix i of the blend: the i-th one, or the one index byte i picks
            // (bytes above the last matrix read the last).
            static const char* kComp = "xyzw";
            static const char* kPicked[4] = {"bi.x", "bi.y", "bi.z", "bi.w"};
            static const char* kFixed[4] = {"0", "1", "2", "3"};
            const char* const* m = indexed ? kPicked : kFixed;
            if (indexed)
                shader::glsl_Add(out, "    ivec4 bi = ivec4(min(aIndices, vec4(%u.0)));\n", kFfMatrices - 1);
            // The last matrix gets what the stored weights leave over. With two weights the text
            // is wl = 1.0 - aWeights.x - aWeights.y, and eye sums three products, the third scaled
            // by wl. With none, which happens for indices alone, wl is 1 and one matrix remains.
            out->append("    float wl = 1.0");
            for (uint32_t i = 0; i < k.weights; ++i) shader::glsl_Add(out, " - aWeights.%c", kComp[i]);
            out->append(";\n    vec4 eye = ");
            for (uint32_t i = 0; i <= k.weights; ++i) {
                if (i < k.weights)
                    shader::glsl_Add(out, "(uWorldView[%s] * p) * aWeights.%c + ", m[i], kComp[i]);
                else
                    shader::glsl_Add(out, "(uWorldView[%s] * p) * wl;\n", m[i]);
            }
            if (needNormal) {
                out->append("    vec3 n = ");
                if (!hasNormal) {
                    out->append("vec3(0.0);\n");
                } else {
                    // The normal is blended with the same matrices and weights as the position, or
                    // the two would drift apart on a bent surface. The sum is in general not of
                    // unit length.
                    for (uint32_t i = 0; i <= k.weights; ++i) {
                        if (i < k.weights)
                            shader::glsl_Add(out, "(uNormalMatrix[%s] * aNormal) * aWeights.%c + ", m[i],
                                             kComp[i]);
                        else
                            shader::glsl_Add(out, "(uNormalMatrix[%s] * aNormal) * wl;\n", m[i]);
                    }
                }
            }
        } else {
            out->append("    vec4 eye = uWorldView[0] * p;\n");
            if (needNormal)
                out->append(hasNormal ? "    vec3 n = uNormalMatrix[0] * aNormal;\n"
                                      : "    vec3 n = vec3(0.0);\n");
        }
        if (!needNormal) out->append("    vec3 n = vec3(0.0);\n");
        // The test is there because normalize of a zero vector is undefined.
        if (needNormal && (k.vertexFlags & FFV_NORMALIZE))
            out->append("    if (dot(n, n) > 0.0) n = normalize(n);\n");
        // y is negated so that the top of the picture lands on row 0, as it does for
        // pre-transformed vertices, where y is not turned over. Adding clip.w / width becomes 1 /
        // width after the divide, half a pixel of a range 2 wide, which matches the 0.5 added in
        // the other branch. Depth 0..w is stretched to GL's -w..w.
        out->append(
            "    vec4 clip = uProjection * eye;\n"
            "    gl_Position = vec4(clip.x + clip.w / uViewport.z, -clip.y + clip.w / uViewport.w,\n"
            "                       2.0 * clip.z - clip.w, clip.w);\n"
            "    vEyeZ = eye.z;\n");
        // Without a local viewer the direction to the eye is one constant, towards negative z,
        // because visible points have positive z in eye space. The guarded form avoids normalising
        // a vertex that sits exactly at the eye.
        if (needEyeVector) {
            if (k.vertexFlags & FFV_LOCALVIEWER)
                out->append(
                    "    vec3 toEye = dot(eye.xyz, eye.xyz) > 0.0 ? normalize(-eye.xyz) : vec3(0.0, 0.0, "
                    "-1.0);\n");
            else
                out->append("    vec3 toEye = vec3(0.0, 0.0, -1.0);\n");
        }
        if (k.lighting) {
            shader::glsl_Add(out,
                             "    vec4 md = %s, ma = %s, ms = %s, me = %s;\n"
                             "    vec3 amb = uAmbient.rgb, dif = vec3(0.0), spc = vec3(0.0);\n",
                             sourceExpr(k.diffuseSource, 0), sourceExpr(k.ambientSource, 1),
                             sourceExpr(k.specularSource, 2), sourceExpr(k.emissiveSource, 3));
            // Directional lights come first in the uniform arrays and point lights follow, the
            // order ff_ProgramLights produces. With 2 directional and 1 point light, index 2 is
            // the first to take the point branch.
            for (uint32_t i = 0; i < lights; ++i) lightTerm(out, k, i, i >= k.directional);
            // Lit alpha comes from the diffuse source alone, whatever the lights do. The alpha of
            // vD1 stays that of the vertex, not of the specular material.
            out->append(
                "    vD0 = clamp(vec4(me.rgb + ma.rgb * amb + md.rgb * dif, md.a), 0.0, 1.0);\n"
                "    vD1 = vec4(clamp(ms.rgb * spc, 0.0, 1.0), specular.a);\n");
        } else {
            out->append("    vD0 = diffuse;\n    vD1 = specular;\n");
        }
    }
    switch (k.fog) {
        // glsl_FogFormula is given only the mode, so F and d are declared ahead of its text here,
        // as they are in ff_FragmentSource. Range fog measures distance instead of depth: an eye
        // position of (3, 0, 4) gives 5 rather than 4.
        case FFFOG_VERTEX:
            shader::glsl_Add(out, "    vec4 F = uFog;\n    float d = %s;\n    vFog = clamp(%s, 0.0, 1.0);\n",
                             (k.vertexFlags & FFV_RANGEFOG) ? "length(eye.xyz)" : "eye.z",
                             shader::glsl_FogFormula(k.fogFormula));
            break;
        case FFFOG_SPECULARALPHA:
            out->append("    vFog = specular.a;\n");
            break;
        // Covers table fog too, whose factor is worked out per fragment from vEyeZ.
        default:
            out->append("    vFog = 1.0;\n");
            break;
    }
    for (uint32_t i = 0; i < k.stageCount; ++i) {
        const FfStageKey& st = k.stages[i];
        if (!st.texture) continue;
        const bool transform = (st.transform & 0x0F) && !pre;
        // Generators need an eye-space position or normal, which pre-transformed vertices lack, so
        // their coordinates are zero.
        if (pre && st.coordGen != FFGEN_PASSTHRU) {
            shader::glsl_Add(out, "    vT[%u] = vec4(0.0);\n", i);
            continue;
        }
        std::string src;
        switch (st.coordGen) {
            case FFGEN_NORMAL:
                src = "vec4(n, 1.0)";
                break;
            case FFGEN_POSITION:
                src = "vec4(eye.xyz, 1.0)";
                break;
            case FFGEN_REFLECTION:
                src = "vec4(2.0 * dot(toEye, n) * n - toEye, 1.0)";
                break;
            default: {
                char a[16];
                std::snprintf(a, sizeof a, "aTex%u", st.coordSet);
                // GL fills the missing components of an attribute with (0, 0, 0, 1), while the
                // texture matrix expects the 1 directly after the last given coordinate. A
                // two-component set is therefore rebuilt as (u, v, 1, 0), so that the third row of
                // the matrix acts as the translation. Without a matrix, or with all four
                // components given, the attribute is used as it is.
                if (st.coordSize == 0)
                    src = "vec4(0.0, 0.0, 0.0, 1.0)";
                else if (!transform || st.coordSize == 4)
                    src = a;  // missing components read (0, 0, 0, 1)
                else if (st.coordSize == 1)
                    src = std::string("vec4(") + a + ".x, 1.0, 0.0, 0.0)";
                else if (st.coordSize == 2)
                    src = std::string("vec4(") + a + ".xy, 1.0, 0.0)";
                else
                    src = std::string("vec4(") + a + ".xyz, 1.0)";
                break;
            }
        }
        if (transform)
            shader::glsl_Add(out, "    vT[%u] = uTexMatrix[%u] * %s;\n", i, i, src.c_str());
        else
            shader::glsl_Add(out, "    vT[%u] = %s;\n", i, src.c_str());
    }
    out->append("}\n");
}

namespace {

// The value of an argument: a colour (vec4) or an alpha (float) expression.
std::string argColor(uint8_t arg) {
    // The index stays within the six names because normalArg turns selectors above TA_TEMP into
    // TA_CURRENT. Replication comes before the complement, so a texture argument with both flags
    // reads (vec4(1.0) - (t).aaaa).
    static const char* kBase[] = {"vD0", "cur", "t", "uTFactor", "vD1", "tmp"};
    std::string e = kBase[arg & TA_SELECTMASK];
    if (arg & TA_ALPHAREPLICATE) e = "(" + e + ").aaaa";
    if (arg & TA_COMPLEMENT) e = "(vec4(1.0) - " + e + ")";
    return e;
}

// TA_ALPHAREPLICATE needs no handling, as the value is already an alpha.
std::string argAlpha(uint8_t arg) {
    static const char* kBase[] = {"vD0", "cur", "t", "uTFactor", "vD1", "tmp"};
    std::string e = std::string(kBase[arg & TA_SELECTMASK]) + ".a";
    if (arg & TA_COMPLEMENT) e = "(1.0 - " + e + ")";
    return e;
}

// op over colour arguments c0, c1, c2 (vec4) giving a vec3.
const char* colorFormula(uint8_t op) {
    // Besides the arguments, some formulas name t, cur, vD0 or uTFactor, so the text only compiles
    // inside the stage block of ff_FragmentSource. Results may leave 0..1, since the clamp follows
    // once per stage.
    switch (op) {
        case TOP_SELECTARG1:
            return "c1.rgb";
        case TOP_SELECTARG2:
            return "c2.rgb";
        case TOP_MODULATE:
            return "c1.rgb * c2.rgb";
        case TOP_MODULATE2X:
            return "c1.rgb * c2.rgb * 2.0";
        case TOP_MODULATE4X:
            return "c1.rgb * c2.rgb * 4.0";
        case TOP_ADD:
            return "c1.rgb + c2.rgb";
        // The 0.5 makes the second argument act as a signed offset: 0.75 and 0.25 give 0.5, a step
        // of -0.25.
        case TOP_ADDSIGNED:
            return "c1.rgb + c2.rgb - 0.5";
        case TOP_ADDSIGNED2X:
            return "(c1.rgb + c2.rgb - 0.5) * 2.0";
        case TOP_SUBTRACT:
            return "c1.rgb - c2.rgb";
        case TOP_ADDSMOOTH:
            return "c1.rgb + c2.rgb - c1.rgb * c2.rgb";
        case TOP_BLENDDIFFUSEALPHA:
            return "c1.rgb * vD0.a + c2.rgb * (1.0 - vD0.a)";
        case TOP_BLENDTEXTUREALPHA:
            return "c1.rgb * t.a + c2.rgb * (1.0 - t.a)";
        case TOP_BLENDFACTORALPHA:
            return "c1.rgb * uTFactor.a + c2.rgb * (1.0 - uTFactor.a)";
        // Here c1 counts as already multiplied by its alpha, so only c2 is scaled.
        case TOP_BLENDTEXTUREALPHAPM:
            return "c1.rgb + c2.rgb * (1.0 - t.a)";
        case TOP_BLENDCURRENTALPHA:
            return "c1.rgb * cur.a + c2.rgb * (1.0 - cur.a)";
        case TOP_MODULATEALPHA_ADDCOLOR:
            return "c1.rgb + c1.a * c2.rgb";
        case TOP_MODULATECOLOR_ADDALPHA:
            return "c1.rgb * c2.rgb + c1.a";
        case TOP_MODULATEINVALPHA_ADDCOLOR:
            return "(1.0 - c1.a) * c2.rgb + c1.rgb";
        case TOP_MODULATEINVCOLOR_ADDALPHA:
            return "(vec3(1.0) - c1.rgb) * c2.rgb + c1.a";
        // Each component is a direction packed into 0..1. Two arguments of (1, 0.5, 0.5) give 4 *
        // 0.5 * 0.5 = 1, the value for parallel vectors.
        case TOP_DOTPRODUCT3:
            return "vec3(clamp(4.0 * dot(c1.rgb - 0.5, c2.rgb - 0.5), 0.0, 1.0))";
        case TOP_MULTIPLYADD:
            return "c0.rgb + c1.rgb * c2.rgb";
        // For these two operations c0 takes part: as the addend here, and as the share of c1 in
        // the next, where 0.25 gives a quarter of c1 and three quarters of c2.
        case TOP_LERP:
            return "c0.rgb * c1.rgb + (vec3(1.0) - c0.rgb) * c2.rgb";
        // TOP_DISABLE and kFfOpPass both end here and hand the current colour on.
        default:
            return "cur.rgb";
    }
}

// op over alpha arguments a0, a1, a2 giving a float.
const char* alphaFormula(uint8_t op) {
    switch (op) {
        case TOP_SELECTARG1:
            return "a1";
        case TOP_SELECTARG2:
            return "a2";
        case TOP_MODULATE:
            return "a1 * a2";
        case TOP_MODULATE2X:
            return "a1 * a2 * 2.0";
        case TOP_MODULATE4X:
            return "a1 * a2 * 4.0";
        case TOP_ADD:
            return "a1 + a2";
        case TOP_ADDSIGNED:
            return "a1 + a2 - 0.5";
        case TOP_ADDSIGNED2X:
            return "(a1 + a2 - 0.5) * 2.0";
        case TOP_SUBTRACT:
            return "a1 - a2";
        case TOP_ADDSMOOTH:
            return "a1 + a2 - a1 * a2";
        case TOP_BLENDDIFFUSEALPHA:
            return "a1 * vD0.a + a2 * (1.0 - vD0.a)";
        case TOP_BLENDTEXTUREALPHA:
            return "a1 * t.a + a2 * (1.0 - t.a)";
        case TOP_BLENDFACTORALPHA:
            return "a1 * uTFactor.a + a2 * (1.0 - uTFactor.a)";
        case TOP_BLENDTEXTUREALPHAPM:
            return "a1 + a2 * (1.0 - t.a)";
        case TOP_BLENDCURRENTALPHA:
            return "a1 * cur.a + a2 * (1.0 - cur.a)";
        case TOP_MODULATEALPHA_ADDCOLOR:
            return "a1 + a1 * a2";
        case TOP_MODULATECOLOR_ADDALPHA:
            return "a1 * a2 + a1";
        // In colour these two differ in whether alpha or colour is inverted; over a single alpha
        // value they are the same sum.
        case TOP_MODULATEINVALPHA_ADDCOLOR:
        case TOP_MODULATEINVCOLOR_ADDALPHA:
            return "(1.0 - a1) * a2 + a1";
        case TOP_DOTPRODUCT3:
            return "clamp(4.0 * (a1 - 0.5) * (a2 - 0.5), 0.0, 1.0)";
        case TOP_MULTIPLYADD:
            return "a0 + a1 * a2";
        case TOP_LERP:
            return "a0 * a1 + (1.0 - a0) * a2";
        default:
            return "cur.a";  // DISABLE keeps the current alpha
    }
}

// Decides whether uTFactor is declared. Looking at all three arguments is enough without asking
// which are read, because buildStage leaves an unread one at zero, and zero does not select the
// factor.
bool readsFactor(const FfKey& k) {
    for (uint32_t i = 0; i < k.stageCount; ++i) {
        const FfStageKey& st = k.stages[i];
        if (st.colorOp == TOP_BLENDFACTORALPHA || st.alphaOp == TOP_BLENDFACTORALPHA) return true;
        for (uint32_t a = 0; a < 3; ++a)
            if ((st.colorArg[a] & TA_SELECTMASK) == TA_TFACTOR ||
                (st.alphaArg[a] & TA_SELECTMASK) == TA_TFACTOR)
                return true;
    }
    return false;
}

}  // namespace

// Replaces the content of out with the fragment shader for k. The stages run in order and pass
// their result on in cur or tmp; the specular sum, fog and alpha test then follow in that order.
void ff_FragmentSource(const FfKey& k, std::string* out) {
    out->clear();
    out->reserve(4000);
    out->append("#version 330 core\n");
    varyings(out, "in");
    if (readsFactor(k)) out->append("uniform vec4 uTFactor;\n");
    for (uint32_t i = 0; i < k.stageCount; ++i) {
        if (k.stages[i].texture == FFTEX_2D) shader::glsl_Add(out, "uniform sampler2D uStage%u;\n", i);
        if (k.stages[i].texture == FFTEX_CUBE) shader::glsl_Add(out, "uniform samplerCube uStage%u;\n", i);
    }
    if (k.fog != FFFOG_NONE) out->append("uniform vec3 uFogColor;\n");
    if (k.fog == FFFOG_TABLE) out->append("uniform vec4 uFogTable;\n");
    if (k.alphaFunc) out->append("uniform int uAlphaRef;\n");
    out->append("out vec4 oColor;\n");
    // Stage 0 finds the diffuse colour when it asks for the current one.
    out->append("void main() {\n    vec4 cur = vD0;\n    vec4 tmp = vec4(0.0);\n");
    for (uint32_t i = 0; i < k.stageCount; ++i) {
        const FfStageKey& st = k.stages[i];
        // One scope per stage, so t, c1, a1, rgb and alpha can be declared anew.
        out->append("    {\n");
        if (st.texture) {
            const uint32_t count = st.transform & 0x0F;
            const bool projected = st.transform & 0x10;
            const char* comps = st.texture == FFTEX_CUBE ? "xyz" : "xy";
            // Divides by the last counted coordinate: a count of 3 gives vT.xy / vT[2]. The count
            // is at least 1 here, since ff_StageCoordinates sets the projection bit only with a
            // count above 0, so count - 1 does not wrap.
            if (projected)
                shader::glsl_Add(out, "        vec4 t = texture(uStage%u, vT[%u].%s / vT[%u][%u]);\n", i, i,
                                 comps, i, count - 1);
            else
                shader::glsl_Add(out, "        vec4 t = texture(uStage%u, vT[%u].%s);\n", i, i, comps);
        } else {
            // A stage that reads a texture with none bound gets opaque white.
            out->append("        vec4 t = vec4(1.0);\n");
        }
        const uint32_t colorRead = ff_ArgsRead(st.colorOp), alphaRead = ff_ArgsRead(st.alphaOp);
        // Declares just the arguments the operation reads, by the same mask that buildStage used
        // to fill them in.
        for (uint32_t a = 0; a < 3; ++a) {
            if (colorRead & 1u << a)
                shader::glsl_Add(out, "        vec4 c%u = %s;\n", a, argColor(st.colorArg[a]).c_str());
            if (alphaRead & 1u << a)
                shader::glsl_Add(out, "        float a%u = %s;\n", a, argAlpha(st.alphaArg[a]).c_str());
        }
        shader::glsl_Add(out, "        vec3 rgb = %s;\n", colorFormula(st.colorOp));
        // The dot product also supplies the alpha. ff_BuildKey records no alpha operation for such
        // a stage.
        if (st.colorOp == TOP_DOTPRODUCT3)
            out->append("        float alpha = rgb.r;\n");
        else
            shader::glsl_Add(out, "        float alpha = %s;\n", alphaFormula(st.alphaOp));
        // cur is assigned only after rgb and alpha are both known, so the two formulas see the
        // result of the stage before. The clamp is applied per stage: 0.8 doubled goes on as 1.0,
        // not 1.6.
        shader::glsl_Add(out, "        %s = clamp(vec4(rgb, alpha), 0.0, 1.0);\n    }\n",
                         st.resultTemp ? "tmp" : "cur");
    }
    // Added after the last stage, so textures do not darken the highlight, and before fog, so fog
    // covers it.
    if (k.specularAdd) out->append("    cur.rgb = min(cur.rgb + vD1.rgb, vec3(1.0));\n");
    if (k.fog == FFFOG_TABLE)
        shader::glsl_Add(
            out, "    vec4 F = uFogTable;\n    float d = vEyeZ;\n    float f = clamp(%s, 0.0, 1.0);\n",
            shader::glsl_FogFormula(k.fogFormula));
    else if (k.fog != FFFOG_NONE)
        out->append("    float f = clamp(vFog, 0.0, 1.0);\n");
    // A factor of 1 keeps the colour and 0 gives plain fog. Alpha is left alone, so fog has no
    // effect on the test below.
    if (k.fog != FFFOG_NONE) out->append("    cur.rgb = mix(uFogColor, cur.rgb, f);\n");
    // Alpha is rounded to a whole number of 0..255 before comparing, so 0.5 becomes int(128.0) =
    // 128 and equality tests work. When glsl_CompareOp gives null no test is written, as a key
    // with alphaFunc 0 requires: uAlphaRef is not declared for it.
    if (k.alphaFunc == CMP_NEVER)
        out->append("    discard;\n");
    else if (const char* op = shader::glsl_CompareOp(k.alphaFunc))
        shader::glsl_Add(out, "    if (!(int(cur.a * 255.0 + 0.5) %s uAlphaRef)) discard;\n", op);
    out->append("    oColor = cur;\n}\n");
}

}  // namespace gfx8::gl
