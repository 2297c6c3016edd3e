/*
 * Makes and tears down a manager whose lists own the definitions, live effects, texture records
 * and pages. Texture records are shared and counted by acquire and release; building pages
 * measures each record from its file header, packs the records by blend mode and width, then reads
 * the whole pictures into a page buffer. Effects are made from a definition into the live list and
 * ended by KillAll, which asks the hook, or by Destroy, which does not. A failed creation goes
 * through the same teardown as a finished manager, so the teardown accepts one that is partly
 * built.
 */
#include "particles/ptl_manager.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "gfx/glib2/gtexture.h"
#include "mission/mission.h"
#include "particles/ptl_tga.h"
#include "runtime/ascii.h"

namespace {

// The file of the texture, header only or whole.
bool readTextureFile(const ParticleManager* manager, const ParticleTexture* texture, bool headerOnly,
                     RgbaImage* image) {
    char path[kPtlTextureSize * 2];
    std::snprintf(path, sizeof path, "%s%s", manager->textureFolder, texture->name);
    return ptl_ImageLoadTga(image, path, headerOnly);
}

// The picture's rows into the page buffer at the texture's rectangle; a
// picture that is not the recorded size is cut to the rectangle.
void copyIntoPage(const ParticleTexture* texture, RgbaImage* image, uint32_t* pagePixels) {
    // Place stored these as pixel / side. With a side of 512, a power of two, the division is
    // exact in float, so 100 / 512 * 512 gives 100 again and the cast loses no pixel.
    const int32_t x0 = static_cast<int32_t>(texture->uStart * kPtlPageSide);
    const int32_t y0 = static_cast<int32_t>(texture->vStart * kPtlPageSide);
    // The rectangle was sized from an earlier header read, so the smaller of both sizes keeps the
    // copy inside the rectangle and inside the picture.
    const int32_t w = std::min(texture->width, image->width);
    const int32_t h = std::min(texture->height, image->height);
    const uint32_t* pixels = ptl_ImageLockPixels(image);
    // Source rows step by the picture's full width even when fewer pixels are copied. Row 2 of a
    // texture at x 100, y 50 lands at (50 + 2) * 512 + 100 = 26724.
    if (pixels)
        for (int32_t r = 0; r < h; ++r)
            std::copy_n(pixels + static_cast<size_t>(r) * image->width, w,
                        pagePixels + static_cast<size_t>(y0 + r) * kPtlPageSide + x0);
    ptl_ImageUnlockPixels(image);
}

}  // namespace

