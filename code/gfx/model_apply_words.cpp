// The model tint, the default opacity and the vertex-blend mode, which the
// callers set before drawing and the material application reads.
#include "gfx/gsys.h"
#include "gfx/model_apply.h"
#include "gfx/model_draw.h"

// Keeps the words that callers set ahead of a draw and the material application reads during it.
// The tint and the opacity are only stored, while the blend mode also sets device states when it
// changes. A tint byte of 0x20 is kept as 128.
void model_SetTint(uint32_t rgb) {
    uint32_t tint = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t c = rgb >> shift & 0xFF;
        tint |= (c < 64 ? c * 4 : 255) << shift;
    }
    model_Words.tint = tint;
}

void model_SetDrawAlpha(float alpha) { gsys_Scene.constants[kSceneDrawAlpha] = alpha; }

void model_SetBlendMode(int32_t mode) {
    model_Words.requestedBlend = mode;
    if (mode < 0 || mode > 4) return;
    const int32_t deviceMode = mode == 2 ? 0 : mode;
    gfx8::Device* d = Ghw::GetDevice();
    // Without a device the remembered device mode stays as it was, so a later call still sends the
    // states.
    if (deviceMode == model_Words.deviceBlend || d == nullptr) return;
    model_Words.deviceBlend = deviceMode;
    uint32_t blend = 0, indexed = 0, software = 0;
    if (deviceMode == 1) {
        // Vertex work falls to the processor when the card lacks the ability the mode needs.
        software = gsys_Scene.caps.hwVertexShaders != 0 ? 0 : 1;
    } else if (deviceMode == 3) {
        blend = 3;
        indexed = 1;
        software = gsys_Scene.caps.paletteSkinning != 0 ? 0 : 1;
    } else if (deviceMode == 4) {
        blend = 1;
    }
    d->SetRenderState(gfx8::RS_VERTEXBLEND, blend);
    d->SetRenderState(gfx8::RS_INDEXEDVERTEXBLENDENABLE, indexed);
    d->SetRenderState(gfx8::RS_SOFTWAREVERTEXPROCESSING, software);
}
