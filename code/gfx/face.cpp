// The face slots, their models by name, and each face's step: expression
// changes and the eyes.
#include <algorithm>
#include <cstring>

#include "gfx/face.h"
#include "gfx/gfx_game.h"
#include "runtime/ascii.h"
#include "runtime/file_extension.h"
#include "runtime/sys_clock.h"

namespace {

// A change of expression takes about ten calls of face_Animate.
constexpr float kBlendStep = 0.1f;
constexpr uint32_t kEyeGoalPeriod = 64;
constexpr float kEyeFollow = 0.25f;
constexpr float kDeadEyeX = 0.95f;
constexpr float kDeadEyeY = -2.2f;
constexpr float kDeadEyeFollow = 0.05f;

// The slot of a handle; null outside the table.
FaceInstance* slotOf(FaceHandle handle) {
    // The mask removes the handle bit that face_Create adds.
    const int32_t index = handle & 0x7FFF;
    return index < kFaceSlots ? &face_Words.faces[index] : nullptr;
}

// A draw of 16384 gives 0 and a draw of 0 gives -1.
float eyeGoal() { return static_cast<float>(face_Random() - 16384) / 16384.0f; }

// Death comes first, then the queue, then the default; a default of -1 lets the clock choose,
// changing every 1024 ticks.
int32_t nextExpression(FaceInstance* f) {
    if (gfx_OwnerDead(f->owner)) return kFaceDeadExpression;
    int32_t e = f->defaultExpression;
    if (f->queuedExpression != -1) {
        e = f->queuedExpression;
        // The count is of repeats after the first showing: 2 shows the expression three times
        // before the queue empties, 0 shows it once.
        if (--f->queuedRepeats < 0) f->queuedExpression = -1;
    }
    if (e == -1) e = static_cast<int32_t>((sys_GetTickCount() >> 10) % kFaceExpressions);
    return e;
}

}  // namespace

void face_ResetAll() { face_Words.faceCount = face_Words.modelCount = 0; }
// Loaded models stay in the table, so new faces can share them.
void face_ResetInstances() { face_Words.faceCount = 0; }

// Gives the model's index, or -1 on failure. Names are reduced to the bare file name with a GRM
// extension before the search, so different spellings of one path find the same entry and load it
// once.
int32_t face_LoadModel(const char* name) {
    if (name == nullptr) return -1;
    const char* bare = grm_BareName(name);
    char file[kGrmPathSize + 8];
    const size_t length = std::strlen(bare);
    if (length >= kGrmPathSize) return -1;
    std::memcpy(file, bare, length + 1);
    if (file_SetExtension(file, sizeof file, "GRM") == 0) return -1;
    char kept[kGrmNameSize];
    // Cut to the table's name width, so the search compares names in the form they are stored.
    const size_t keptLength = std::min(std::strlen(file), sizeof kept - 1);
    std::memcpy(kept, file, keptLength);
    kept[keptLength] = '\0';
    FaceWords& w = face_Words;
    for (int32_t i = w.modelCount - 1; i >= 0; --i)
        if (ascii_SameIgnoringCase(w.models[i].name, kept)) return i;
    if (w.modelCount >= kFaceModels) return -1;
    FaceModel& m = w.models[w.modelCount];
    std::memcpy(m.name, kept, sizeof m.name);
    if (grm_Load(&m, file) != kGrmOk) return -1;
    // The count grows only after a successful load, so a failed one leaves its entry to be used
    // again.
    return w.modelCount++;
}

FaceHandle face_Create(DCB* owner, const char* name) {
    FaceWords& w = face_Words;
    // Checked before the model is loaded, so a full table costs no load.
    if (w.faceCount >= kFaceSlots) return 0;
    const int32_t model = face_LoadModel(name);
    if (model < 0) return 0;
    // A slot keeps what a freed face or the last mission left in it.
    FaceInstance* f = face_InitInstance(&w.faces[w.faceCount]);
    f->model = &w.models[model];
    f->owner = owner;
    f->visible = 0;
    // No pair yet: whichever pair it first gets counts as a change and is
    // rendered that frame, not left showing an earlier face until its turn.
    f->targetSlot = -1;
    // The added bit keeps slot 0's handle apart from 0, the failure value. Slots are handed out in
    // order and a freed one is not reused until a reset.
    return static_cast<FaceHandle>(w.faceCount++ | kFaceHandleBit);
}

