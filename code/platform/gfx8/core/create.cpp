// Creating resources, and copies between their shadows.
#include <new>

#include "platform/gfx8/core/core.h"
#include "platform/gfx8/core/format.h"

namespace gfx8 {

namespace {

// Each public creation call clears the caller's pointer, checks the request against the caps, the
// profile and fixed limits, then builds a record with a CPU shadow. The record is linked into the
// device before the executor hears of it, and a refusal there unlinks and frees it again. The call
// is noted last and only on success, when the id and the final arguments are known. CopyRects
// works on the same shadows: it checks all rectangles, then copies each one and tells the executor
// which part of the destination changed.
constexpr uint64_t kMaxShadowBytes = 1ull << 30;
// Bounds render targets, depth surfaces and image surfaces; textures go by the caps or the profile
// instead. At four bytes a texel with unpadded rows, 16384 x 16384 is exactly 1 << 30 bytes, which
// still passes kMaxShadowBytes.
constexpr uint32_t kMaxSurfaceSide = 16384;
constexpr uint32_t kMaxBufferBytes = 256u << 20;
constexpr uint32_t kBufferUsage = USAGE_WRITEONLY | USAGE_SOFTWAREPROCESSING | USAGE_DYNAMIC | 0x1E0u;

// v & (v - 1) clears the lowest set bit, so 64 gives 0 and passes, while 96 leaves 64 and fails.
// Zero would also give 0, hence the separate test.
bool isPow2(uint32_t v) { return v && !(v & (v - 1)); }

// Size rules of textures and cube textures in the video pools; SYSTEMMEM
// textures may be larger.
bool textureSizeOk(const DeviceCore& c, uint32_t w, uint32_t h, uint32_t pool) {
    // Must come first: the ratio test below divides by both sides.
    if (w == 0 || h == 0) return false;
    if (pool == POOL_SYSTEMMEM) {
        const uint32_t max = c.profile.maxSystemMemTextureSize;
        return w <= max && h <= max;
    }
    if (w > c.caps.MaxTextureWidth || h > c.caps.MaxTextureHeight) return false;
    const uint32_t ratio = c.caps.MaxTextureAspectRatio;
    // The division truncates, so with a ratio of 8 both 1024 x 128 and 1100 x 128 pass (each gives
    // 8) and 2048 x 128 gives 16 and fails. A ratio of 0 turns the test off.
    if (ratio && (w / h > ratio || h / w > ratio)) return false;
    if ((c.caps.TextureCaps & PTEXTURECAPS_POW2) && (!isPow2(w) || !isPow2(h))) return false;
    return true;
}

}  // namespace

bool profile_TextureFormatOk(const Profile& p, uint32_t usage, uint32_t pool, Format f) {
    // Render target usage decides before the pool does; without it, system memory accepts the
    // formats of either list.
    if (usage & USAGE_RENDERTARGET) return profile_Has(p.renderTargetFormats, f);
    if (pool == POOL_SYSTEMMEM)
        return profile_Has(p.textureFormats, f) || profile_Has(p.renderTargetFormats, f);
    return profile_Has(p.textureFormats, f);
}

// Makes the record and its shadow only: linking it and telling the executor are left to the
// caller, who owns the result. Null stands for a size that is zero or too large as well as for
// failed memory, so callers can't tell these apart.
Surface* DeviceCore::newSurface(uint32_t w, uint32_t h, Format f, uint32_t usage, uint32_t pool, uint32_t ms,
                                bool lockable, bool cleared) {
    // The upper limit also keeps the later cast of size to 32 bits for the description lossless.
    const uint64_t size = fmt_LevelSize(f, w, h);
    if (size == 0 || size > kMaxShadowBytes) return nullptr;
    Surface* s = new (std::nothrow) Surface;
    if (!s) return nullptr;
    // The trailing () is what zeroes the bytes. Without it they are indeterminate, and reading one
    // before it is written is undefined.
    s->bits_.reset(cleared ? new (std::nothrow) uint8_t[size]() : new (std::nothrow) uint8_t[size]);
    if (!s->bits_) {
        delete s;
        return nullptr;
    }
    s->type_ = RTYPE_SURFACE;
    s->pool_ = pool;
    s->usage_ = usage;
    s->format_ = f;
    // The id is taken only once memory is secured, so a failed allocation here uses none up.
    s->id_ = nextId++;
    s->dev_ = this;
    s->desc_ = {f, RTYPE_SURFACE, usage, pool, static_cast<uint32_t>(size), ms, w, h};
    s->pitch_ = fmt_Pitch(f, w);
    s->lockable_ = lockable;
    return s;
}

// Makes a standalone surface with a cleared shadow. *out is written only on success, so callers
// set it to null beforehand.
int32_t DeviceCore::createSurface(uint32_t w, uint32_t h, Format f, uint32_t usage, uint32_t pool,
                                  uint32_t ms, bool lockable, Surface** out) {
    Surface* s = newSurface(w, h, f, usage, pool, ms, lockable);
    if (!s) return pool == POOL_SYSTEMMEM ? ERR_OUTOFMEMORY : ERR_OUTOFVIDEOMEMORY;
    link(s);
    const int32_t r = exec->CreateResource(s);
    // Unlink before freeing, or the device's resource list would keep a pointer to a dead surface.
    if (r != OK) {
        unlink(s);
        CoreAccess::Destroy(s);
        return r;
    }
    *out = s;
    return OK;
}

// Fills a texture the caller has allocated and still owns: on failure it is left unlinked, perhaps
// with only some of its levels, and the caller destroys it.
int32_t DeviceCore::createTextureObject(BaseTexture* t, uint32_t type, uint32_t w, uint32_t h, uint32_t faces,
                                        uint32_t levels, uint32_t usage, Format f, uint32_t pool,
                                        bool cleared) {
    t->type_ = type;
    t->pool_ = pool;
    t->usage_ = usage;
    t->format_ = f;
    // Taken before the levels take theirs, so the texture has the lowest id of its group: with
    // nextId at 5, a 2D texture of three levels gets 5 and its levels 6, 7 and 8.
    t->id_ = nextId++;
    // One flat array, face by face, zeroed so that slots not yet filled are null if a level fails.
    // With 4 levels, face 2 level 3 sits at 2 * 4 + 3 = 11, the index CoreAccess::LevelSurface
    // uses.
    t->surfaces_.reset(new (std::nothrow) Surface*[faces * levels]());
    if (!t->surfaces_) return ERR_OUTOFMEMORY;
    t->faces_ = faces;
    t->levels_ = levels;
    // Levels of the video pools are written by copies and rendering, not locks.
    const bool lockable = pool != POOL_DEFAULT;
    for (uint32_t face = 0; face < faces; ++face) {
        for (uint32_t level = 0; level < levels; ++level) {
            Surface* s = newSurface(fmt_LevelExtent(w, level), fmt_LevelExtent(h, level), f, usage, pool, 0,
                                    lockable, cleared);
            if (!s) return pool == POOL_SYSTEMMEM ? ERR_OUTOFMEMORY : ERR_OUTOFVIDEOMEMORY;
            // The container makes CoreAccess::Owner lead from the level to the texture, whose
            // count they share. Levels are therefore not linked or announced to the executor one
            // by one; that happens once, for the texture.
            s->container_ = t;
            s->face_ = face;
            s->level_ = level;
            t->surfaces_[face * levels + level] = s;
        }
    }
    link(t);
    const int32_t r = exec->CreateResource(t);
    // Only the link is undone here. createTexture destroys the object on any error, so freeing it
    // here too would free it twice.
    if (r != OK) unlink(t);
    return r;
}

// Both texture kinds: the checks, then the texture with every level.
template <class T>
static int32_t createTexture(DeviceCore& c, uint32_t type, uint32_t w, uint32_t h, uint32_t* levels,
                             uint32_t usage, Format format, uint32_t pool, T** out, bool cleared = true) {
    if (!out) return ERR_INVALIDCALL;
    *out = nullptr;
    if (type == RTYPE_CUBETEXTURE && !(c.caps.TextureCaps & PTEXTURECAPS_CUBEMAP)) return ERR_INVALIDCALL;
    // The pool test relies on the numeric order of the pools, and render target is the one usage
    // bit a texture may carry.
    if (pool > POOL_SYSTEMMEM || (usage & ~USAGE_RENDERTARGET)) return ERR_INVALIDCALL;
    if ((usage & USAGE_RENDERTARGET) && pool != POOL_DEFAULT) return ERR_INVALIDCALL;
    if (!profile_TextureFormatOk(c.profile, usage, pool, format) || !textureSizeOk(c, w, h, pool))
        return ERR_INVALIDCALL;
    const uint32_t full = fmt_FullChain(w, h);
    if (*levels > full) return ERR_INVALIDCALL;
    // Written back through the pointer so that the entry points note the real count. If the full
    // chain is 9 levels, a request for 0 becomes 9 and one for 10 has already been refused.
    if (*levels == 0) *levels = full;
    T* t = CoreAccess::New<T>();
    if (!t) return ERR_OUTOFMEMORY;
    const uint32_t faces = type == RTYPE_CUBETEXTURE ? 6 : 1;
    const int32_t r = c.createTextureObject(t, type, w, h, faces, *levels, usage, format, pool, cleared);
    if (r != OK) {
        CoreAccess::Destroy(t);
        return r;
    }
    *out = t;
    return OK;
}

// Both texture entries: the texture made, and the call noted.
static int32_t createTexture2D(DeviceCore& c, uint32_t width, uint32_t height, uint32_t levels,
                               uint32_t usage, Format format, uint32_t pool, Texture** texture,
                               bool cleared) {
    // levels is this function's own copy; passing its address lets the note below show the
    // resolved count.
    const int32_t r =
        createTexture(c, RTYPE_TEXTURE, width, height, &levels, usage, format, pool, texture, cleared);
    // OK guarantees that texture and *texture are both set, so the id can be read.
    if (r == OK)
        c.note(Method::CreateTexture, {CoreAccess::Id(*texture), width, height, levels, usage, format, pool});
    return r;
}

int32_t Device::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                              uint32_t pool, Texture** texture) {
    return createTexture2D(*core_, width, height, levels, usage, format, pool, texture, true);
}

