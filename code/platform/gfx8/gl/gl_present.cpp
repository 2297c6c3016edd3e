// Present: the back buffer into the window (with the y flip, since windows
// count rows from the bottom, then a swap), or headless into a front texture
// that keeps the top row first; the frame always shows opaque. Of three
// ways, the cheapest that gives the same pixels:
//   - fill: the back buffer holds one colour from a clear (an idle menu's
//     frame): the window is cleared to that colour as the ramp shows it,
//     and headless the colour is only noted for a read of the front;
//   - copy: the ramp shows every level as itself and the sizes match: a
//     framebuffer blit, a plain copy headless;
//   - map: the present pass through the gamma table (gl_shader.h).
#include <algorithm>
#include <cstring>

#include "platform/gfx8/core/report.h"
#include "platform/gfx8/gl/gl_local.h"

namespace gfx8::gl {

namespace {

// The 8-bit level a ramp entry shows as: the 16-bit normalised entry
// written to an 8-bit channel, rounded to the nearest (entry / 257 never
// lies half way between two levels).
uint8_t ramp_Level(uint16_t entry) { return static_cast<uint8_t>((entry * 255u + 32767u) / 65535u); }

// Storages whose levels a copy or a fill carries exactly as the present
// pass reads them.
bool storage_IsEightBit(GLenum internal) { return internal == GL_RGB8 || internal == GL_RGBA8; }

}  // namespace

void GlBackend::sendGammaRamp(const GammaRamp& ramp) {
    if (gammaValid && std::memcmp(gammaSent, &ramp, sizeof gammaSent) == 0) return;
    const uint16_t* channels[3] = {ramp.red, ramp.green, ramp.blue};
    uint16_t texels[256][3];
    gammaIdentity = true;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) {
            texels[i][c] = channels[c][i];
            gammaLevels[c][i] = ramp_Level(channels[c][i]);
            if (gammaLevels[c][i] != i) gammaIdentity = false;
        }
    bindTexture(kGammaUnit, GL_TEXTURE_2D, gammaTexture);
    setActiveUnit(kGammaUnit);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGB, GL_UNSIGNED_SHORT, texels);
    std::memcpy(gammaSent, &ramp, sizeof gammaSent);
    gammaValid = true;
}

PresentTarget* GlBackend::presentTarget(Device* d, uint32_t w, uint32_t h, GLenum internal) {
    PresentTarget* t = nullptr;
    for (PresentTarget& p : presents)
        if (p.device == d) t = &p;
    if (!t) t = &presents.emplace_back(PresentTarget{d});
    if (t->width != w || t->height != h || t->internal != internal) {
        if (!t->front) glGenTextures(1, &t->front);
        bindUploadTexture(GL_TEXTURE_2D, t->front);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), static_cast<GLsizei>(w),
                     static_cast<GLsizei>(h), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        if (!t->fbo) {
            glGenFramebuffers(1, &t->fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
            cache.drawFbo = cache.readFbo = t->fbo;
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->front, 0);
        }
        t->width = w, t->height = h, t->internal = internal;
    }
    return t;
}

void GlBackend::dropPresentTarget(Device* d) {
    std::erase_if(presents, [&](PresentTarget& t) {
        if (t.device != d) return false;
        if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
        if (t.front) glDeleteTextures(1, &t.front);
        if (cache.drawFbo == t.fbo) cache.drawFbo = 0;
        if (cache.readFbo == t.fbo) cache.readFbo = 0;
        return true;
    });
}

