// Building GL programs from GLSL text, with their logs in the device log on
// failure; and Present's pass through the gamma ramp.
#pragma once

#include "platform/gfx8/gl/gl_api.h"

namespace gfx8::gl {

// A linked program writing oColor to draw buffer 0, or 0 (logged as `what`).
GLuint gl_BuildProgram(const char* vertex, const char* fragment, const char* what);

// The present pass: a full-screen triangle of the image on unit 4 through
// the 256 x 1 gamma table on unit 5; *flip is the location of its int
// uniform uFlip (1: rows from the bottom, as windows count them).
inline constexpr GLenum kPresentUnit = 4;
inline constexpr GLenum kGammaUnit = 5;
GLuint gl_BuildPresentProgram(GLint* flip);

}  // namespace gfx8::gl