int32_t core_CreateTextureToFill(Device* d, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                 Format format, uint32_t pool, Texture** texture) {
    return createTexture2D(*CoreAccess::Core(d), width, height, levels, usage, format, pool, texture, false);
}

// Passing edge for both sides means the aspect ratio can't fail, but the size limit and any
// power-of-two rule still apply.
int32_t Device::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, Format format,
                                  uint32_t pool, CubeTexture** texture) {
    const int32_t r =
        createTexture(*core_, RTYPE_CUBETEXTURE, edge, edge, &levels, usage, format, pool, texture);
    if (r == OK)
        core_->note(Method::CreateCubeTexture, {CoreAccess::Id(*texture), edge, levels, usage, format, pool});
    return r;
}

// Both buffer kinds: the checks and the shadow.
static int32_t createBuffer(DeviceCore& c, Buffer* b, uint32_t type, uint32_t length, uint32_t usage,
                            Format f, uint32_t fvf, uint32_t pool) {
    // The entry points pass on the result of New untested, so running out of memory for the record
    // is caught here. This function takes over b: after any error it has been freed and the caller
    // must not touch it.
    if (!b) return ERR_OUTOFMEMORY;
    CoreAccess::InitBuffer(b, type, length, usage, f, fvf, pool, c.nextId++);
    if (!CoreAccess::Bits(b)) {
        CoreAccess::Destroy(b);
        return ERR_OUTOFMEMORY;
    }
    c.link(b);
    const int32_t r = c.exec->CreateResource(b);
    if (r != OK) {
        c.unlink(b);
        CoreAccess::Destroy(b);
    }
    return r;
}

