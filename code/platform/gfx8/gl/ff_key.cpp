/*
 * Reduces the device state and vertex layout to an FfKey, a small block of bytes that says which
 * shader text is needed. ff_DescribeLayout first sums up the layout; ff_BuildKey then combines it
 * with render states, lights and texture stages. State that cannot change the shader is left at
 * zero or folded into one value, so that draws which differ only there share a program. Equality
 * and hash work on the raw bytes, which is why a key has to start from zeroed memory.
 */
#include "platform/gfx8/gl/ff_key.h"

#include <cstring>

namespace gfx8::gl {

namespace {

// Types not named here count as four components, packed colours and byte vectors among them.
uint8_t components(uint32_t type) {
    switch (type) {
        case VSDT_FLOAT1:
            return 1;
        case VSDT_FLOAT2:
        case VSDT_SHORT2:
            return 2;
        case VSDT_FLOAT3:
            return 3;
        default:
            return 4;
    }
}

// The operations the emulation carries out; the others pass CURRENT on.
uint8_t normalOp(uint32_t op) {
    // TOP_DISABLE is kept apart from kFfOpPass because it ends the chain of stages, while an
    // unsupported operation only passes the colour through.
    if (op == TOP_DISABLE) return TOP_DISABLE;
    if (op < TOP_SELECTARG1 || op > TOP_LERP || op == TOP_PREMODULATE || op == TOP_BUMPENVMAP ||
        op == TOP_BUMPENVMAPLUMINANCE)
        return kFfOpPass;
    return static_cast<uint8_t>(op);
}

uint8_t normalArg(uint32_t arg) {
    uint32_t sel = arg & TA_SELECTMASK;
    if (sel > TA_TEMP) sel = TA_CURRENT;
    return static_cast<uint8_t>(sel | (arg & (TA_COMPLEMENT | TA_ALPHAREPLICATE)));
}

// These blends take the texture's alpha without naming the texture as an argument, so looking at
// the arguments alone would miss it.
bool readsTextureAlpha(uint8_t op) { return op == TOP_BLENDTEXTUREALPHA || op == TOP_BLENDTEXTUREALPHAPM; }

uint8_t textureKind(const BaseTexture* t) {
    if (!t) return FFTEX_NONE;
    return t->GetType() == RTYPE_CUBETEXTURE ? FFTEX_CUBE : FFTEX_2D;
}

// A vertex colour is chosen only if the layout really has it. Otherwise the shader would name an
// attribute that ff_VertexSource does not declare.
uint8_t source(uint32_t state, const FfLayout& l, bool colorVertex) {
    if (!colorVertex) return FFSRC_MATERIAL;
    if (state == MCS_COLOR1 && (l.inputs & FFIN_DIFFUSE)) return FFSRC_COLOR1;
    if (state == MCS_COLOR2 && (l.inputs & FFIN_SPECULAR)) return FFSRC_COLOR2;
    return FFSRC_MATERIAL;
}

void buildStage(const DeviceState& s, uint32_t i, const FfLayout& l, FfStageKey* k) {
    const uint32_t* ss = s.stageState[i];
    k->colorOp = normalOp(ss[TSS_COLOROP]);
    // The dot product writes alpha as well, so the alpha operation is recorded as 0 and its state
    // cannot split otherwise equal keys.
    k->alphaOp = k->colorOp == TOP_DOTPRODUCT3 ? 0 : normalOp(ss[TSS_ALPHAOP]);
    static constexpr uint32_t kColorArgs[3] = {TSS_COLORARG0, TSS_COLORARG1, TSS_COLORARG2};
    static constexpr uint32_t kAlphaArgs[3] = {TSS_ALPHAARG0, TSS_ALPHAARG1, TSS_ALPHAARG2};
    bool texture = readsTextureAlpha(k->colorOp) || readsTextureAlpha(k->alphaOp);
    const uint32_t colorRead = ff_ArgsRead(k->colorOp), alphaRead = ff_ArgsRead(k->alphaOp);
    // Only arguments the operation reads are stored. A stage with TOP_SELECTARG1 gives the same
    // key whatever its second argument is.
    for (uint32_t a = 0; a < 3; ++a) {
        if (colorRead & 1u << a) k->colorArg[a] = normalArg(ss[kColorArgs[a]]);
        if (alphaRead & 1u << a) k->alphaArg[a] = normalArg(ss[kAlphaArgs[a]]);
        texture |= (colorRead & 1u << a) && (k->colorArg[a] & TA_SELECTMASK) == TA_TEXTURE;
        texture |= (alphaRead & 1u << a) && (k->alphaArg[a] & TA_SELECTMASK) == TA_TEXTURE;
    }
    k->resultTemp = (ss[TSS_RESULTARG] & TA_SELECTMASK) == TA_TEMP;
    // A texture that is bound but not read is left out, and its coordinate settings then stay zero
    // too.
    k->texture = texture ? textureKind(s.textures[i]) : static_cast<uint8_t>(FFTEX_NONE);
    if (k->texture == FFTEX_NONE) return;
    ff_StageCoordinates(s, i, l, k);
}

}  // namespace

void ff_StageCoordinates(const DeviceState& s, uint32_t i, const FfLayout& l, FfStageKey* k) {
    const uint32_t* ss = s.stageState[i];
    const uint32_t tci = ss[TSS_TEXCOORDINDEX];
    // Bits 0 to 2 pick the set and bits 16 and 17 the generator: 0x00020001 means set 1 and
    // generator 2. Generated coordinates have three components.
    k->coordSet = static_cast<uint8_t>(tci & 7);
    k->coordGen = static_cast<uint8_t>(tci >> 16 & 3);
    k->coordSize = k->coordGen == FFGEN_PASSTHRU ? l.setSize[k->coordSet] : static_cast<uint8_t>(3);
    const uint32_t ttf = ss[TSS_TEXTURETRANSFORMFLAGS];
    uint32_t count = ttf & 0xFF;
    if (count > 4) count = 4;
    // Pre-transformed coordinates are not multiplied by the texture matrix;
    // the projection divide still applies.
    const bool projected = (ttf & TTFF_PROJECTED) && count;
    // The result packs the count with the projection flag: a count of 3 with projection becomes
    // 0x13. For pre-transformed vertices the count survives only because the divide in the
    // fragment shader needs it.
    if (l.pretransformed && !projected) count = 0;
    k->transform = static_cast<uint8_t>(count | (projected ? 0x10 : 0));
}

// Bit a of the result stands for argument a: 2 is argument 1 alone, 4 argument 2 alone, 6 both and
// 7 all three. Key and shader text both rely on it, so a new operation has to agree with its
// formula in colorFormula and alphaFormula.
uint32_t ff_ArgsRead(uint8_t op) {
    switch (op) {
        case TOP_SELECTARG1:
            return 2;
        case TOP_SELECTARG2:
            return 4;
        case TOP_MULTIPLYADD:
        case TOP_LERP:
            return 7;
        case 0:  // the alpha of DOTPRODUCT3
        case TOP_DISABLE:
        case kFfOpPass:
            return 0;
        default:
            return 6;
    }
}

void ff_DescribeLayout(const VertexLayout& layout, FfLayout* out) {
    // Zeroing also marks each texture set as absent, since a size of 0 means the layout does not
    // have it.
    std::memset(out, 0, sizeof *out);
    out->pretransformed = layout.pretransformed;
    for (uint32_t i = 0; i < layout.count && i < kMaxVertexElements; ++i) {
        const VertexElement& e = layout.elements[i];
        if (e.input == VIN_NORMAL) out->inputs |= FFIN_NORMAL;
        if (e.input == VIN_DIFFUSE) out->inputs |= FFIN_DIFFUSE;
        if (e.input == VIN_SPECULAR) out->inputs |= FFIN_SPECULAR;
        if (e.input == VIN_BLENDWEIGHT) out->weights = components(e.type);
        if (e.input == VIN_BLENDINDICES && e.type == VSDT_UBYTE4) out->indices = 1;
        if (e.input >= VIN_TEXCOORD0 && e.input < VIN_TEXCOORD0 + kFfTexSets)
            out->setSize[e.input - VIN_TEXCOORD0] = components(e.type);
    }
}

// Fills out with the lights a program uses and returns their number, at most kFfLights.
// Directional ones come first: enabled lights D, P, D give D, D, P with *directional = 2. The
// shader tells the kinds apart by position alone, so the uniforms must be uploaded in this order.
// Indices without an entry are skipped and take up no slot.
uint32_t ff_ProgramLights(const DeviceState& state, const Light* out[kFfLights], uint32_t* directional) {
    const Light* points[kFfLights];
    uint32_t nd = 0, np = 0;
    for (uint32_t index : state.enabledLights) {
        if (nd + np == kFfLights) break;
        const LightEntry* e = state_FindLight(state, index);
        if (!e) continue;
        if (e->light.Type == LIGHT_DIRECTIONAL)
            out[nd++] = &e->light;
        else
            points[np++] = &e->light;  // spot lights shine as point lights
    }
    for (uint32_t i = 0; i < np; ++i) out[nd + i] = points[i];
    *directional = nd;
    return nd + np;
}

void ff_BuildKey(const DeviceState& s, const FfLayout& l, FfKey* k) {
    // Clears padding as well as fields, which ff_KeyEqual and ff_KeyHash depend on.
    std::memset(k, 0, sizeof *k);
    const uint32_t* rs = s.renderState;
    k->pretransformed = l.pretransformed;
    k->inputs = l.inputs;
    const bool specular = rs[RS_SPECULARENABLE] != 0;
    if (!l.pretransformed) {
        const uint32_t blend = rs[RS_VERTEXBLEND];
        // Up to VBF_3WEIGHTS the mode is itself the number of weights; other modes count as no
        // blending. The layout then limits it, so mode 3 with two stored weights blends with 2.
        uint32_t weights = blend <= VBF_3WEIGHTS ? blend : 0;
        if (weights > l.weights) weights = l.weights;
        k->weights = static_cast<uint8_t>(weights);
        // Indexed blending needs blending on; a layout of indices without
        // weights blends the one matrix its first index byte picks.
        if (rs[RS_INDEXEDVERTEXBLENDENABLE] && l.indices && blend >= VBF_1WEIGHTS && blend <= VBF_3WEIGHTS)
            k->vertexFlags |= FFV_INDEXED;
        if (rs[RS_NORMALIZENORMALS] && (l.inputs & FFIN_NORMAL)) k->vertexFlags |= FFV_NORMALIZE;
        if (rs[RS_LOCALVIEWER]) k->vertexFlags |= FFV_LOCALVIEWER;
        if (rs[RS_LIGHTING]) {
            k->lighting = 1;
            const Light* lights[kFfLights];
            uint32_t directional = 0;
            const uint32_t n = ff_ProgramLights(s, lights, &directional);
            k->directional = static_cast<uint8_t>(directional);
            k->point = static_cast<uint8_t>(n - directional);
            const bool cv = rs[RS_COLORVERTEX] != 0;
            k->diffuseSource = source(rs[RS_DIFFUSEMATERIALSOURCE], l, cv);
            k->specularSource = source(rs[RS_SPECULARMATERIALSOURCE], l, cv);
            k->ambientSource = source(rs[RS_AMBIENTMATERIALSOURCE], l, cv);
            k->emissiveSource = source(rs[RS_EMISSIVEMATERIALSOURCE], l, cv);
        }
    }
    if (specular) k->vertexFlags |= FFV_SPECULAR;
    // Without lighting or a vertex specular colour the sum would only add black, so it is dropped
    // from the key.
    k->specularAdd = specular && (k->lighting || (l.inputs & FFIN_SPECULAR));
    if (rs[RS_FOGENABLE]) {
        const uint32_t table = rs[RS_FOGTABLEMODE], vertex = rs[RS_FOGVERTEXMODE];
        // Table fog wins over vertex fog. Pre-transformed vertices have no eye position and cannot
        // use vertex fog, so they fall through to the specular alpha. If that is missing too, the
        // key has no fog although the state enables it.
        if (table >= FOG_EXP && table <= FOG_LINEAR) {
            k->fog = FFFOG_TABLE;
            k->fogFormula = static_cast<uint8_t>(table);
        } else if (!l.pretransformed && vertex >= FOG_EXP && vertex <= FOG_LINEAR) {
            k->fog = FFFOG_VERTEX;
            k->fogFormula = static_cast<uint8_t>(vertex);
            if (rs[RS_RANGEFOGENABLE]) k->vertexFlags |= FFV_RANGEFOG;
        } else if (l.inputs & FFIN_SPECULAR) {
            k->fog = FFFOG_SPECULARALPHA;
        }
    }
    for (uint32_t i = 0; i < kFfStages; ++i) {
        // The first disabled stage ends the chain, and later stages stay zero whatever their state
        // holds.
        if (normalOp(s.stageState[i][TSS_COLOROP]) == TOP_DISABLE) break;
        buildStage(s, i, l, &k->stages[i]);
        k->stageCount = static_cast<uint8_t>(i + 1);
    }
    const uint32_t func = rs[RS_ALPHAFUNC];
    // A test that lets everything pass is stored as no test.
    if (rs[RS_ALPHATESTENABLE] && func >= CMP_NEVER && func < CMP_ALWAYS)
        k->alphaFunc = static_cast<uint8_t>(func);
    // What only the lit paths read.
    bool normals = k->lighting;
    // The normalise flag is dropped when neither lighting nor a textured stage reads the normal,
    // so the state does not produce a second key for the same result.
    for (uint32_t i = 0; i < k->stageCount; ++i) {
        const FfStageKey& st = k->stages[i];
        if (st.texture && (st.coordGen == FFGEN_NORMAL || st.coordGen == FFGEN_REFLECTION)) normals = true;
    }
    if (!normals) k->vertexFlags &= static_cast<uint8_t>(~FFV_NORMALIZE);
    // The same reasoning for the local viewer: the direction to the eye matters only to specular
    // lighting and the reflection generator.
    const bool eyeVector = (k->lighting && specular) || [&] {
        for (uint32_t i = 0; i < k->stageCount; ++i)
            if (k->stages[i].texture && k->stages[i].coordGen == FFGEN_REFLECTION) return true;
        return false;
    }();
    if (!eyeVector) k->vertexFlags &= static_cast<uint8_t>(~FFV_LOCALVIEWER);
}

bool ff_KeyEqual(const FfKey& a, const FfKey& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

size_t ff_KeyHash(const FfKey& k) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&k);
    uint64_t h = 0x9E3779B97F4A7C15ull;
    // Takes eight bytes at a time and pads a short tail with zeros; 20 bytes would go in as 8, 8
    // and 4. A product carries changes only towards higher bits, so the shift folds the upper half
    // back down, where it also survives a 32-bit size_t.
    for (size_t i = 0; i < sizeof k; i += 8) {
        uint64_t w = 0;
        std::memcpy(&w, p + i, sizeof k - i < 8 ? sizeof k - i : 8);
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    return static_cast<size_t>(h);
}

}  // namespace gfx8::gl
