// Device formats as GL stores them. Images keep the device's row order
// (top row first) in GL memory, so uploads and read-backs need no flip.
#pragma once

#include <cstdint>

#include "platform/gfx8/gfx8.h"
#include "platform/gfx8/gl/gl_api.h"

namespace gfx8::gl {

struct GlFormat {
    GLenum internal;      // the GL storage
    GLenum format, type;  // the transfer of one shadow pixel
    uint32_t bytes;       // of one pixel in that transfer
    GLint swizzle[4];     // sampled channels (R, G, B, A); GL_RED ... as GL names them
    bool direct;          // the shadow's pixels transfer as they are; otherwise they go through A8R8G8B8
};

// Every colour format the device can make; those GL has no match for are
// stored as RGBA8 and converted on the CPU (the DXT formats decode there).
const GlFormat& gl_ColorFormat(Format f);

// Depth formats: the renderbuffer storage and its attachment point.
GLenum gl_DepthFormat(Format f, GLenum* attachment);

}  // namespace gfx8::gl