int32_t Device::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                                   VertexBuffer** buffer) {
    DeviceCore& c = *core_;
    if (!buffer) return ERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0 || length > kMaxBufferBytes || pool > POOL_SYSTEMMEM || (usage & ~kBufferUsage))
        return ERR_INVALIDCALL;
    // A code of 0 declares no layout and skips the test. Otherwise at least one whole vertex must
    // fit: if the layout takes 24 bytes, a length of 23 fails and 24 passes.
    if (fvf) {
        const uint32_t size = vfmt_FvfSize(fvf);
        if (size == 0 || length < size) return ERR_INVALIDCALL;
    }
    VertexBuffer* b = CoreAccess::New<VertexBuffer>();
    const int32_t r = createBuffer(c, b, RTYPE_VERTEXBUFFER, length, usage, FMT_VERTEXDATA, fvf, pool);
    if (r != OK) return r;
    *buffer = b;
    c.note(Method::CreateVertexBuffer, {CoreAccess::Id(b), length, usage, fvf, pool});
    return OK;
}

int32_t Device::CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, uint32_t pool,
                                  IndexBuffer** buffer) {
    DeviceCore& c = *core_;
    if (!buffer) return ERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0 || length > kMaxBufferBytes || pool > POOL_SYSTEMMEM || (usage & ~kBufferUsage) ||
        (format != FMT_INDEX16 && format != FMT_INDEX32))
        return ERR_INVALIDCALL;
    IndexBuffer* b = CoreAccess::New<IndexBuffer>();
    const int32_t r = createBuffer(c, b, RTYPE_INDEXBUFFER, length, usage, format, 0, pool);
    if (r != OK) return r;
    *buffer = b;
    c.note(Method::CreateIndexBuffer, {CoreAccess::Id(b), length, usage, format, pool});
    return OK;
}

