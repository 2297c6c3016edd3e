// The faces' words, their generator and the expression names.
#include "gfx/face.h"

FaceWords face_Words;

const char* const face_ExpressionNames[kFaceExpressions] = {
    "NORMAL", "HAPPY", "SAD", "SMIRK", "ANGRY", "SURPRISE", "DISGUST", "FEAR", "AGGRESSIVE",
};

namespace {

// Process lifetime: the generator's state.
uint32_t s_randomState = 1;

}  // namespace

void face_SeedRandom(uint32_t seed) { s_randomState = seed; }

int32_t face_Random() {
    s_randomState = s_randomState * 214013u + 2531011u;
    return static_cast<int32_t>(s_randomState >> 16 & 0x7FFF);
}

FaceInstance* face_InitInstance(FaceInstance* slot) {
    *slot = FaceInstance{};
    slot->queuedExpression = slot->defaultExpression = -1;
    return slot;
}

void face_ResetProcess();

namespace {

// The slots as at start-up before anything runs.
const bool s_constructed = (face_ResetProcess(), true);

}  // namespace

void face_ResetProcess() {
    FaceWords& w = face_Words;
    for (FaceInstance& f : w.faces) face_InitInstance(&f);
    for (FaceModel& m : w.models) grm_InitModel(&m);
    w.faceCount = w.modelCount = 0;
    for (FaceTargetPair& p : w.targets) p = FaceTargetPair{};
    w.renderFrame = w.eyeFrame = 0;
    face_SeedRandom(1);
}
