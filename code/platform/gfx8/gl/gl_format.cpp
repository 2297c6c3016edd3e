/*
 * Maps each device format to how its pixels are stored, transferred and sampled in GL. The colour
 * lookup returns references to constant records, which stay valid for the whole run; the depth
 * lookup returns a storage together with the attachment point that fits it. Both have a fallback,
 * so an unlisted format still gets an answer.
 */
#include "platform/gfx8/gl/gl_format.h"

namespace gfx8::gl {

namespace {

// With GL_BGRA the _REV type puts blue in the lowest bits, so 0x80FF0000 transfers as alpha 0x80
// and full red.
constexpr GlFormat kA8R8G8B8 = {
    GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, true};
// RGB8 whatever the usage: sampled and destination alpha read 1.
constexpr GlFormat kX8R8G8B8 = {
    GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, true};
constexpr GlFormat kR5G6B5 = {
    GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, true};
constexpr GlFormat kA4R4G4B4 = {
    GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, true};
constexpr GlFormat kA1R5G5B5 = {
    GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, true};
// Shares its storage with kA1R5G5B5; only the GL_ONE swizzle makes samples ignore the top bit.
constexpr GlFormat kX1R5G5B5 = {
    GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, true};
constexpr GlFormat kL8 = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, {GL_RED, GL_RED, GL_RED, GL_ONE}, true};
// The byte is stored as red and routed to alpha when sampled; colour reads 0.
constexpr GlFormat kA8 = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}, true};
// Differs from kA8R8G8B8 only in direct, and bytes counts the converted pixel, not the shadow's.
constexpr GlFormat kConverted = {
    GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, false};

}  // namespace

const GlFormat& gl_ColorFormat(Format f) {
    switch (f) {
        case FMT_A8R8G8B8:
            return kA8R8G8B8;
        case FMT_X8R8G8B8:
            return kX8R8G8B8;
        case FMT_R5G6B5:
            return kR5G6B5;
        case FMT_A4R4G4B4:
            return kA4R4G4B4;
        case FMT_A1R5G5B5:
            return kA1R5G5B5;
        case FMT_X1R5G5B5:
            return kX1R5G5B5;
        case FMT_L8:
            return kL8;
        case FMT_A8:
            return kA8;
        default:
            return kConverted;
    }
}

// Writes *attachment on every path, so it must not be null.
GLenum gl_DepthFormat(Format f, GLenum* attachment) {
    switch (f) {
        case FMT_D24S8:
        case FMT_D15S1:
        case FMT_D24X4S4:
            *attachment = GL_DEPTH_STENCIL_ATTACHMENT;
            return GL_DEPTH24_STENCIL8;
        case FMT_D16:
        case FMT_D16_LOCKABLE:
            *attachment = GL_DEPTH_ATTACHMENT;
            return GL_DEPTH_COMPONENT16;
        case FMT_D32:
            *attachment = GL_DEPTH_ATTACHMENT;
            return GL_DEPTH_COMPONENT32;
        default:
            *attachment = GL_DEPTH_ATTACHMENT;
            return GL_DEPTH_COMPONENT24;
    }
}

}  // namespace gfx8::gl