int32_t Device::CreateRenderTarget(uint32_t width, uint32_t height, Format format, uint32_t multiSample,
                                   int32_t lockable, Surface** surface) {
    DeviceCore& c = *core_;
    if (!surface) return ERR_INVALIDCALL;
    *surface = nullptr;
    if (width == 0 || height == 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide)
        return ERR_INVALIDCALL;
    // A format in either list will do, so a back buffer format is accepted even where it isn't
    // listed for render targets.
    if (!profile_Has(c.profile.renderTargetFormats, format) &&
        !profile_Has(c.profile.backBufferFormats, format))
        return ERR_INVALIDCALL;
    if (root_CheckMultiSample(c.profile, format, multiSample) != OK) return ERR_INVALIDCALL;
    const int32_t r = c.createSurface(width, height, format, USAGE_RENDERTARGET, POOL_DEFAULT, multiSample,
                                      lockable != 0, surface);
    if (r != OK) return r;
    c.note(Method::CreateRenderTarget, {CoreAccess::Id(*surface), width, height, format, multiSample,
                                        static_cast<uint32_t>(lockable != 0)});
    return OK;
}

int32_t Device::CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format,
                                          uint32_t multiSample, Surface** surface) {
    DeviceCore& c = *core_;
    if (!surface) return ERR_INVALIDCALL;
    *surface = nullptr;
    if (width == 0 || height == 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide)
        return ERR_INVALIDCALL;
    if (!profile_Has(c.profile.depthFormats, format)) return ERR_INVALIDCALL;
    if (root_CheckMultiSample(c.profile, format, multiSample) != OK) return ERR_INVALIDCALL;
    // Lockability follows from the format alone; the caller has no say in it.
    const int32_t r = c.createSurface(width, height, format, USAGE_DEPTHSTENCIL, POOL_DEFAULT, multiSample,
                                      format == FMT_D16_LOCKABLE, surface);
    if (r != OK) return r;
    c.note(Method::CreateDepthStencilSurface, {CoreAccess::Id(*surface), width, height, format, multiSample});
    return OK;
}

int32_t Device::CreateImageSurface(uint32_t width, uint32_t height, Format format, Surface** surface) {
    DeviceCore& c = *core_;
    if (!surface) return ERR_INVALIDCALL;
    *surface = nullptr;
    // The profile isn't consulted, only the side limits and whether the format counts as an image.
    if (width == 0 || height == 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide ||
        !fmt_IsImage(format))
        return ERR_INVALIDCALL;
    const int32_t r = c.createSurface(width, height, format, 0, POOL_SYSTEMMEM, 0, true, surface);
    if (r != OK) return r;
    c.note(Method::CreateImageSurface, {CoreAccess::Id(*surface), width, height, format});
    return OK;
}

