// Resources in GL: textures, cube textures and render targets as GL
// textures, depth-stencil surfaces as renderbuffers, vertex and index
// buffers as buffer objects; shadow ranges uploaded as they change, render
// targets read back into their shadows when the core reads them.
#include <algorithm>

#include "platform/gfx8/core/format.h"
#include "platform/gfx8/core/report.h"
#include "platform/gfx8/gl/gl_local.h"

namespace gfx8::gl {

namespace {

// The handle is a 64-bit integer on the resource that holds the GlObject's address; nullptr stores
// 0, which is how destroy() marks the resource as having no GL object again.
void setHandle(Resource* r, GlObject* o) {
    CoreAccess::ExecutorHandle(r) = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(o));
}

// Cube faces are consecutive GL enums, so face 3 is GL_TEXTURE_CUBE_MAP_POSITIVE_X + 3; for a 2D
// texture the face is ignored.
GLenum faceTarget(const GlObject* o, uint32_t face) {
    return o->target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
}

// Bit of a face's level in GlObject::newer, which marks levels whose GL texels are ahead of the
// shadow. With 7 levels, face 2 level 3 is bit 2 * 7 + 3 = 17. A cube with 11 levels has 66 of
// them, so face 5 gets bits only up to level 8 (bit 63).
uint64_t levelBit(const GlObject* o, uint32_t face, uint32_t level) {
    const uint32_t i = face * o->levels + level;
    return i < 64 ? 1ull << i : 0;  // 0: not tracked, always read back
}

}  // namespace

// Binds on the one unit kept for uploads, so the textures on the other units stay bound. The cache
// is written as well, since it must match what GL has bound.
void GlBackend::bindUploadTexture(GLenum target, GLuint name) {
    setActiveUnit(kUploadUnit);
    glBindTexture(target, name);
    cache.unitTexture[kUploadUnit] = name;
    cache.unitTarget[kUploadUnit] = target;
}

// Texels of a rect of a surface's shadow in the transfer of its GL format:
// the shadow itself for direct formats, else converted to A8R8G8B8 in the
// scratch buffer. Sets the unpack row length to match.
static const uint8_t* transferRect(GlBackend& b, Surface* s, const GlFormat& f, const Rect& r) {
    const SurfaceDesc& d = CoreAccess::Desc(s);
    const uint32_t w = static_cast<uint32_t>(r.right - r.left), h = static_cast<uint32_t>(r.bottom - r.top);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (f.direct) {
        // GL counts the row length in texels, the pitch is in bytes: a pitch of 1024 with 4-byte
        // texels gives 256. This lets GL step over the rest of each row when the rect is narrower
        // than the surface.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(CoreAccess::Pitch(s) / f.bytes));
        return surface_Address(s, r.left, r.top);
    }
    // The scratch buffer is shared with readBack(), so the returned pointer holds only until the
    // next resize; callers hand it to GL at once. The size_t cast keeps the product from wrapping
    // in 32 bits.
    b.scratch.resize(static_cast<size_t>(w) * h * 4);
    fmt_ConvertRect(d.Format, surface_Address(s, r.left, r.top), CoreAccess::Pitch(s), FMT_A8R8G8B8,
                    b.scratch.data(), w * 4, w, h);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(w));
    return b.scratch.data();
}

static Rect wholeRect(const Surface* s) {
    const SurfaceDesc& d = CoreAccess::Desc(s);
    return {0, 0, static_cast<int32_t>(d.Width), static_cast<int32_t>(d.Height)};
}

