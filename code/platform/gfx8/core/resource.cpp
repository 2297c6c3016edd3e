// Resource lifetime, reference counts and locks.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gfx8/core/core.h"
#include "platform/gfx8/core/format.h"
#include "platform/gfx8/core/report.h"

namespace gfx8 {

namespace {

// Process lifetime: records of released objects, kept in strict mode so that
// a later call through a stale pointer is caught; freed at exit.
struct Graveyard {
    // These are bare records: destroy() has already freed their bits and taken them off the
    // device's list.
    std::vector<Resource*> items;
    ~Graveyard() {
        for (Resource* r : items) CoreAccess::Destroy(r);
    }
} g_graveyard;

const char* kindName(uint32_t type) {
    switch (type) {
        case RTYPE_SURFACE:
            return "surface";
        case RTYPE_TEXTURE:
            return "texture";
        case RTYPE_CUBETEXTURE:
            return "cube texture";
        case RTYPE_VERTEXBUFFER:
            return "vertex buffer";
        case RTYPE_INDEXBUFFER:
            return "index buffer";
        default:
            return "object";
    }
}

}  // namespace

// References, life state and the device link are kept on the owner; a texture's level surfaces
// share those of the texture.
static Resource* ownerOf(Resource* r) { return CoreAccess::Owner(r); }

// The device of a usable object, else null (a released object is reported).
static DeviceCore* usable(Resource* owner) {
    if (CoreAccess::IsLive(owner)) return CoreAccess::Core(owner);
    if (CoreAccess::IsReleased(owner))
        gfx8_Report("use of a released %s (id %u)", kindName(owner->GetType()), CoreAccess::Id(owner));
    return nullptr;
}

int32_t DeviceCore::check(const Resource* r) const {
    // Null passes, so a caller that needs an object has to test for it itself.
    if (!r) return OK;
    const Resource* owner = ownerOf(const_cast<Resource*>(r));
    // life_ is 0 for a live object, 1 for one retired in strict mode and 2 for one that outlived
    // its device. Only state 1 is reported; state 2 and objects of another device are refused
    // silently.
    if (owner->life_ == 0 && owner->dev_ == this) return OK;
    if (owner->life_ == 1) gfx8_Report("use of a released %s (id %u)", kindName(owner->type_), owner->id_);
    return ERR_INVALIDCALL;
}

// Pushes r at the head of the device's list. It must not be in a list already, as its old links
// are overwritten.
void DeviceCore::link(Resource* r) {
    r->dev_ = this;
    r->next_ = resources;
    r->prev_ = nullptr;
    if (resources) resources->prev_ = r;
    resources = r;
}

void DeviceCore::unlink(Resource* r) {
    // Without a predecessor r is either the head or not listed at all; the second test keeps an
    // unlisted object from replacing the head.
    if (r->prev_)
        r->prev_->next_ = r->next_;
    else if (resources == r)
        resources = r->next_;
    if (r->next_) r->next_->prev_ = r->prev_;
    r->prev_ = r->next_ = nullptr;
}

// A reference taken by the device counts in both refs_ and holds_, so refs_ minus holds_ is the
// program's share, which Release relies on. Each hold needs exactly one drop.
void DeviceCore::hold(Resource* r) {
    r = ownerOf(r);
    ++r->refs_;
    ++r->holds_;
}

void DeviceCore::drop(Resource* r) {
    r = ownerOf(r);
    --r->holds_;
    // The device can be the last holder: with refs_ 2 and holds_ 1, the program's Release leaves 1
    // and this drop reaches 0, so the object goes here.
    if (--r->refs_ == 0) {
        if (r->dev_)
            r->dev_->destroy(r);
        else
            CoreAccess::Destroy(r);
    }
}

// Frees pixel or buffer memory but not the objects. A texture's bits lie in its surfaces, so a
// cube with 6 faces of 9 levels takes 54 steps.
void DeviceCore::freeShadows(Resource* r) {
    switch (r->type_) {
        case RTYPE_SURFACE:
            static_cast<Surface*>(r)->bits_.reset();
            break;
        case RTYPE_TEXTURE:
        case RTYPE_CUBETEXTURE: {
            BaseTexture* t = static_cast<BaseTexture*>(r);
            for (uint32_t i = 0; i < t->faces_ * t->levels_; ++i) t->surfaces_[i]->bits_.reset();
            break;
        }
        case RTYPE_VERTEXBUFFER:
        case RTYPE_INDEXBUFFER:
            static_cast<Buffer*>(r)->bits_.reset();
            break;
        default:
            break;
    }
}

void DeviceCore::destroy(Resource* r) {
    // The exec is told first, while r still has its bits, links and device. Outside strict mode r
    // is gone when this method returns, so callers must not touch it afterwards.
    exec->DestroyResource(r);
    freeShadows(r);
    unlink(r);
    r->dev_ = nullptr;
    if (strict) {
        r->life_ = 1;
        g_graveyard.items.push_back(r);
    } else {
        CoreAccess::Destroy(r);
    }
}

void DeviceCore::orphanAll() {
    uint32_t n = 0;
    // unlink moves the head on to the next object, which is what ends this loop.
    while (Resource* r = resources) {
        exec->DestroyResource(r);
        freeShadows(r);
        unlink(r);
        r->dev_ = nullptr;
        // State 2, not 1, because the program still has references: AddRef and Release go on
        // counting, while check refuses the object. With dev_ null the last Release destroys it
        // directly.
        r->life_ = 2;
        r->holds_ = 0;
        ++n;
    }
    if (n) gfx8_Note("device released with %u objects still referenced", n);
}

Resource::~Resource() = default;
Surface::~Surface() = default;
Buffer::~Buffer() = default;

BaseTexture::~BaseTexture() {
    // The texture owns its level surfaces, so a pointer from SurfaceAt is good only as long as the
    // texture lives. A texture without a surface array skips the loop.
    if (surfaces_)
        for (uint32_t i = 0; i < faces_ * levels_; ++i) CoreAccess::Destroy(surfaces_[i]);
}

uint32_t Resource::AddRef() {
    Resource* o = ownerOf(this);
    if (o->life_ == 1) {
        gfx8_Report("AddRef of a released %s (id %u)", kindName(o->type_), o->id_);
        return 0;
    }
    ++o->refs_;
    if (o->dev_) o->dev_->note(Method::AddRef, {o->id_, o->refs_});
    return o->refs_;
}

uint32_t Resource::Release() {
    Resource* o = ownerOf(this);
    if (o->life_ == 1) {
        gfx8_Report("Release of a released %s (id %u)", kindName(o->type_), o->id_);
        return 0;
    }
    // With refs_ 3 and holds_ 2, one Release leaves 2. The next finds 2 == 2, is reported and
    // changes nothing; the device's two drops then bring the count to 0.
    if (o->refs_ == o->holds_) {
        // Only the device's own references are left: releasing one would
        // free an object the device still uses.
        gfx8_Report("Release of a %s (id %u) that only the device holds", kindName(o->type_), o->id_);
        return o->refs_;
    }
    // The result is kept in a local, and the call is noted before destroy, because o may not exist
    // afterwards.
    const uint32_t left = --o->refs_;
    if (DeviceCore* dev = o->dev_) {
        dev->note(Method::Release, {o->id_, left});
        if (left == 0) dev->destroy(o);
    } else if (left == 0) {
        CoreAccess::Destroy(o);
    }
    return left;
}

// ---------------------------------------------------------------------------
// Surfaces

int32_t Surface::GetDesc(SurfaceDesc* desc) {
    if (!usable(ownerOf(this)) || !desc) return ERR_INVALIDCALL;
    *desc = desc_;
    return OK;
}

// A rectangle inside width x height; DXT rectangles keep to whole blocks.
static bool rectFits(const Rect& r, uint32_t width, uint32_t height, Format f) {
    // Empty and inverted rectangles fail here too. Once left and top are known not to be negative,
    // right and bottom are positive and the casts below keep their values.
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom) return false;
    if (static_cast<uint32_t>(r.right) > width || static_cast<uint32_t>(r.bottom) > height) return false;
    // An edge may leave the grid of 4 only where it is the surface's own edge: on a level 6 wide,
    // 4 to 6 fits and 0 to 5 does not, and a 2x2 level can be locked whole.
    if (fmt_IsBlock(f)) {
        if (r.left % 4 || r.top % 4) return false;
        if (r.right % 4 && static_cast<uint32_t>(r.right) != width) return false;
        if (r.bottom % 4 && static_cast<uint32_t>(r.bottom) != height) return false;
    }
    return true;
}