void particle_ManagerMessage(ParticleManager* manager, const char* format, ...) {
    // Without a hook the arguments are never formatted.
    if (!manager->messageHook) return;
    char text[kPtlMessageSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The text is cut to the buffer and lives on this stack frame, so a hook that wants to keep it
    // must copy it.
    manager->messageHook(manager, kPtlMessageText, text, manager->messageUser);
}

ParticleTexture* particle_ManagerAcquireTexture(ParticleManager* manager, const char* name,
                                                uint32_t blendMode) {
    // The blend mode is part of the key because a page holds a single mode: one file used in two
    // modes needs two records and two places.
    for (ParticleTexture* texture : ptl_ListValues<ParticleTexture>(&manager->textures))
        if (texture->blendMode == blendMode && ascii_SameIgnoringCase(texture->name, name)) {
            ++texture->references;
            return texture;
        }
    auto* texture = new ParticleTexture{};
    std::snprintf(texture->name, sizeof texture->name, "%s", name);
    texture->blendMode = blendMode;
    texture->references = 1;
    if (!ptl_ListAppend(&manager->textures, texture)) {
        delete texture;
        return nullptr;
    }
    return texture;
}

void particle_ManagerReleaseTexture(ParticleManager* manager, ParticleTexture* texture) {
    // Only the call that brings the count to zero goes on to free the record; null is accepted.
    // The rectangle on its page is not given back here, so that room returns only when the pages
    // are rebuilt.
    if (!texture || --texture->references > 0) return;
    ptl_ListRemove(&manager->textures, ptl_ListFind(&manager->textures, texture));
    delete texture;
}

bool particle_ManagerReadTextureSize(ParticleManager* manager, ParticleTexture* texture) {
    RgbaImage image;
    const bool read = readTextureFile(manager, texture, true, &image);
    // A failed read overwrites an older size with 0, which is how BuildPages recognises a texture
    // to leave out.
    texture->width = read ? image.width : 0;
    texture->height = read ? image.height : 0;
    return read;
}

void particle_PageDestroy(ParticlePage* page, bool freeRecord) {
    page->ReleaseTexture();
    if (freeRecord) delete page;
}

void particle_ManagerReleasePages(ParticleManager* manager) {
    for (PtlListNode* node = ptl_ListFirstNode(&manager->pages, false); node;) {
        // The successor is read first, as the node leaves the list in the next statement.
        PtlListNode* next = ptl_ListPeek(node);
        particle_PageDestroy(static_cast<ParticlePage*>(ptl_ListRemove(&manager->pages, node)), true);
        node = next;
    }
    // The records outlive the pages, so their pointers are cleared to keep them from naming freed
    // pages.
    for (ParticleTexture* texture : ptl_ListValues<ParticleTexture>(&manager->textures))
        texture->page = nullptr;
}

bool particle_ManagerBuildPages(ParticleManager* manager) {
    // Starting from no pages makes a repeated call a full rebuild, and leaves every record skipped
    // below without a page.
    particle_ManagerReleasePages(manager);
    loading_Tick();

    std::vector<ParticleTexture*> waiting;
    for (ParticleTexture* texture : ptl_ListValues<ParticleTexture>(&manager->textures)) {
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
    // Wide textures are placed while the page is still empty, and narrower ones fill what remains.
    std::stable_sort(waiting.begin(), waiting.end(),
                     [](const ParticleTexture* a, const ParticleTexture* b) { return a->width > b->width; });

    std::vector<uint32_t> pixels;
    // Each pass opens one page in the mode of the widest texture waiting. That texture fits an
    // empty page, so every pass places at least one and the loop ends. Squares of 512 (mode 0),
    // 256 (mode 1) and 128 (mode 0) take three pages: the first is full after the 512, the second
    // takes only mode 1, the third gets the 128.
    while (!waiting.empty()) {
        auto* page = new ParticlePage;
        page->Init(waiting.front()->blendMode);
        if (!ptl_ListAppend(&manager->pages, page)) {
            // The list did not take the page, so it is freed here; pages finished in earlier
            // passes stay in use.
            particle_PageDestroy(page, true);
            return false;
        }
        // The buffer is shared by all passes, so it is zeroed to keep the last page's pixels out
        // of this one.
        pixels.assign(static_cast<size_t>(kPtlPageSide) * kPtlPageSide, 0u);
        std::vector<ParticleTexture*> later;
        for (ParticleTexture* texture : waiting) {
            loading_Tick();
            if (!page->Place(texture)) {
                later.push_back(texture);
                continue;
            }
            RgbaImage image;
            // If the whole picture cannot be read although its header could, the texture keeps its
            // place and the rectangle stays zero.
            if (readTextureFile(manager, texture, false, &image))
                copyIntoPage(texture, &image, pixels.data());
        }
        // The page is already in the list, so the first one gets number 1.
        page->CreateTexture(pixels.data(), static_cast<uint32_t>(ptl_ListCount(&manager->pages)));
        // Textures were set aside in sorted order, so the front is again the widest.
        waiting.swap(later);
    }
    return true;
}

void particle_ManagerDestroy(ParticleManager* manager) {
    for (ParticleEffect* effect : ptl_ListValues<ParticleEffect>(&manager->effects)) {
        for (ParticleSystem* system : ptl_ListValues<ParticleSystem>(&effect->systems)) delete system;
        delete effect;
    }
    ptl_ListClear(&manager->effects);
    for (ParticleDef* def : ptl_ListValues<ParticleDef>(&manager->particleDefs)) delete def;
    for (EffectDef* def : ptl_ListValues<EffectDef>(&manager->effectDefs)) delete def;
    for (TableDef* def : ptl_ListValues<TableDef>(&manager->tableDefs)) delete def;
    for (SystemFactory* factory : ptl_ListValues<SystemFactory>(&manager->factories)) delete factory;
    ptl_ListClear(&manager->particleDefs);
    ptl_ListClear(&manager->effectDefs);
    ptl_ListClear(&manager->tableDefs);
    ptl_ListClear(&manager->factories);
    // The indices hold bare pointers to the definitions just deleted, so they are emptied with the
    // lists.
    manager->ids.clear();
    manager->particleIndex.clear();
    manager->effectIndex.clear();
    // This walks the texture records to clear their page pointers, so it has to run before the
    // records are deleted.
    particle_ManagerReleasePages(manager);
    for (ParticleTexture* texture : ptl_ListValues<ParticleTexture>(&manager->textures)) delete texture;
    ptl_ListClear(&manager->textures);
    // After a creation that failed half way some arrays were never made; those have no heap and
    // are passed over.
    for (PtlArray* array :
         {&manager->collected, &manager->collectedOrder, &manager->depths, &manager->depthIndices})
        if (array->heap) ptl_ArrayFree(array);
    mem_ReleaseHeap(&manager->particlePool);
}

ParticleManager* particle_ManagerCreate(MemHeap* arrays) {
    auto* manager = new (std::nothrow) ParticleManager;
    if (!manager) return nullptr;
    // The lists are set up before anything that can fail, because the teardown on failure walks
    // them.
    ptl_ListInit(&manager->factories, arrays);
    ptl_ListInit(&manager->effects, arrays);
    for (PtlList* list : {&manager->effectDefs, &manager->particleDefs, &manager->tableDefs, &manager->pages,
                          &manager->textures})
        ptl_ListInit(list, arrays);
    // The chain stops at the first failure, leaving the later arrays without a heap.
    const bool made =
        ptl_ArrayInit(&manager->collected, arrays, kPtlRenderEntrySize, kPtlCollectedFirst) &&
        ptl_ArrayInit(&manager->collectedOrder, arrays, sizeof(void*), kPtlCollectedFirst) &&
        ptl_ArrayInit(&manager->depths, arrays, kPtlDepthEntrySize, kPtlDepthsFirst) &&
        ptl_ArrayInit(&manager->depthIndices, arrays, sizeof(uint16_t), kPtlDepthsFirst) &&
        mem_InitHeap(&manager->particlePool, kPtlPoolFirstId, kPtlPoolSize, "particle pool") == 0;
    if (!made) {
        particle_ManagerDelete(manager);
        return nullptr;
    }
    // With no predicate, the masks alone decide whether this base class serves a definition.
    particle_ManagerRegisterSystemType(manager, particle_CreateSystem, nullptr, kPtlBaseFlags, kPtlBaseMoves,
                                       0);
    return manager;
}

void particle_ManagerDelete(ParticleManager* manager) {
    if (!manager) return;
    particle_ManagerDestroy(manager);
    delete manager;
}

ParticleEffect* particle_ManagerCreateEffect(ParticleManager* manager, EffectDef* def, const Float3* position,
                                             const Float3* direction, bool selfEmitting) {
    if (!def) return nullptr;
    ParticleEffect* effect = def->CreateEffect();
    if (!effect) return nullptr;
    if (!ptl_ListAppend(&manager->effects, effect)) {
        particle_SystemDestroy(effect);
        delete effect;
        return nullptr;
    }
    // The hook hears of the effect before its systems are set up.
    if (manager->messageHook)
        manager->messageHook(manager, kPtlMessageEffectMade, effect, manager->messageUser);
    const SystemInitParams params{*position, *direction, selfEmitting ? 1u : 0u, 1.0f, 0u};
    // A system's Init appends its child to the list: the members are those
    // there before the first Init.
    const PtlListNode* last = effect->systems.tail.previous;
    for (PtlListNode* node = ptl_ListFirstNode(&effect->systems, false); node;
         node = node == last ? nullptr : ptl_ListPeek(node)) {
        auto* system = static_cast<ParticleSystem*>(node->value);
        if (!system->isChild && !system->initialised) system->Init(&params, effect);
    }
    particle_SystemSetDirection(effect, direction);
    return effect;
}

int32_t particle_ManagerKillAll(ParticleManager* manager) {
    const auto ask = [manager](int32_t kind, void* data) {
        // Without a hook the answer is 1, so everything is destroyed.
        return manager->messageHook ? manager->messageHook(manager, kind, data, manager->messageUser) : 1;
    };
    while (ptl_ListCount(&manager->effects) > 0) {
        // The effect is taken off before the hook is asked, so the loop advances even on answer 0.
        // Such an effect stays alive with its systems, and the manager no longer frees it.
        auto* effect = static_cast<ParticleEffect*>(
            ptl_ListRemove(&manager->effects, ptl_ListFirstNode(&manager->effects, false)));
        if (ask(kPtlMessageEffectEnds, effect) == 0) continue;
        while (ptl_ListCount(&effect->systems) > 0) {
            auto* system = static_cast<ParticleSystem*>(
                ptl_ListRemove(&effect->systems, ptl_ListFirstNode(&effect->systems, false)));
            // A system answered with 0 is likewise off the effect's list already and survives the
            // effect.
            if (ask(kPtlMessageSystemEnds, system) != 0) delete system;
        }
        particle_SystemDestroy(effect);
        delete effect;
    }
    return 0;
}

int32_t particle_ManagerEffectCount(const ParticleManager* manager) {
    return ptl_ListCount(&manager->effects);
}

ParticleEffect* particle_ManagerEffectAt(const ParticleManager* manager, int32_t i) {
    return ptl_ListNthValue<ParticleEffect>(&manager->effects, i);
}

// Create gives all the manager's lists the same heap, so the effects' list can answer for the
// others.
MemHeap* particle_ManagerListHeap(const ParticleManager* manager) { return manager->effects.heap; }