int32_t GlBackend::present(Device* d) {
    const StateCallsKept notADraw(*this);
    beginDevice(d);
    if (!presentProgram) return ERR_FAIL;
    Surface* back = CoreAccess::Core(d)->backBuffer;
    if (!back) return ERR_INVALIDCALL;
    GLenum target = 0;
    GLint level = 0;
    uint64_t bit = 0;
    GlObject* image = colorSurface(back, &target, &level, &bit);
    const SurfaceDesc& bd = CoreAccess::Desc(back);
    sendGammaRamp(CoreAccess::Core(d)->state.gammaRamp);
    const GLenum storage = image->format->internal;
    const bool eightBit = storage_IsEightBit(storage);
    const bool window = context->HasWindow();
    uint32_t w = bd.Width, h = bd.Height;
    if (window) context->DrawableSize(&w, &h);
    PresentTarget* front = window ? nullptr : presentTarget(d, w, h, eightBit ? storage : GL_RGBA8);
    const bool fill = image->filled && eightBit;
    const uint32_t c = image->fillColor;
    const uint32_t shown = 0xFF000000u | static_cast<uint32_t>(gammaLevels[0][c >> 16 & 0xFF]) << 16 |
                           static_cast<uint32_t>(gammaLevels[1][c >> 8 & 0xFF]) << 8 |
                           gammaLevels[2][c & 0xFF];
    if (front) {
        // Nothing shows the front texture but a read, so one colour is only
        // noted.
        front->filled = fill;
        front->fillColor = shown;
        if (fill) {
            ++presentCounts.filled;
            return OK;
        }
    }
    const GLuint destination = front ? front->fbo : 0;
    if (cache.drawFbo != destination) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destination);
        cache.drawFbo = destination;
    }
    if (window && windowAlphaBits < 0) {
        GLint bits = 8;  // as if it kept alpha, should the question fail
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_BACK_LEFT,
                                              GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &bits);
        windowAlphaBits = bits;
    }
    // A copy carries the stored alpha, which a window with alpha would keep.
    const bool copy = !fill && gammaIdentity && eightBit && w == bd.Width && h == bd.Height &&
                      (front || storage == GL_RGB8 || windowAlphaBits == 0);
    const GLuint source = copy ? framebuffer(image->name, target, level, 0, 0) : 0;
    if (source && cache.drawFbo != destination) {  // a new framebuffer is bound for both
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destination);
        cache.drawFbo = destination;
    }
    drawnTarget = nullptr;
    setColorMask(0xF);
    if (fill) {
        glClearColor(static_cast<float>(shown >> 16 & 0xFF) / 255.0f,
                     static_cast<float>(shown >> 8 & 0xFF) / 255.0f,
                     static_cast<float>(shown & 0xFF) / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ++presentCounts.filled;
    } else if (source) {
        if (cache.readFbo != source) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
            cache.readFbo = source;
        }
        const GLint iw = static_cast<GLint>(w), ih = static_cast<GLint>(h);
        glBlitFramebuffer(0, 0, iw, ih, 0, window ? ih : 0, iw, window ? 0 : ih, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        ++presentCounts.copied;
    } else {
        const GLint filter = (w == bd.Width && h == bd.Height) ? GL_NEAREST : GL_LINEAR;
        glSamplerParameteri(presentSampler, GL_TEXTURE_MIN_FILTER, filter);
        glSamplerParameteri(presentSampler, GL_TEXTURE_MAG_FILTER, filter);
        setBlend(false, cache.blendSrc, cache.blendDst);
        setDepth(false, cache.depthFunc, cache.depthWrite);
        setStencil(false, nullptr);
        setCull(CULL_NONE);
        setPolygonMode(GL_FILL);
        setDepthBias(0.0f);
        setViewport(0, 0, static_cast<GLint>(w), static_cast<GLint>(h));
        useProgram(presentProgram);
        glUniform1i(presentFlip, window ? 1 : 0);
        bindTexture(kPresentUnit, GL_TEXTURE_2D, image->name);
        bindTexture(kGammaUnit, GL_TEXTURE_2D, gammaTexture);
        bindVao(presentVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++presentCounts.mapped;
    }
    if (window) context->Swap();
    return OK;
}

bool GlBackend::readFront(Device* d, std::vector<uint32_t>* argb, uint32_t* w, uint32_t* h) {
    PresentTarget* t = nullptr;
    for (PresentTarget& p : presents)
        if (p.device == d && p.fbo) t = &p;
    if (!t) return false;
    if (t->filled) {
        argb->assign(static_cast<size_t>(t->width) * t->height, t->fillColor);
        *w = t->width, *h = t->height;
        return true;
    }
    if (cache.readFbo != t->fbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, t->fbo);
        cache.readFbo = t->fbo;
    }
    argb->resize(static_cast<size_t>(t->width) * t->height);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, static_cast<GLsizei>(t->width), static_cast<GLsizei>(t->height), GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, argb->data());
    // A copied frame keeps the back buffer's alpha in the front texture;
    // what shows is opaque.
    for (uint32_t& p : *argb) p |= 0xFF000000u;
    *w = t->width, *h = t->height;
    return true;
}

bool GlBackend::readWindow(std::vector<uint32_t>* argb, uint32_t* w, uint32_t* h, bool front) {
    if (!context->HasWindow() || !context->DrawableSize(w, h)) return false;
    if (cache.readFbo != 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        cache.readFbo = 0;
    }
    glReadBuffer(front ? GL_FRONT : GL_BACK);
    argb->resize(static_cast<size_t>(*w) * *h);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, static_cast<GLsizei>(*w), static_cast<GLsizei>(*h), GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, argb->data());
    // Windows count rows from the bottom.
    for (uint32_t y = 0; y < *h / 2; ++y)
        std::swap_ranges(argb->begin() + static_cast<ptrdiff_t>(y) * *w,
                         argb->begin() + static_cast<ptrdiff_t>(y + 1) * *w,
                         argb->begin() + static_cast<ptrdiff_t>(*h - 1 - y) * *w);
    return true;
}

}  // namespace gfx8::gl