bool surface_RectFits(const Rect& r, const SurfaceDesc& d) {
    return rectFits(r, d.Width, d.Height, d.Format);
}

// Counts in whole blocks, so the pitch is the size of one row of blocks: with 4x4 blocks of 8
// bytes, x 8 and y 4 give one pitch plus 16 bytes. The point must not be negative, and one inside
// a block yields the start of that block.
uint8_t* surface_Address(Surface* s, int32_t x, int32_t y) {
    const SurfaceDesc& d = CoreAccess::Desc(s);
    const FormatInfo* fi = fmt_Info(d.Format);
    const uint32_t b = fi->block;
    return CoreAccess::Bits(s) + static_cast<size_t>(y / b) * CoreAccess::Pitch(s) +
           static_cast<size_t>(x / b) * fi->bytes;
}

int32_t Surface::LockRect(LockedRect* locked, const Rect* rect, uint32_t flags) {
    DeviceCore* dev = usable(ownerOf(this));
    // There is room for one lockRect_ and one set of flags, so a second lock is refused until
    // UnlockRect.
    if (!dev || !locked || locked_ || !lockable_) return ERR_INVALIDCALL;
    const Rect whole{0, 0, static_cast<int32_t>(desc_.Width), static_cast<int32_t>(desc_.Height)};
    const Rect r = rect ? *rect : whole;
    if (!rectFits(r, desc_.Width, desc_.Height, desc_.Format)) return ERR_INVALIDCALL;
    if ((flags & LOCK_READONLY) && (flags & LOCK_DISCARD)) return ERR_INVALIDCALL;
    // This has to come before the pointer is handed out, so that the caller finds the target's
    // content in the bits.
    if (desc_.Usage & USAGE_RENDERTARGET) dev->exec->ReadBack(this, r);
    locked->Pitch = static_cast<int32_t>(pitch_);
    locked->pBits = surface_Address(this, r.left, r.top);
    locked_ = true;
    lockRect_ = r;
    lockFlags_ = flags;
    // Four zeros record a lock of the whole surface; no given rectangle can look the same, since
    // rectFits refuses empty ones.
    if (rect)
        dev->note(Method::LockRect, {id_, static_cast<uint32_t>(r.left), static_cast<uint32_t>(r.top),
                                     static_cast<uint32_t>(r.right), static_cast<uint32_t>(r.bottom), flags});
    else
        dev->note(Method::LockRect, {id_, 0, 0, 0, 0, flags});
    return OK;
}

