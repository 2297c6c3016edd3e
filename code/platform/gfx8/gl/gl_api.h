// The OpenGL 3.3 core entry points, linked from the vendor-neutral GL
// library; whichever context the providers made current serves them.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
