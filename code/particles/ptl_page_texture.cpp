#include <cstdio>

#include "gfx/glib2/gtexture.h"
#include "particles/ptl_page.h"

namespace {

// Pages made in this run: with it in the cache name no live texture holds
// the name, so CreateFromPixels never hands back an old page.
uint32_t ptl_PagesMade = 0;

constexpr uint32_t kPageTextureFlags = 0x180000;  // 16-bit with alpha, at most 3 mip levels
constexpr uint32_t kOneStageFlags = 0x20000;
constexpr uint32_t kTwoStageFlags = 0x10000;
constexpr float kPageNormalScale = 0.125f;

// The device's blend factors, texture operations and arguments.
enum : uint32_t {
    kBlendZero = 1,
    kBlendOne = 2,
    kBlendSrcColor = 3,
    kBlendSrcAlpha = 5,
    kBlendInvSrcAlpha = 6,
    kBlendDestColor = 9,
};
enum : uint32_t { kOpSelectArg1 = 2, kOpModulate = 4, kOpDotProduct3 = 24 };
enum : uint32_t { kArgDiffuse = 0, kArgCurrent = 1, kArgTexture = 2 };

constexpr GMatStage kTextureByDiffuse{kOpModulate, 0, kArgTexture, kArgDiffuse, kOpModulate, 0, kArgTexture,
                                      kArgDiffuse, 0};
// The normal in the texture against the light vector in the diffuse colour.
constexpr GMatStage kNormalDotLight{
    kOpDotProduct3, 0, kArgTexture, kArgDiffuse, kOpDotProduct3, 0, kArgTexture, kArgDiffuse, 0};
// The lit colour on, the alpha of texture and diffuse.
constexpr GMatStage kLitWithAlpha{kOpModulate, 0, kArgTexture, kArgDiffuse, kOpSelectArg1, 0, kArgCurrent,
                                  0,           0};

bool isBumpMode(uint32_t mode) { return mode == 3 || mode == 6; }

}  // namespace

GMatPermutation ptl_PageMaterialList(uint32_t mode) {
    struct Blend {
        uint32_t src, dest;
    };
    static constexpr Blend kBlends[7] = {
        {kBlendSrcAlpha, kBlendInvSrcAlpha}, {kBlendOne, kBlendOne},        {kBlendOne, kBlendInvSrcAlpha},
        {kBlendSrcAlpha, kBlendInvSrcAlpha}, {kBlendDestColor, kBlendZero}, {kBlendDestColor, kBlendSrcColor},
        {kBlendSrcAlpha, kBlendOne},
    };
    GMatPermutation list{};
    list.count = 1;
    if (mode >= 7) return list;
    list.srcBlend = kBlends[mode].src;
    list.destBlend = kBlends[mode].dest;
    list.blendEnable = 1;
    if (isBumpMode(mode)) {
        list.count = 2;
        list.stage[0] = kNormalDotLight;
        list.stage[1] = kLitWithAlpha;
    } else {
        list.stage[0] = kTextureByDiffuse;
    }
    return list;
}

void ParticlePage::CreateTexture(uint32_t* pixels, uint32_t count) {
    char name[64];
    std::snprintf(name, sizeof name, "ParticlePage&%u&%u", ++ptl_PagesMade, count);
    if (isBumpMode(blendMode)) ptl_HeightToNormalMap(pixels, kPtlPageSide, kPtlPageSide, kPageNormalScale);
    texture = GTexture::CreateFromPixels(name, pixels, kPtlPageSide, kPtlPageSide, 1, kPageTextureFlags);
    const GMatPermutation list = ptl_PageMaterialList(blendMode);
    material = list.count == 2 ? GMaterial::CreateWithState2(texture, texture, &list, kTwoStageFlags)
                               : GMaterial::CreateWithState(texture, &list, kOneStageFlags);
}

void ParticlePage::ReleaseTexture() {
    if (material) GMaterial::Release(material);
    if (texture) GTexture::Release(texture);
    material = nullptr;
    texture = nullptr;
}
