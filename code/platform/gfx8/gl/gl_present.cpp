// Present: the back buffer through the gamma ramp into the window (with the
// y flip, since windows count rows from the bottom, then a swap), or
// headless into a front texture that keeps the top row first.
#include <algorithm>
#include <cstring>

#include "platform/gfx8/core/report.h"
#include "platform/gfx8/gl/gl_local.h"

namespace gfx8::gl {

PresentTarget* GlBackend::presentTarget(Device* d) {
    for (PresentTarget& t : presents)
        if (t.device == d) return &t;
    presents.push_back({d, 0, 0, 0, 0});
    return &presents.back();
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
    beginDevice(d);
    if (!presentProgram) return ERR_FAIL;
    Surface* back = CoreAccess::Core(d)->backBuffer;
    if (!back) return ERR_INVALIDCALL;
    GLenum target = 0;
    GLint level = 0;
    uint64_t bit = 0;
    GlObject* image = colorSurface(back, &target, &level, &bit);
    const SurfaceDesc& bd = CoreAccess::Desc(back);
    const GammaRamp& ramp = CoreAccess::Core(d)->state.gammaRamp;
    if (!gammaValid || std::memcmp(gammaSent, &ramp, sizeof gammaSent) != 0) {
        uint16_t texels[256][3];
        for (int i = 0; i < 256; ++i)
            texels[i][0] = ramp.red[i], texels[i][1] = ramp.green[i], texels[i][2] = ramp.blue[i];
        bindTexture(kGammaUnit, GL_TEXTURE_2D, gammaTexture);
        setActiveUnit(kGammaUnit);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGB, GL_UNSIGNED_SHORT, texels);
        std::memcpy(gammaSent, &ramp, sizeof gammaSent);
        gammaValid = true;
    }
    uint32_t w = bd.Width, h = bd.Height;
    const bool window = context->HasWindow();
    if (window) {
        context->DrawableSize(&w, &h);
        if (cache.drawFbo != 0) {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            cache.drawFbo = 0;
        }
    } else {
        PresentTarget* t = presentTarget(d);
        if (t->width != w || t->height != h) {
            if (!t->front) glGenTextures(1, &t->front);
            bindUploadTexture(GL_TEXTURE_2D, t->front);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0,
                         GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            if (!t->fbo) {
                glGenFramebuffers(1, &t->fbo);
                glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
                cache.drawFbo = cache.readFbo = t->fbo;
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->front, 0);
            }
            t->width = w, t->height = h;
        }
        if (cache.drawFbo != t->fbo) {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t->fbo);
            cache.drawFbo = t->fbo;
        }
    }
    drawnTarget = nullptr;
    const GLint filter = (w == bd.Width && h == bd.Height) ? GL_NEAREST : GL_LINEAR;
    glSamplerParameteri(presentSampler, GL_TEXTURE_MIN_FILTER, filter);
    glSamplerParameteri(presentSampler, GL_TEXTURE_MAG_FILTER, filter);
    setBlend(false, cache.blendSrc, cache.blendDst);
    setDepth(false, cache.depthFunc, cache.depthWrite);
    setStencil(false, nullptr);
    setCull(CULL_NONE);
    setPolygonMode(GL_FILL);
    setColorMask(0xF);
    setDepthBias(0.0f);
    setViewport(0, 0, static_cast<GLint>(w), static_cast<GLint>(h));
    useProgram(presentProgram);
    glUniform1i(presentFlip, window ? 1 : 0);
    bindTexture(kPresentUnit, GL_TEXTURE_2D, image->name);
    bindTexture(kGammaUnit, GL_TEXTURE_2D, gammaTexture);
    bindVao(presentVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    if (window) context->Swap();
    return OK;
}

bool GlBackend::readFront(Device* d, std::vector<uint32_t>* argb, uint32_t* w, uint32_t* h) {
    PresentTarget* t = nullptr;
    for (PresentTarget& p : presents)
        if (p.device == d && p.fbo) t = &p;
    if (!t) return false;
    if (cache.readFbo != t->fbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, t->fbo);
        cache.readFbo = t->fbo;
    }
    argb->resize(static_cast<size_t>(t->width) * t->height);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, static_cast<GLsizei>(t->width), static_cast<GLsizei>(t->height), GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, argb->data());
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
