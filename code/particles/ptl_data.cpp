/*
 * Gives a particle definition's data its starting values, with the definition-level look set first
 * and then copied into each graphic, so a later change to that look does not reach the graphics.
 */
#include "particles/ptl_data.h"

#include <cstring>
#include <initializer_list>

void ParticleGraphic::InitCurves() {
    for (CurveRef* ref : {&scaleFunc, &alphaFunc, &redFunc, &greenFunc, &blueFunc}) {
        ref->name[0] = 0;
        ref->curve = nullptr;
    }
}

void ParticleDefData::InitGraphics() {
    for (ParticleGraphic& g : graphics) g.InitCurves();
}

void ParticleDefData::SetDefaults() {
    // This also clears the texture and curve pointers without releasing anything, so textures held
    // in the frames must be given back first.
    std::memset(this, 0, sizeof *this);
    for (uint32_t& c : colors) c = kPtlDefaultColor;
    emitDur = 10.0f;
    spread = 10.0f;
    alpha = 1.0f;
    scale = 1.0f;
    for (float& m : gravityMask) m = 1.0f;
    orbitalAxis[1] = 1.0f;
    age = 3.0f;
    emitRate = 2.0f;
    gravity = 50.0f;
    graphicCount = 1;
    emitBurst = 1;
    move = 1;
    for (ParticleGraphic& g : graphics) {
        std::memcpy(g.colors, colors, sizeof colors);
        g.alpha = alpha;
        g.scale = scale;
        g.scaleAdj = scaleAdj;
        g.scaleFunc = scaleFunc;
        g.alphaFunc = alphaFunc;
        g.redFunc = redFunc;
        g.greenFunc = greenFunc;
        g.blueFunc = blueFunc;
        g.flipFrames = 1;
        g.flipRate = 8;
    }
}
