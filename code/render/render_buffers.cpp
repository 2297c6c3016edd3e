/*
 * Defines the shared draw buffers and resets them, releasing each before its record is
 * overwritten.
 */
#include "render/render_buffers.h"

DynamicVB render_SharedVB;
DynamicIB render_SharedIB;

void render_ResetSharedBuffers() {
    render_SharedIB.Release();
    render_SharedVB.Release();
    render_SharedVB = DynamicVB{};
    render_SharedIB = DynamicIB{};
}