// A GL texture holding the given surfaces' shadows; faces x levels of them.
static GlObject* makeTexture(GlBackend& b, Format format, uint32_t faces, uint32_t levels,
                             Surface* (*at)(void*, uint32_t, uint32_t), void* owner) {
    const StateCallsKept notADraw(b);
    GlObject* o = new GlObject;
    o->kind = GlObject::Kind::Texture;
    o->format = &gl_ColorFormat(format);
    o->levels = levels;
    o->target = faces == 6 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    glGenTextures(1, &o->name);
    b.bindUploadTexture(o->target, o->name);
    glTexParameteri(o->target, GL_TEXTURE_BASE_LEVEL, 0);
    // GL's default maximum level is 1000; without this a chain that stops before 1x1 would be
    // incomplete and could not be sampled with mipmaps.
    glTexParameteri(o->target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
    glTexParameteriv(o->target, GL_TEXTURE_SWIZZLE_RGBA, o->format->swizzle);
    for (uint32_t face = 0; face < faces; ++face) {
        for (uint32_t level = 0; level < levels; ++level) {
            // The callback finds the surface for a face and level, so textures with many surfaces
            // and lone surfaces share this code. It is a plain function pointer, hence the owner
            // passed along as void* and lambdas without captures.
            Surface* s = at(owner, face, level);
            const SurfaceDesc& d = CoreAccess::Desc(s);
            const uint8_t* texels = transferRect(b, s, *o->format, wholeRect(s));
            glTexImage2D(faceTarget(o, face), static_cast<GLint>(level),
                         static_cast<GLint>(o->format->internal), static_cast<GLsizei>(d.Width),
                         static_cast<GLsizei>(d.Height), 0, o->format->format, o->format->type, texels);
        }
    }
    return o;
}

// Made on first use from the shadows of all faces and levels, then found through the handle.
// Changes before that need no upload of their own.
GlObject* GlBackend::texture(BaseTexture* t) {
    if (GlObject* o = gl_Object(t)) return o;
    GlObject* o = makeTexture(
        *this, CoreAccess::ResourceFormat(t), CoreAccess::Faces(t), CoreAccess::Levels(t),
        [](void* owner, uint32_t face, uint32_t level) {
            return CoreAccess::LevelSurface(static_cast<BaseTexture*>(owner), face, level);
        },
        t);
    setHandle(t, o);
    return o;
}

// Finds the GL object to draw into or read for a surface, along with its attachment target, level
// and newer bit. A surface inside a texture has no object of its own: it uses its container's, so
// drawing into it changes what the texture samples. A lone surface becomes a one-level 2D texture,
// whose only bit is 1, the same as levelBit gives for face 0, level 0.
GlObject* GlBackend::colorSurface(Surface* s, GLenum* target, GLint* level, uint64_t* bit) {
    if (BaseTexture* t = CoreAccess::Container(s)) {
        GlObject* o = texture(t);
        *target = faceTarget(o, CoreAccess::Face(s));
        *level = static_cast<GLint>(CoreAccess::Level(s));
        *bit = levelBit(o, CoreAccess::Face(s), CoreAccess::Level(s));
        return o;
    }
    GlObject* o = gl_Object(s);
    if (!o) {
        o = makeTexture(
            *this, CoreAccess::Desc(s).Format, 1, 1,
            [](void* owner, uint32_t, uint32_t) { return static_cast<Surface*>(owner); }, s);
        setHandle(s, o);
    }
    *target = GL_TEXTURE_2D;
    *level = 0;
    *bit = 1;
    return o;
}

// The storage starts undefined: nothing is copied from the shadow, and upload() and readBack()
// both return early for depth formats.
GlObject* GlBackend::depthSurface(Surface* s) {
    if (GlObject* o = gl_Object(s)) return o;
    const SurfaceDesc& d = CoreAccess::Desc(s);
    GlObject* o = new GlObject;
    o->kind = GlObject::Kind::Depth;
    o->target = GL_RENDERBUFFER;
    const GLenum internal = gl_DepthFormat(d.Format, &o->attachment);
    glGenRenderbuffers(1, &o->name);
    glBindRenderbuffer(GL_RENDERBUFFER, o->name);
    glRenderbufferStorage(GL_RENDERBUFFER, internal, static_cast<GLsizei>(d.Width),
                          static_cast<GLsizei>(d.Height));
    setHandle(s, o);
    return o;
}

GlObject* GlBackend::buffer(Buffer* buf) {
    if (GlObject* o = gl_Object(buf)) return o;
    GlObject* o = new GlObject;
    o->kind = GlObject::Kind::Buffer;
    // Index buffers are filled through GL_ARRAY_BUFFER too. That binding is not part of a vertex
    // array, whereas binding GL_ELEMENT_ARRAY_BUFFER here would change the elements of whichever
    // vertex array is bound.
    o->target = GL_ARRAY_BUFFER;
    o->length = CoreAccess::Length(buf);
    glGenBuffers(1, &o->name);
    glBindBuffer(GL_ARRAY_BUFFER, o->name);
    cache.arrayBuffer = o->name;
    const GLenum usage = (CoreAccess::Usage(buf) & USAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    glBufferData(GL_ARRAY_BUFFER, o->length, CoreAccess::Bits(buf), usage);
    setHandle(buf, o);
    return o;
}

// Deletes each cached framebuffer the predicate picks. GL falls back to framebuffer 0 when a bound
// one is deleted, so the cached bindings are set to 0 to match.
template <class Pred>
void GlBackend::dropFramebuffers(Pred uses) {
    std::erase_if(fbos, [&](const FboEntry& e) {
        if (!uses(e)) return false;
        glDeleteFramebuffers(1, &e.fbo);
        if (cache.drawFbo == e.fbo) cache.drawFbo = 0;
        if (cache.readFbo == e.fbo) cache.readFbo = 0;
        return true;
    });
}

// Frees the GL object and each cache entry that names it. GL may hand a deleted name out again, so
// a leftover entry would make a later object look already bound, or match a framebuffer or vertex
// array built for the old one. A resource without a GL object is left alone.
void GlBackend::destroy(Resource* r) {
    GlObject* o = gl_Object(r);
    if (!o) return;
    const GLuint name = o->name;
    switch (o->kind) {
        case GlObject::Kind::Texture:
            for (uint32_t u = 0; u < 8; ++u)
                if (cache.unitTexture[u] == name) cache.unitTexture[u] = 0;
            dropFramebuffers([&](const FboEntry& e) { return e.color == name; });
            glDeleteTextures(1, &name);
            break;
        case GlObject::Kind::Depth:
            dropFramebuffers([&](const FboEntry& e) { return e.depth == name; });
            glDeleteRenderbuffers(1, &name);
            break;
        case GlObject::Kind::Buffer:
            // A vertex array captures the buffer its attributes read from, so arrays keyed by this
            // buffer go with it.
            std::erase_if(vaos, [&](const auto& e) {
                if (e.first.buffer != name) return false;
                glDeleteVertexArrays(1, &e.second.vao);
                if (cache.vao == e.second.vao) cache.vao = 0;
                return true;
            });
            // An array that keeps it as its element buffer binds it again
            // before the next draw that uses one.
            for (auto& [key, e] : vaos)
                if (e.elements == name) e.elements = 0;
            if (cache.arrayBuffer == name) cache.arrayBuffer = 0;
            glDeleteBuffers(1, &name);
            break;
    }
    // drawnTarget is a bare pointer to the object about to be deleted.
    if (drawnTarget == o) drawnTarget = nullptr;
    delete o;
    setHandle(r, nullptr);
}

// Copies a changed shadow range to GL. Without a surface the range is bytes of a buffer, otherwise
// a rect of one level. A resource with no GL object yet is skipped, because its first use copies
// the whole shadow.
void GlBackend::upload(const UploadRange& u) {
    if (!u.surface) {
        GlObject* o = gl_Object(u.resource);
        if (!o || u.size == 0) return;
        Buffer* b = static_cast<Buffer*>(u.resource);
        if (cache.arrayBuffer != o->name) {
            glBindBuffer(GL_ARRAY_BUFFER, o->name);
            cache.arrayBuffer = o->name;
        }
        if (u.lockFlags & LOCK_DISCARD) {
            // A discarding lock gives the buffer new storage; what the GPU
            // still reads keeps the old.
            glBufferData(GL_ARRAY_BUFFER, o->length, CoreAccess::Bits(b),
                         (CoreAccess::Usage(b) & USAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        } else {
            glBufferSubData(GL_ARRAY_BUFFER, u.offset, u.size, CoreAccess::Bits(b) + u.offset);
        }
        return;
    }
    const StateCallsKept notADraw(*this);
    const SurfaceDesc& d = CoreAccess::Desc(u.surface);
    if (fmt_IsDepth(d.Format)) return;
    GlObject* o = gl_Object(u.resource);
    if (!o) return;  // made from the shadow when first used
    const GLenum target = faceTarget(o, u.face);
    bindUploadTexture(o->target, o->name);
    const Rect& r = u.rect;
    const uint8_t* texels = transferRect(*this, u.surface, *o->format, r);
    glTexSubImage2D(target, static_cast<GLint>(u.level), r.left, r.top, r.right - r.left, r.bottom - r.top,
                    o->format->format, o->format->type, texels);
    o->filled = false;
    const uint64_t bit = levelBit(o, u.face, u.level);
    // Only an upload covering the whole level makes shadow and texture agree. After a partial one
    // the rest of the level may still hold drawn texels the shadow lacks, so the bit stays and
    // readBack() still fetches them.
    if (r.left == 0 && r.top == 0 && static_cast<uint32_t>(r.right) == d.Width &&
        static_cast<uint32_t>(r.bottom) == d.Height)
        o->newer &= ~bit;
}

// Copies a rect of a drawn level from GL into the shadow, the reverse of transferRect(). Row 0 of
// the texture is the shadow's row 0, so nothing is flipped.
void GlBackend::readBack(Surface* s, const Rect& r) {
    const StateCallsKept notADraw(*this);
    const SurfaceDesc& d = CoreAccess::Desc(s);
    if (fmt_IsDepth(d.Format)) return;
    BaseTexture* container = CoreAccess::Container(s);
    GlObject* o = gl_Object(container ? static_cast<Resource*>(container) : s);
    if (!o) return;  // never drawn into: the shadow is current
    GLenum target = 0;
    GLint level = 0;
    uint64_t bit = 0;
    // The object exists by now, so this only fills in target, level and bit.
    colorSurface(s, &target, &level, &bit);
    // A clear bit means the shadow is already current, which saves waiting for the GPU. Bit 0 is
    // an untracked level and goes on to the read.
    if (bit && !(o->newer & bit)) return;
    // A framebuffer made here gets bound for drawing as well; the cache notes that, so the next
    // bindTargets() binds its own again.
    const GLuint fbo = framebuffer(o->name, target, level, 0, 0);
    if (!fbo) return;
    if (cache.readFbo != fbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        cache.readFbo = fbo;
    }
    const uint32_t w = static_cast<uint32_t>(r.right - r.left), h = static_cast<uint32_t>(r.bottom - r.top);
    const GlFormat& f = *o->format;
    // With the default alignment of 4, a row of three 2-byte texels would take 8 bytes instead of
    // 6.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (f.direct) {
        glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(CoreAccess::Pitch(s) / f.bytes));
        glReadPixels(r.left, r.top, static_cast<GLsizei>(w), static_cast<GLsizei>(h), f.format, f.type,
                     surface_Address(s, r.left, r.top));
    } else {
        scratch.resize(static_cast<size_t>(w) * h * 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(w));
        glReadPixels(r.left, r.top, static_cast<GLsizei>(w), static_cast<GLsizei>(h), f.format, f.type,
                     scratch.data());
        fmt_ConvertRect(FMT_A8R8G8B8, scratch.data(), w * 4, d.Format, surface_Address(s, r.left, r.top),
                        CoreAccess::Pitch(s), w, h);
    }
    // Pack row length is context state, so it goes back to 0, tightly packed rows, for other
    // reads.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // Reading only part of a level leaves the bit set, since the rest of the shadow is still
    // behind.
    if (r.left == 0 && r.top == 0 && w == d.Width && h == d.Height) o->newer &= ~bit;
}

// Finds or makes the framebuffer for one pair of attachments; a name of 0 means none. The
// attachment point is not compared, since it follows from the renderbuffer's format. A new one is
// left bound for both drawing and reading, a found one is not bound, so callers compare with the
// cache afterwards. Returns 0 when GL calls the combination incomplete.
GLuint GlBackend::framebuffer(GLuint color, GLenum colorTarget, GLint level, GLuint depth,
                              GLenum depthAttachment) {
    for (const FboEntry& e : fbos)
        if (e.color == color && e.colorTarget == colorTarget && e.level == level && e.depth == depth)
            return e.fbo;
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    cache.drawFbo = cache.readFbo = fbo;
    if (color) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, colorTarget, color, level);
    } else {
        // A depth-only framebuffer has no colour attachment, and GL 3.3 calls it incomplete while
        // its draw or read buffer names one. The setting belongs to this framebuffer, so it is
        // made once.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    if (depth) glFramebufferRenderbuffer(GL_FRAMEBUFFER, depthAttachment, GL_RENDERBUFFER, depth);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        gfx8_Note("render target framebuffer incomplete (0x%04X)", static_cast<unsigned>(status));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        cache.drawFbo = cache.readFbo = 0;
        glDeleteFramebuffers(1, &fbo);
        return 0;
    }
    fbos.push_back({color, colorTarget, level, depth, depthAttachment, fbo});
    return fbo;
}

// Either surface may be null. On failure it returns false and leaves drawnTarget and drawnBit as
// they were.
bool GlBackend::bindTargets(Surface* color, Surface* depth) {
    GLenum target = GL_TEXTURE_2D;
    GLint level = 0;
    uint64_t bit = 0;
    GlObject* c = color ? colorSurface(color, &target, &level, &bit) : nullptr;
    GlObject* z = depth ? depthSurface(depth) : nullptr;
    const GLuint fbo = framebuffer(c ? c->name : 0, target, level, z ? z->name : 0, z ? z->attachment : 0);
    if (!fbo) return false;
    if (cache.drawFbo != fbo) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        ++stateCalls.bindings;
        cache.drawFbo = fbo;
    }
    drawnTarget = c;
    // A level without a bit of its own gets all bits set rather than none.
    drawnBit = bit ? bit : ~0ull;
    return true;
}

}  // namespace gfx8::gl
