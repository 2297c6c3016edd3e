// The texture object: its life on the list of live textures, lookup by
// cache name, binding with its sampler states, and the texture-memory
// statistics.
#include "gfx/glib2/gtexture.h"

#include <cstring>
#include <unordered_set>

#include "gfx/glib2/genvcube.h"
#include "gfx/glib2/ghw_local.h"
#include "gfx/glib2/gtexture_local.h"

namespace {

// Process lifetime: the live list (emptied by GTexture::DestroyAll) with a
// set of the same textures for the constant-time liveness test that images
// and fonts make per draw, the size limit of the device and the statistics.
struct TextureModule {
    GTexture* head = nullptr;
    std::unordered_set<const GTexture*> live;
    uint32_t maxSide = 2048;
    uint32_t liveBytes = 0;
    uint32_t frameBytes = 0;
};
TextureModule s_tex;

const char* texture_CacheName(const GTexture* t) { return t->longName != nullptr ? t->longName : t->name; }

}  // namespace

void gtexture_ResetProcess() {
    GTexture::DestroyAll();
    s_tex = TextureModule{};
}

GTexture::GTexture(const char* cacheName)
    : header(kGTexture),
      texture(nullptr),
      width(0),
      height(0),
      flags(0),
      byteSize(0),
      lastFrame(0),
      name{},
      mipLevels(0),
      next(s_tex.head),
      longName(nullptr) {
    if (cacheName == nullptr) cacheName = "";
    const size_t n = std::strlen(cacheName);
    // A name that does not fit is kept whole beside the cut one, so that it
    // is never taken for another name that shares its first 63 characters.
    if (n >= kGTextureNameSize) {
        longName = new char[n + 1];
        std::memcpy(longName, cacheName, n + 1);
    }
    const size_t kept = n < kGTextureNameSize ? n : kGTextureNameSize - 1;
    std::memcpy(name, cacheName, kept);
    name[kept] = '\0';
    s_tex.head = this;
    s_tex.live.insert(this);
}

GTexture::~GTexture() {
    gtexture_SubLiveBytes(byteSize);
    s_tex.live.erase(this);
    if (texture != nullptr) texture->Release();
    for (GTexture** p = &s_tex.head; *p != nullptr; p = &(*p)->next) {
        if (*p == this) {
            *p = next;
            break;
        }
    }
    delete[] longName;
}

void GTexture::GetSize(int32_t* w, int32_t* h) const {
    if (w != nullptr) *w = width;
    if (h != nullptr) *h = height;
}

void GTexture::SetFlags(uint32_t f) { flags = f; }

void GTexture::CountUse(uint32_t frame) { gtexture_CountFrameUse(&lastFrame, frame, byteSize); }

void GTexture::Select(GObject* object, int32_t stage) {
    if (object == nullptr) return;
    if (object->kind == kGTexture) {
        GTexture* t = reinterpret_cast<GTexture*>(object);
        if (IsLive(t)) t->Bind(stage);
    } else if (object->kind == kGEnvCube) {
        GEnvCube* c = reinterpret_cast<GEnvCube*>(object);
        if (GEnvCube::IsLive(c)) c->Bind(stage);
    }
}

void GTexture::WantSampler(uint32_t stage) const {
    if (stage > 3) return;
    RenderStateSet& w = ghw_Object.m_Wanted;
    w.stageFilter[stage] = (flags & GTF_POINT) != 0 ? 0 : 1;
    w.stageClamp[stage] = (flags & GTF_CLAMP) != 0 ? 1 : 0;
}

void GTexture::Bind(int32_t stage) {
    if (stage < 0 || stage > 3) return;
    CountUse(ghw_Object.m_FrameNumber);
    if (gfx8::Device* d = ghw_Object.m_pDevice; d != nullptr)
        d->SetTexture(static_cast<uint32_t>(stage), texture);
    WantSampler(static_cast<uint32_t>(stage));
    Ghw::FlushRenderState();
}

bool GTexture::IsLive(const GTexture* t) { return t != nullptr && s_tex.live.count(t) != 0; }

bool GTexture::IsLive(const GObjectRef& ref) {
    const auto* t = static_cast<const GTexture*>(ref.object);
    return IsLive(t) && gobject_Same(ref, &t->header);
}

GTexture* GTexture::FindByName(const char* cacheName) {
    if (cacheName == nullptr) return nullptr;
    for (GTexture* p = s_tex.head; p != nullptr; p = p->next)
        if (std::strcmp(texture_CacheName(p), cacheName) == 0) return p;
    return nullptr;
}

int32_t GTexture::GetSize(const GTexture* t, int32_t* w, int32_t* h) {
    if (!IsLive(t)) return kGhwNotLive;
    t->GetSize(w, h);
    return kGhwOk;
}

int32_t GTexture::Release(GTexture* t) {
    if (!IsLive(t)) return kGhwNotLive;
    delete t;
    return kGhwOk;
}

// Each texture takes its own bytes off the live total: the cube maps' stay.
void GTexture::DestroyAll() {
    while (s_tex.head != nullptr) delete s_tex.head;
}

void GTexture::SetMaxSize(uint32_t maxWidth, uint32_t) { s_tex.maxSide = maxWidth; }

void GTexture::ResetFrameStats() { s_tex.frameBytes = 0; }

uint32_t GTexture::LiveBytes() { return s_tex.liveBytes; }

uint32_t GTexture::FrameBytes() { return s_tex.frameBytes; }

// What the loading half of the module shares with this one.
uint32_t gtexture_MaxSide() { return s_tex.maxSide; }

void gtexture_AddLiveBytes(uint32_t bytes) { s_tex.liveBytes += bytes; }

void gtexture_SubLiveBytes(uint32_t bytes) { s_tex.liveBytes -= bytes; }

void gtexture_CountFrameUse(uint32_t* last, uint32_t frame, uint32_t bytes) {
    if (*last == frame) return;
    *last = frame;
    s_tex.frameBytes += bytes;
}
