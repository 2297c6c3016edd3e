/*
 * Converts blocks of sixteen 32-bit ARGB texels to and from the DXT1 to DXT5 layouts. DXT1 is a
 * single 8-byte colour block; the others put 8 bytes of alpha in front of one. The encoders build
 * their palettes with the functions the decoder uses, so each index is chosen against the colours
 * and alphas that decoding will give back. DXT2 is treated as DXT3 and DXT4 as DXT5, with no alpha
 * premultiplied or divided out here. No state is kept between blocks.
 */
#include "platform/gfx8/core/dxt.h"

#include "platform/gfx8/core/bytes.h"

#include <algorithm>
#include <cmath>

namespace gfx8 {

namespace {

// Channels run from 0 to 255 but are signed, so that differences and weighted sums need no casts.
struct Rgb {
    int32_t r, g, b;
};

// The top bits are repeated in the low ones so that the full range is reached: a red of 31 becomes
// 248 + 7 = 255, and 16 becomes 128 + 4 = 132.
Rgb expand565(uint32_t c) {
    const int32_t r = c >> 11 & 31, g = c >> 5 & 63, b = c & 31;
    return {r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2};
}

// Rounds each channel to the nearest step instead of cutting it off: a red of 128 gives (128 * 31
// + 127) / 255 = 16.
uint32_t pack565(Rgb c) {
    auto q = [](int32_t v, int32_t max) {
        return static_cast<uint32_t>((std::clamp(v, 0, 255) * max + 127) / 255);
    };
    return q(c.r, 31) << 11 | q(c.g, 63) << 5 | q(c.b, 31);
}

// A weighted mean rounded to nearest by adding half the divisor. Weights 2 and 1 on 255 and 0 give
// (510 + 1) / 3 = 170.
Rgb mix(Rgb a, Rgb b, int32_t wa, int32_t wb) {
    const int32_t d = wa + wb, h = d / 2;
    return {(wa * a.r + wb * b.r + h) / d, (wa * a.g + wb * b.g + h) / d, (wa * a.b + wb * b.b + h) / d};
}

// The palette of a colour block; entry 3 of the three-colour palette is
// transparent (threeColour set).
void colourPalette(uint32_t c0, uint32_t c1, bool allowThree, Rgb pal[4], bool* threeColour) {
    pal[0] = expand565(c0);
    pal[1] = expand565(c1);
    *threeColour = allowThree && c0 <= c1;
    // The order of the endpoints is the mode switch: c0 above c1 means four colours, otherwise
    // three. Formats with their own alpha block pass allowThree false and get four colours in
    // either order.
    if (*threeColour) {
        pal[2] = mix(pal[0], pal[1], 1, 1);
        pal[3] = {0, 0, 0};
    } else {
        pal[2] = mix(pal[0], pal[1], 2, 1);
        pal[3] = mix(pal[0], pal[1], 1, 2);
    }
}

void alphaPalette(uint32_t a0, uint32_t a1, int32_t pal[8]) {
    pal[0] = static_cast<int32_t>(a0);
    pal[1] = static_cast<int32_t>(a1);
    // Here too the order picks the mode. With 255 and 0 there are six steps between, the first
    // being (6 * 255 + 3) / 7 = 219. With 0 and 255 there are four, the first being 51, and the
    // last two entries are fixed at 0 and 255.
    if (a0 > a1) {
        for (int32_t k = 1; k <= 6; ++k) pal[k + 1] = ((7 - k) * pal[0] + k * pal[1] + 3) / 7;
    } else {
        for (int32_t k = 1; k <= 4; ++k) pal[k + 1] = ((5 - k) * pal[0] + k * pal[1] + 2) / 5;
        pal[6] = 0;
        pal[7] = 255;
    }
}

void decodeColour(const uint8_t* b, bool allowThree, uint32_t out[16]) {
    Rgb pal[4];
    bool three;
    colourPalette(rd16(b), rd16(b + 2), allowThree, pal, &three);
    // Two bits per texel, with texel 0 in the lowest bits.
    const uint32_t idx = rd32(b + 4);
    for (int i = 0; i < 16; ++i) {
        const uint32_t k = idx >> (2 * i) & 3;
        const uint32_t a = three && k == 3 ? 0 : 255;
        out[i] = a << 24 | static_cast<uint32_t>(pal[k].r) << 16 | pal[k].g << 8 | pal[k].b;
    }
}

int32_t dist2(Rgb a, Rgb b) {
    const int32_t dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

Rgb rgbOf(uint32_t c) {
    return {static_cast<int32_t>(c >> 16 & 0xFF), static_cast<int32_t>(c >> 8 & 0xFF),
            static_cast<int32_t>(c & 0xFF)};
}

// Endpoints along the principal axis of the chosen texels' colours.
void chooseEndpoints(const uint32_t texels[16], const bool use[16], Rgb* hi, Rgb* lo) {
    double mean[3] = {0, 0, 0};
    int n = 0;
    for (int i = 0; i < 16; ++i) {
        if (!use[i]) continue;
        const Rgb c = rgbOf(texels[i]);
        mean[0] += c.r;
        mean[1] += c.g;
        mean[2] += c.b;
        ++n;
    }
    // At least one texel must be in use, or this divides by zero; encodeColour returns early when
    // there is none.
    for (double& m : mean) m /= n;
    double cov[3][3] = {};
    for (int i = 0; i < 16; ++i) {
        if (!use[i]) continue;
        const Rgb c = rgbOf(texels[i]);
        const double d[3] = {c.r - mean[0], c.g - mean[1], c.b - mean[2]};
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) cov[r][k] += d[r] * d[k];
    }
    // Power iteration from the column of the widest channel, which is never
    // orthogonal to the principal axis.
    int widest = 0;
    for (int k = 1; k < 3; ++k)
        if (cov[k][k] > cov[widest][widest]) widest = k;
    double axis[3] = {cov[0][widest], cov[1][widest], cov[2][widest]};
    // When the used texels all share one colour there is no axis. Any direction will do, since
    // every texel projects to the same point and both endpoints become that colour.
    if (cov[widest][widest] < 1e-9) axis[0] = axis[1] = axis[2] = 1;
    for (int it = 0; it < 8; ++it) {
        double next[3];
        for (int r = 0; r < 3; ++r) next[r] = cov[r][0] * axis[0] + cov[r][1] * axis[1] + cov[r][2] * axis[2];
        // Scaling by the largest component keeps the numbers in range. The axis need not have unit
        // length, as only the order of the projections matters.
        const double len = std::max({std::fabs(next[0]), std::fabs(next[1]), std::fabs(next[2])});
        if (len < 1e-9) break;
        for (int r = 0; r < 3; ++r) axis[r] = next[r] / len;
    }
    double best = -1e300, worst = 1e300;
    for (int i = 0; i < 16; ++i) {
        if (!use[i]) continue;
        const Rgb c = rgbOf(texels[i]);
        const double t = c.r * axis[0] + c.g * axis[1] + c.b * axis[2];
        // Both tests run for every used texel, so the first one sets hi and lo together and
        // neither stays unset.
        if (t > best) best = t, *hi = c;
        if (t < worst) worst = t, *lo = c;
    }
}

// A colour block for the texels; with allowThree, texels with alpha below
// 128 become transparent.
void encodeColour(const uint32_t texels[16], bool allowThree, uint8_t* out) {
    bool use[16];
    bool anyTransparent = false, anyOpaque = false;
    for (int i = 0; i < 16; ++i) {
        // An alpha of 127 becomes transparent and 128 stays opaque. Without allowThree every texel
        // takes part, as its alpha is stored elsewhere.
        use[i] = !allowThree || (texels[i] >> 24) >= 128;
        anyTransparent |= !use[i];
        anyOpaque |= use[i];
    }
    // Equal endpoints select the three-colour palette, and all index bits set make every texel its
    // transparent entry.
    if (!anyOpaque) {
        wr16(out, 0);
        wr16(out + 2, 0);
        wr32(out + 4, 0xFFFFFFFFu);
        return;
    }
    Rgb hi{}, lo{};
    chooseEndpoints(texels, use, &hi, &lo);
    uint32_t c0 = pack565(hi), c1 = pack565(lo);
    // Transparency needs c0 not above c1, and an opaque block wants c0 above c1 for its fourth
    // colour. If the two pack to the same value, DXT1 still gets the three-colour palette, which
    // the limit on candidates below allows for.
    if (anyTransparent) {
        if (c0 > c1) std::swap(c0, c1);
    } else if (c0 < c1) {
        std::swap(c0, c1);
    }
    Rgb pal[4];
    bool three;
    colourPalette(c0, c1, allowThree, pal, &three);
    // Entry 3 of the three-colour palette is left out, or a dark opaque texel could pick it and
    // turn transparent.
    const int candidates = three ? 3 : 4;
    uint32_t idx = 0;
    for (int i = 0; i < 16; ++i) {
        uint32_t k = 3;
        if (use[i]) {
            const Rgb c = rgbOf(texels[i]);
            k = 0;
            // The strict comparison keeps the lowest index on a tie.
            for (int j = 1; j < candidates; ++j)
                if (dist2(c, pal[j]) < dist2(c, pal[k])) k = static_cast<uint32_t>(j);
        }
        idx |= k << (2 * i);
    }
    wr16(out, c0);
    wr16(out + 2, c1);
    wr32(out + 4, idx);
}

// The highest alpha goes first and the lowest second, which selects the palette with six steps
// between. If they are equal the indices stay zero, and entry 0 is then exactly that alpha.
// Sixteen 3-bit indices fill the six bytes after the endpoints, lowest bits first.
void encodeAlpha5(const uint32_t texels[16], uint8_t* out) {
    uint32_t a0 = 0, a1 = 255;
    for (int i = 0; i < 16; ++i) {
        a0 = std::max(a0, texels[i] >> 24);
        a1 = std::min(a1, texels[i] >> 24);
    }
    int32_t pal[8];
    alphaPalette(a0, a1, pal);
    uint64_t bits = 0;
    if (a0 != a1) {
        for (int i = 0; i < 16; ++i) {
            const int32_t a = static_cast<int32_t>(texels[i] >> 24);
            uint64_t k = 0;
            for (int j = 1; j < 8; ++j)
                if (std::abs(a - pal[j]) < std::abs(a - pal[k])) k = static_cast<uint64_t>(j);
            bits |= k << (3 * i);
        }
    }
    out[0] = static_cast<uint8_t>(a0);
    out[1] = static_cast<uint8_t>(a1);
    for (int i = 0; i < 6; ++i) out[2 + i] = static_cast<uint8_t>(bits >> (8 * i));
}

// Rounds alpha to 4 bits: 128 gives (128 * 15 + 127) / 255 = 8, which decodes to 8 * 17 = 136.
void encodeAlpha3(const uint32_t texels[16], uint8_t* out) {
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i)
        bits |= static_cast<uint64_t>(((texels[i] >> 24) * 15 + 127) / 255) << (4 * i);
    for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

}  // namespace

// Zero tells the caller that the format is not one of the DXT formats.
uint32_t dxt_BlockBytes(Format f) {
    switch (f) {
        case FMT_DXT1:
            return 8;
        case FMT_DXT2:
        case FMT_DXT3:
        case FMT_DXT4:
        case FMT_DXT5:
            return 16;
        default:
            return 0;
    }
}

void dxt_DecodeBlock(Format f, const uint8_t* b, uint32_t out[16]) {
    switch (f) {
        case FMT_DXT1:
            decodeColour(b, true, out);
            return;
        case FMT_DXT2:
        case FMT_DXT3: {
            // Colour is decoded first because it writes an alpha of 255 into each texel, which the
            // alpha loop then replaces. Multiplying by 17 spreads 0 to 15 over 0 to 255.
            decodeColour(b + 8, false, out);
            uint64_t bits = 0;
            for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(b[i]) << (8 * i);
            for (int i = 0; i < 16; ++i)
                out[i] = (out[i] & 0x00FFFFFFu) | static_cast<uint32_t>((bits >> (4 * i) & 15) * 17) << 24;
            return;
        }
        case FMT_DXT4:
        case FMT_DXT5: {
            decodeColour(b + 8, false, out);
            int32_t pal[8];
            alphaPalette(b[0], b[1], pal);
            uint64_t bits = 0;
            // The six index bytes form one 48-bit number, because a 3-bit index can straddle two
            // bytes.
            for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(b[2 + i]) << (8 * i);
            for (int i = 0; i < 16; ++i)
                out[i] = (out[i] & 0x00FFFFFFu) | static_cast<uint32_t>(pal[bits >> (3 * i) & 7]) << 24;
            return;
        }
        default:
            for (int i = 0; i < 16; ++i) out[i] = 0;
            return;
    }
}

// out needs room for dxt_BlockBytes(f) bytes. For any other format nothing is written, whereas
// dxt_DecodeBlock fills its output with zeros.
void dxt_EncodeBlock(Format f, const uint32_t texels[16], uint8_t* out) {
    switch (f) {
        case FMT_DXT1:
            encodeColour(texels, true, out);
            return;
        case FMT_DXT2:
        case FMT_DXT3:
            encodeAlpha3(texels, out);
            encodeColour(texels, false, out + 8);
            return;
        case FMT_DXT4:
        case FMT_DXT5:
            encodeAlpha5(texels, out);
            encodeColour(texels, false, out + 8);
            return;
        default:
            return;
    }
}

}  // namespace gfx8
