// The particle manager's texture records and pages: what the pages are built
// from and the message hook that reports what was left out.
#pragma once

#include <cstdint>
#include <vector>

#include "particles/ptl_data.h"
#include "particles/ptl_page.h"

struct ParticleManager;

// hook(manager, kind, data, user value) -> answer; kind 5 is a text message.
using PtlMessageHook = int32_t (*)(ParticleManager* manager, int32_t kind, void* data, uintptr_t user);
constexpr int32_t kPtlMessageText = 5;
constexpr int32_t kPtlMessageSize = 512;

struct ParticleManager {
    std::vector<ParticlePage*> pages;       // owned
    std::vector<ParticleTexture*> textures;  // owned, one per (file name, blend mode)
    PtlMessageHook messageHook = nullptr;
    uintptr_t messageUser = 0;
    char textureFolder[kPtlTextureSize] = "";  // ends in "/" when not empty
};

// Formats a text message (kind 5) for the hook; nothing without one.
void particle_ManagerMessage(ParticleManager* manager, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// The texture's width and height from its file's header (textureFolder +
// name); false, and the size 0 x 0, when it cannot be read.
bool particle_ManagerReadTextureSize(ParticleManager* manager, ParticleTexture* texture);
// Packs every texture record into pages of 512 x 512, one blend mode per
// page, the widest first (equal widths in list order), and makes each page's
// texture from its pixels. Records whose file cannot be read, and those over
// 512 a side, get no page; the latter are reported. Always true.
bool particle_ManagerBuildPages(ParticleManager* manager);
// Every page's texture and record released; no record has a page.
void particle_ManagerReleasePages(ParticleManager* manager);
// The page's texture released, and the record when asked.
void particle_PageDestroy(ParticlePage* page, bool freeRecord);