int32_t Surface::UnlockRect() {
    DeviceCore* dev = usable(ownerOf(this));
    if (!dev || !locked_) return ERR_INVALIDCALL;
    locked_ = false;
    // A read-only lock has nothing to send. Otherwise just the stored rectangle goes out; the two
    // zeros are the byte range that UnlockRange fills in for buffers.
    if (!(lockFlags_ & LOCK_READONLY))
        dev->exec->Upload({ownerOf(this), this, face_, level_, lockRect_, 0, 0, lockFlags_});
    dev->note(Method::UnlockRect, {id_});
    return OK;
}

// ---------------------------------------------------------------------------
// Textures

uint32_t BaseTexture::GetLevelCount() { return usable(this) ? levels_ : 0; }

// The new reference is counted on the texture, and Release on the surface gives it back there, so
// the texture stays while the surface is held. Surfaces lie face by face: with 3 levels, face 2
// level 1 is index 2 * 3 + 1 = 7. A failure with a usable out pointer leaves null in it.
int32_t BaseTexture::SurfaceAt(uint32_t face, uint32_t level, Surface** out) {
    DeviceCore* dev = usable(this);
    if (!out) return ERR_INVALIDCALL;
    *out = nullptr;
    if (!dev || face >= faces_ || level >= levels_) return ERR_INVALIDCALL;
    Surface* s = surfaces_[face * levels_ + level];
    ++refs_;
    *out = s;
    if (faces_ == 1)
        dev->note(Method::GetSurfaceLevel, {id_, level, CoreAccess::Id(s)});
    else
        dev->note(Method::GetCubeMapSurface, {id_, face, level, CoreAccess::Id(s)});
    return OK;
}

// The index carries no face, so for a cube this describes face 0.
int32_t BaseTexture::LevelDesc(uint32_t level, SurfaceDesc* desc) {
    if (!usable(this) || !desc || level >= levels_) return ERR_INVALIDCALL;
    *desc = surfaces_[level]->desc_;
    return OK;
}

