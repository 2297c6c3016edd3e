// A material's animated lighting colours and alpha, and its texture
// coordinates' animation, at the draw time stamp.
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "gfx/anim.h"
#include "gfx/gsys.h"
#include "gfx/model_apply.h"
#include "gfx/model_draw.h"

namespace {

// Process lifetime: the scratch results, overwritten by the next call.
MaterialColours s_colours;
gfx8::Matrix s_texMatrix;

constexpr float kByte = 1.0f / 255.0f;

// A channel holds its kind in byte 0, a parameter in byte 1 and a 16-bit rate at 2. The phase
// comes from the draw time alone, so equal channels stay in step across materials.
int32_t phaseOf(const uint8_t* channel) {
    return anim_WavePhase(model_Words.drawTime, gpm_ReadU16(channel + 2), channel[1]);
}
int32_t waveOf(const uint8_t* channel) { return gfx_SampleWave(channel[0], phaseOf(channel)); }
// Copied bytewise because the record gives no alignment, and signed so that ranges can start or
// end below zero.
int16_t i16At(const uint8_t* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Leaves the alpha of c as it was.
void setRgb(gfx8::ColorValue* c, const int32_t rgb[3]) {
    c->r = static_cast<float>(rgb[0]) * kByte;
    c->g = static_cast<float>(rgb[1]) * kByte;
    c->b = static_cast<float>(rgb[2]) * kByte;
}

// The colour channel's colour and its use: 1 emissive, 2 ambient, 0 none.
int32_t channelColour(const uint8_t* channel, int32_t rgb[3]) {
    const uint8_t kind = channel[0];
    // Whenever the result is 0, rgb has not been written, so the caller must fill it beforehand.
    if (kind < 16) return 0;
    int32_t t = 0, mode = 1;
    if (kind == kAnimConstant) {
        t = 0;
    } else if (kind == 113 || kind == 114) {
        // Kinds 113 and 114 are driven by a register instead of a wave; 113 is emissive and 114
        // ambient, as classes 0x30 and 0x40 are for waves.
        t = anim_ReadRegister(channel[1]);
        mode = kind == 113 ? 1 : 2;
    } else {
        const uint32_t cls = kind & 0xF0u;
        if (cls != 0x30 && cls != 0x40) return 0;
        t = waveOf(channel);
        mode = cls == 0x30 ? 1 : 2;
    }
    const uint32_t a = gpm_ReadU32(channel + 4), b = gpm_ReadU32(channel + 8);
    for (int i = 0; i < 3; ++i) {
        // Shifts of 16, 8 and 0 pick red, green and blue. The difference is signed, so colour B
        // can be darker than A.
        const int shift = 16 - 8 * i;
        const int32_t ca = static_cast<int32_t>(a >> shift & 0xFF), cb = static_cast<int32_t>(b >> shift & 0xFF);
        rgb[i] = ca + anim_Scaled(t, cb - ca, 16);
    }
    return mode;
}

// The alpha channel's factor (255 = 1.0); false when it leaves the alpha.
bool channelAlpha(const uint8_t* channel, int32_t* v) {
    const uint8_t kind = channel[0];
    if (kind < 16) return false;
    const int32_t lo = i16At(channel + 4), d = i16At(channel + 6) - lo;
    if (kind == kAnimConstant) {
        *v = lo;
    } else if (kind == kAnimRegister) {
        *v = anim_Scaled(anim_ReadRegister(channel[1]), d, 16) + lo;
    } else if ((kind & 0xF0u) == 0x30) {
        *v = anim_Scaled(waveOf(channel), d, 16) + lo;
    } else {
        // The output is untouched here, so it can be read only after a true result.
        return false;
    }
    return true;
}

// Offsets into the texture matrix (4 x 4, flat) of a channel's scale,
// shear and offset.
struct TexAxis {
    // Positions for row vectors: the new u is u * m[0] + v * m[4] + m[8], and the new v is u *
    // m[1] + v * m[5] + m[9].
    int scale, shear, offset;
};

void texChannel(const uint8_t* channel, const TexAxis& e, bool isV, float* m) {
    const uint8_t kind = channel[0];
    const uint32_t cls = kind & 0xF0u;
    if (cls == 0x00) {
        // An unused axis passes its coordinate through; its shear and offset are still 0 from the
        // caller's cleared matrix.
        m[e.scale] = 1.0f;
        return;
    }
    const int32_t p = phaseOf(channel);
    if (cls == 0x10) {
        if (kind == 0x10 || kind == 0x11) {
            m[e.scale] = 1.0f;
            // A phase of 65536 is one whole texture, so 16384 slides it by 0.25, forwards for 0x10
            // and backwards for 0x11.
            m[e.offset] = static_cast<float>(kind == 0x10 ? p : -p) / 65536.0f;
        }
        return;
    }
    if (cls == 0x20) {
        if (kind != 0x20 && kind != 0x21) return;
        const double a = p * 2.0 * std::numbers::pi / 65536.0;
        const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
        // Both channels at 0x20 turn the texture about its centre.
        const float sign = (kind == 0x20) != isV ? 1.0f : -1.0f;
        m[e.scale] = c;
        m[e.shear] = sign * s;
        // Keeps the point (0.5, 0.5) in place. At a quarter turn with both channels at 0x20, c is
        // 0 and s is 1: U gets shear 1 and offset 0, V gets shear -1 and offset 1, so u becomes v
        // and v becomes 1 - u.
        m[e.offset] = 0.5f - 0.5f * (c + sign * s);
        return;
    }
    // The range ends are signed with 8 fraction bits: 256 is 1.0 and -128 is -0.5.
    const int32_t lo = i16At(channel + 4), hi = i16At(channel + 6);
    uint32_t use = cls;
    float x;
    if (kind <= 0x70) {
        x = static_cast<float>(waveOf(channel)) / 65535.0f * static_cast<float>(hi - lo) / 256.0f +
            static_cast<float>(lo) / 256.0f;
    } else {
        if (kind > 0x74) return;
        // Maps the register kinds 0x71 to 0x74 onto the wave classes 0x30 to 0x60; 0x73 becomes
        // 0x50, the shear.
        use = 0x30u + (kind - 0x71u) * 0x10u;
        x = static_cast<float>(static_cast<double>(anim_ReadRegister(channel[1])) * (hi - lo) / 256.0 / 65536.0) +
            static_cast<float>(lo) / 256.0f;
    }
    switch (use) {
        // Class 0x30 leaves the scale at 0, so the whole axis reads one coordinate x; class 0x40
        // sets the scale to 1 and slides the texture instead.
        case 0x30: m[e.offset] = x; break;
        case 0x40: m[e.offset] = x, m[e.scale] = 1.0f; break;
        case 0x50: m[e.shear] = x, m[e.scale] = 1.0f; break;
        case 0x60: m[e.scale] = x; break;
        default: break;
    }
}

}  // namespace

const MaterialColours* model_EvalMaterialColours(const ModelMaterial* material) {
    const uint8_t* b = material->bytes;
    MaterialColours& r = s_colours;
    // The result is shared between calls, so it is cleared to keep the last material's colours
    // out. This also leaves ambientSource at 0, the material.
    r = MaterialColours{};
    r.ambientLight = 0xFFFFFF;
    gfx8::Material& m = r.material;
    m.Diffuse.a = b[kMatAlphaSource] == 1 ? b[kMatAlpha] * kByte : gsys_Scene.constants[kSceneDrawAlpha];
    int32_t alpha;
    // The channel scales the base alpha rather than replacing it: 51 on a base of 0.5 gives 0.1.
    if (channelAlpha(b + kMatAlphaChannel, &alpha)) m.Diffuse.a = static_cast<float>(alpha) * m.Diffuse.a / 255.0f;

    const int32_t dark = gsys_Lights.kept.dark;
    int32_t rgb[3] = {0, 0, 0};
    const int32_t mode = channelColour(b + kMatColourChannel, rgb);
    // Darkness blackens the channel's colour but keeps its mode, so the source choices below still
    // follow the channel.
    if (dark != 0) rgb[0] = rgb[1] = rgb[2] = 0;
    if (mode == 1) {
        setRgb(&m.Emissive, rgb);
        r.emissiveSource = gfx8::MCS_MATERIAL;
    } else if (mode == 2) {
        setRgb(&m.Ambient, rgb);
        r.emissiveSource = gfx8::MCS_COLOR1;
    } else {
        // With no channel colour, darkness points the emissive source at the material's black in
        // place of the vertex colour.
        r.emissiveSource = dark != 0 ? gfx8::MCS_MATERIAL : gfx8::MCS_COLOR1;
    }

    const uint32_t colour = gpm_ReadU32(b + kMatColour);
    const float own[3] = {static_cast<float>(colour >> 16 & 0xFF) * kByte,
                          static_cast<float>(colour >> 8 & 0xFF) * kByte, static_cast<float>(colour & 0xFF) * kByte};
    const bool ownColour = b[kMatColourSource] == 1;
    if (!(gpm_ReadU32(b + kMatFlags) & kMatNoColours)) {
        m.Diffuse.r = ownColour ? own[0] : 1.0f;
        m.Diffuse.g = ownColour ? own[1] : 1.0f;
        m.Diffuse.b = ownColour ? own[2] : 1.0f;
        // Added to the channel's ambient colour, which was set above, so both count.
        const float* a = gsys_Lights.kept.ambient;
        m.Ambient.r += a[0];
        m.Ambient.g += a[1];
        m.Ambient.b += a[2];
    }
    // A tint works through the ambient light, which multiplies the ambient colour. The emissive
    // part, vertex colour or material, therefore moves to ambient to be tinted, and the former
    // ambient colour becomes the emissive one and stays untinted.
    if (model_Words.tint != 0xFFFFFF) {
        r.ambientSource = r.emissiveSource;
        r.emissiveSource = gfx8::MCS_MATERIAL;
        std::swap(m.Ambient, m.Emissive);
        r.ambientLight = model_Words.tint;
    }
    // Runs after the swap, so under a tint it scales the colour that was emissive before.
    if (ownColour) {
        m.Ambient.r *= own[0];
        m.Ambient.g *= own[1];
        m.Ambient.b *= own[2];
    }
    return &r;
}

const gfx8::Matrix* model_TexAnimMatrix(const uint8_t* channelU, const uint8_t* channelV) {
    float m[16] = {};
    m[10] = m[15] = 1.0f;
    // The two channels write separate cells, 0, 4, 8 and 1, 5, 9, so neither disturbs the other.
    texChannel(channelU, {0, 4, 8}, false, m);
    texChannel(channelV, {5, 1, 9}, true, m);
    std::memcpy(&s_texMatrix, m, sizeof m);
    return &s_texMatrix;
}