int32_t Device::CopyRects(Surface* source, const Rect* rects, uint32_t count, Surface* dest,
                          const Point* points) {
    DeviceCore& c = *core_;
    // The null tests are needed because check() returns OK for null.
    if (!source || !dest || source == dest || c.check(source) != OK || c.check(dest) != OK)
        return ERR_INVALIDCALL;
    const SurfaceDesc& sd = CoreAccess::Desc(source);
    const SurfaceDesc& dd = CoreAccess::Desc(dest);
    if (sd.Format != dd.Format || !fmt_IsImage(sd.Format) || sd.MultiSampleType || dd.MultiSampleType)
        return ERR_INVALIDCALL;
    if (CoreAccess::IsLocked(source) || CoreAccess::IsLocked(dest)) return ERR_INVALIDCALL;
    // A list with no entries is an error, while a null list means the whole source and ignores
    // count.
    if (rects && count == 0) return ERR_INVALIDCALL;
    const uint32_t n = rects ? count : 1;
    const Rect whole{0, 0, static_cast<int32_t>(sd.Width), static_cast<int32_t>(sd.Height)};
    // Every rectangle is checked before anything is copied.
    auto destRect = [&](uint32_t i, const Rect& sr, Rect* dr) {
        // Without points each rectangle lands at its own source position. With points but no
        // rects, points[0] places the whole source.
        const Point p = points ? points[i] : Point{sr.left, sr.top};
        // Summed in 64 bits: x = 2147483600 plus a width of 100 would overflow 32 bits, but here
        // gives 2147483700 and is refused.
        const int64_t right = static_cast<int64_t>(p.x) + (sr.right - sr.left);
        const int64_t bottom = static_cast<int64_t>(p.y) + (sr.bottom - sr.top);
        if (right > INT32_MAX || bottom > INT32_MAX) return false;
        *dr = {p.x, p.y, static_cast<int32_t>(right), static_cast<int32_t>(bottom)};
        return surface_RectFits(*dr, dd);
    };
    for (uint32_t i = 0; i < n; ++i) {
        const Rect sr = rects ? rects[i] : whole;
        Rect dr;
        // The source rectangle is tested first, so destRect only takes the width and height of one
        // that lies inside the source.
        if (!surface_RectFits(sr, sd) || !destRect(i, sr, &dr)) return ERR_INVALIDCALL;
    }
    BaseTexture* dstOwner = CoreAccess::Container(dest);
    for (uint32_t i = 0; i < n; ++i) {
        const Rect sr = rects ? rects[i] : whole;
        Rect dr;
        // The result can be ignored because the first loop has already accepted this same
        // rectangle.
        destRect(i, sr, &dr);
        // Rendering happens in the executor, so a render target's shadow may be stale and this
        // part must be fetched before it is copied.
        if (sd.Usage & USAGE_RENDERTARGET) c.exec->ReadBack(source, sr);
        fmt_ConvertRect(sd.Format, surface_Address(source, sr.left, sr.top), CoreAccess::Pitch(source),
                        dd.Format, surface_Address(dest, dr.left, dr.top), CoreAccess::Pitch(dest),
                        static_cast<uint32_t>(sr.right - sr.left), static_cast<uint32_t>(sr.bottom - sr.top));
        // A texture level is reported under its texture, with face and level to locate it; a
        // standalone surface is reported as itself.
        c.exec->Upload({dstOwner ? static_cast<Resource*>(dstOwner) : dest, dest, CoreAccess::Face(dest),
                        CoreAccess::Level(dest), dr, 0, 0, 0});
    }
    // A whole-surface copy is noted with a count of 1 and no rectangle data. The destination
    // points are not part of the note.
    c.note(Method::CopyRects, {CoreAccess::Id(source), n, CoreAccess::Id(dest)}, rects,
           rects ? static_cast<uint32_t>(n * sizeof(Rect)) : 0);
    return OK;
}

}  // namespace gfx8
