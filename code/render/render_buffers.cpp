#include "render/render_buffers.h"

DynamicVB render_SharedVB;
DynamicIB render_SharedIB;