// The bounds must be tested before the array is indexed. Lock state is kept in each surface, so
// several levels or faces can be locked at once.
int32_t BaseTexture::LockAt(uint32_t face, uint32_t level, LockedRect* locked, const Rect* rect,
                            uint32_t flags) {
    if (!usable(this) || face >= faces_ || level >= levels_) return ERR_INVALIDCALL;
    return surfaces_[face * levels_ + level]->LockRect(locked, rect, flags);
}

int32_t BaseTexture::UnlockAt(uint32_t face, uint32_t level) {
    if (!usable(this) || face >= faces_ || level >= levels_) return ERR_INVALIDCALL;
    return surfaces_[face * levels_ + level]->UnlockRect();
}

int32_t Texture::GetSurfaceLevel(uint32_t level, Surface** surface) { return SurfaceAt(0, level, surface); }

int32_t CubeTexture::GetCubeMapSurface(uint32_t face, uint32_t level, Surface** surface) {
    return SurfaceAt(face, level, surface);
}

// ---------------------------------------------------------------------------
// Buffers

int32_t Buffer::LockRange(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) {
    DeviceCore* dev = usable(this);
    if (!data) return ERR_INVALIDCALL;
    *data = nullptr;
    if (!dev || offset > length_) return ERR_INVALIDCALL;
    // Size 0 means everything from offset on, so 0 and 0 lock the whole buffer; an offset equal to
    // length_ gives an empty range.
    if (size == 0) size = length_ - offset;
    // The sum is made in 64 bits because it can wrap in 32: offset 16 and size 0xFFFFFFF8 would
    // come to 8 and pass.
    if (static_cast<uint64_t>(offset) + size > length_) return ERR_INVALIDCALL;
    if ((flags & LOCK_READONLY) && (flags & LOCK_DISCARD)) return ERR_INVALIDCALL;
    // Buffer locks may overlap in time and share one range that grows to cover them: 0 to 64, then
    // 128 to 192, becomes 0 to 192, gap included. Only the first lock resets the state.
    if (lockCount_ == 0) {
        lockStart_ = offset;
        lockEnd_ = offset + size;
        lockFlags_ = 0;
        lockWrites_ = false;
    } else {
        lockStart_ = std::min(lockStart_, offset);
        lockEnd_ = std::max(lockEnd_, offset + size);
    }
    ++lockCount_;
    lockFlags_ |= flags;
    // Kept apart from lockFlags_, because after a read-only lock and a writing one the merged
    // flags still contain LOCK_READONLY although there is data to send.
    lockWrites_ |= !(flags & LOCK_READONLY);
    *data = bits_.get() + offset;
    dev->note(Method::Lock, {id_, offset, size, flags});
    return OK;
}

int32_t Buffer::UnlockRange() {
    DeviceCore* dev = usable(this);
    if (!dev || lockCount_ == 0) return ERR_INVALIDCALL;
    // Only the last unlock sends anything, once for the merged range, and not if each lock was
    // read-only. The mask keeps a LOCK_READONLY from one of the locks away from the exec.
    if (--lockCount_ == 0 && lockWrites_)
        dev->exec->Upload({this,
                           nullptr,
                           0,
                           0,
                           {},
                           lockStart_,
                           lockEnd_ - lockStart_,
                           lockFlags_ & (LOCK_DISCARD | LOCK_NOOVERWRITE)});
    dev->note(Method::Unlock, {id_});
    return OK;
}

int32_t VertexBuffer::GetDesc(VertexBufferDesc* desc) {
    if (!usable(this) || !desc) return ERR_INVALIDCALL;
    *desc = {FMT_VERTEXDATA,         RTYPE_VERTEXBUFFER,       CoreAccess::Usage(this),
             CoreAccess::Pool(this), CoreAccess::Length(this), CoreAccess::Fvf(this)};
    return OK;
}

int32_t IndexBuffer::GetDesc(IndexBufferDesc* desc) {
    if (!usable(this) || !desc) return ERR_INVALIDCALL;
    *desc = {CoreAccess::ResourceFormat(this), RTYPE_INDEXBUFFER, CoreAccess::Usage(this),
             CoreAccess::Pool(this), CoreAccess::Length(this)};
    return OK;
}

}  // namespace gfx8
