#include "particles/ptl_manager.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gfx/glib2/gtexture.h"
#include "mission/mission.h"
#include "particles/ptl_tga.h"

namespace {

// Pages made in this run; with the page's number it makes a cache name no
// live texture holds, so CreateFromPixels never hands back an old page.
uint32_t ptl_PagesMade = 0;

constexpr uint32_t kPageTextureFlags = 0x180000;  // 16-bit with alpha, at most 3 mip levels
constexpr float kPageNormalScale = 0.125f;

bool isBumpMode(uint32_t mode) { return mode == 3 || mode == 6; }

// The file of the texture, header only or whole; false when it cannot be
// opened or its header is refused.
bool readTextureFile(const ParticleManager* manager, const ParticleTexture* texture, bool headerOnly,
                     RgbaImage* image) {
    char path[kPtlTextureSize * 2];
    std::snprintf(path, sizeof path, "%s%s", manager->textureFolder, texture->name);
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    std::vector<uint8_t> bytes;
    if (headerOnly) {
        bytes.resize(kPtlTgaHeaderSize);
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    } else {
        uint8_t chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    }
    std::fclose(f);
    return ptl_DecodeTga(bytes.data(), bytes.size(), headerOnly, image);
}

// The picture's rows into the page buffer at the texture's rectangle; a
// picture that is not the recorded size is cut to the rectangle.
void copyIntoPage(const ParticleTexture* texture, const RgbaImage& image, uint32_t* pagePixels) {
    const int32_t x0 = static_cast<int32_t>(texture->uStart * kPtlPageSide);
    const int32_t y0 = static_cast<int32_t>(texture->vStart * kPtlPageSide);
    const int32_t w = std::min(texture->width, image.width);
    const int32_t h = std::min(texture->height, image.height);
    for (int32_t r = 0; r < h; ++r)
        std::copy_n(image.pixels.data() + static_cast<size_t>(r) * image.width, w,
                    pagePixels + static_cast<size_t>(y0 + r) * kPtlPageSide + x0);
}

void createPageTexture(ParticlePage* page, uint32_t* pixels, size_t pageNumber) {
    char name[64];
    std::snprintf(name, sizeof name, "ParticlePage&%u&%zu", ++ptl_PagesMade, pageNumber);
    if (isBumpMode(page->blendMode)) ptl_HeightToNormalMap(pixels, kPtlPageSide, kPtlPageSide, kPageNormalScale);
    page->texture = GTexture::CreateFromPixels(name, pixels, kPtlPageSide, kPtlPageSide, 1, kPageTextureFlags);
}

}  // namespace

void particle_ManagerMessage(ParticleManager* manager, const char* format, ...) {
    if (!manager->messageHook) return;
    char text[kPtlMessageSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    manager->messageHook(manager, kPtlMessageText, text, manager->messageUser);
}

bool particle_ManagerReadTextureSize(ParticleManager* manager, ParticleTexture* texture) {
    RgbaImage image;
    const bool read = readTextureFile(manager, texture, true, &image);
    texture->width = read ? image.width : 0;
    texture->height = read ? image.height : 0;
    return read;
}

void particle_PageDestroy(ParticlePage* page, bool freeRecord) {
    if (page->texture) GTexture::Release(page->texture);
    page->texture = nullptr;
    page->material = nullptr;
    if (freeRecord) delete page;
}

void particle_ManagerReleasePages(ParticleManager* manager) {
    for (ParticlePage* page : manager->pages) particle_PageDestroy(page, true);
    manager->pages.clear();
    for (ParticleTexture* texture : manager->textures) texture->page = nullptr;
}

bool particle_ManagerBuildPages(ParticleManager* manager) {
    particle_ManagerReleasePages(manager);
    loading_Tick();

    std::vector<ParticleTexture*> waiting;
    for (ParticleTexture* texture : manager->textures) {
        particle_ManagerReadTextureSize(manager, texture);
        loading_Tick();
        if (texture->width <= 0) continue;
        // Such a texture fits no page, and would open new pages for ever.
        if (texture->width > kPtlPageSide || texture->height <= 0 || texture->height > kPtlPageSide) {
            particle_ManagerMessage(manager, "particle texture %s is %d x %d: left out, a page is %d a side",
                                    texture->name, texture->width, texture->height, kPtlPageSide);
            continue;
        }
        waiting.push_back(texture);
    }
    std::stable_sort(waiting.begin(), waiting.end(),
                     [](const ParticleTexture* a, const ParticleTexture* b) { return a->width > b->width; });

    std::vector<uint32_t> pixels;
    while (!waiting.empty()) {
        auto* page = new ParticlePage;
        page->Init(waiting.front()->blendMode);
        manager->pages.push_back(page);
        pixels.assign(static_cast<size_t>(kPtlPageSide) * kPtlPageSide, 0u);
        std::vector<ParticleTexture*> later;
        for (ParticleTexture* texture : waiting) {
            loading_Tick();
            if (!page->Place(texture)) {
                later.push_back(texture);
                continue;
            }
            RgbaImage image;
            if (readTextureFile(manager, texture, false, &image)) copyIntoPage(texture, image, pixels.data());
        }
        createPageTexture(page, pixels.data(), manager->pages.size());
        waiting.swap(later);
    }
    return true;
}