void face_Free(FaceHandle handle) {
    // A failed face_Create gives 0, which would otherwise mask to slot 0 and clear another face.
    if (handle == 0) return;
    if (FaceInstance* f = slotOf(handle); f != nullptr) *f = FaceInstance{};
}

void face_SetAnchor(FaceHandle handle, int32_t x, int32_t y) {
    FaceInstance* f = slotOf(handle);
    if (f == nullptr) return;
    f->posX = x;
    f->posY = y;
}

void face_SetDefaultExpression(FaceHandle handle, int32_t expression) {
    if (FaceInstance* f = slotOf(handle); f != nullptr) f->defaultExpression = expression;
}

void face_QueueExpression(FaceHandle handle, int32_t expression, int32_t repeats) {
    FaceInstance* f = slotOf(handle);
    if (f == nullptr) return;
    f->queuedExpression = expression;
    f->queuedRepeats = repeats;
}

void face_LookAt(FaceHandle handle, float x, float y, int32_t steps) {
    FaceInstance* f = slotOf(handle);
    if (f == nullptr) return;
    f->lookX = x;
    f->lookY = y;
    f->lookSteps = static_cast<float>(steps);
}

int32_t face_GetExpression(FaceHandle handle) {
    const FaceInstance* f = slotOf(handle);
    return f != nullptr ? f->curExpression : -1;
}

int32_t face_FindExpression(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < kFaceExpressions; ++i)
        if (ascii_SameIgnoringCase(face_ExpressionNames[i], name)) return i;
    return -1;
}

void face_Animate(FaceInstance* f) {
    f->blend += kBlendStep;
    // The frame counter is shared and not advanced here, so all faces stepped in that frame draw
    // new eye goals together.
    if (face_Words.eyeFrame % kEyeGoalPeriod == 0) {
        f->eyeGoalX = eyeGoal();
        f->eyeGoalY = eyeGoal();
    }
    if (f->blend >= 1.0f) {
        f->blend = 0.0f;
        // The current expression must be saved before the next is chosen, as the blend runs from
        // one to the other.
        f->prevExpression = f->curExpression;
        f->curExpression = nextExpression(f);
    }
    const bool dead = gfx_OwnerDead(f->owner);
    if (dead) {
        // Dead eyes ignore both goals: x shrinks by a twentieth toward 0 each step, and y closes a
        // twentieth of its distance to kDeadEyeY.
        f->eyeX *= kDeadEyeX;
        f->eyeY += (kDeadEyeY - f->eyeY) * kDeadEyeFollow;
    } else {
        float goalX = f->eyeGoalX, goalY = f->eyeGoalY;
        // A look target overrides the random goal until its steps run out; the eyes then drift
        // back to the random one.
        if (f->lookSteps != 0.0f) {
            f->lookSteps -= 1.0f;
            goalX = f->lookX;
            goalY = f->lookY;
        }
        // Covers a quarter of the remaining distance, so from 0 toward 1 the eye goes to 0.25,
        // then 0.4375.
        f->eyeX += (goalX - f->eyeX) * kEyeFollow;
        f->eyeY += (goalY - f->eyeY) * kEyeFollow;
    }
    // With nothing to blend, the next call chooses again at once instead of waiting ten steps. A
    // queued expression therefore starts promptly on a resting face, and repeats of the same
    // expression are used up one per call.
    if (f->prevExpression == f->curExpression) f->blend = 1.0f;
}

void face_UpdateAll() {
    FaceWords& w = face_Words;
    // A slot without an owner is passed over but keeps its place, so other handles stay valid.
    for (int32_t i = 0; i < w.faceCount; ++i)
        if (w.faces[i].owner != nullptr) face_Animate(&w.faces[i]);
}
