// The faces drawn: the three nearest the camera take the target pairs, and
// each renders its normal-map and colour layers into its pair, staggered
// over four frames unless it is the local player's or changed pairs.
#include "gfx/face.h"
#include "gfx/gfx_game.h"
#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtarget.h"
#include "gfx/gsys.h"

namespace {

// An eye value of 1 moves the eyes by 0.02 across but only 0.01 up or down in the model.
constexpr float kEyeScaleX = 0.02f;
constexpr float kEyeScaleY = 0.01f;
constexpr uint32_t kStageSetup = 1;

// An expression index outside the table yields null instead of reading past the names.
const char* expressionName(int32_t expression) {
    return expression >= 0 && expression < kFaceExpressions ? face_ExpressionNames[expression] : nullptr;
}

int64_t distanceOf(const FaceInstance& f, int32_t cameraX, int32_t cameraY) {
    if (f.owner == nullptr || gfx_OwnerCarried(f.owner)) return kFaceFarDistance;
    int64_t dx = static_cast<int64_t>(f.posX) - cameraX, dy = static_cast<int64_t>(f.posY) - cameraY;
    if (dx < 0) dx = -dx;
    if (dy < 0) dy = -dy;
    return dx > dy ? dx + (dy >> 1) : dy + (dx >> 1);
}

// One layer: the target cleared and selected, the model drawn over it.
void renderLayer(GTarget* target, uint32_t clear, const FaceInstance& f, int32_t pass) {
    // Leaving here happens before the scene begins, so EndScene and Deselect run only for a target
    // that was selected.
    if (target == nullptr || GTarget::SelectEx(target, clear, kFaceClearDepth) != kGhwOk) return;
    Ghw::BeginScene();
    if (pass == 1) {
        Ghw::SetStageOp(0, kStageSetup, nullptr);
        Ghw::SetStageOp(1, kStageSetup, nullptr);
    }
    grm_SetDrawRect(0, 0, kFaceTargetSize, kFaceTargetSize);
    grm_Draw(f.model, f.blend, pass);
    Ghw::EndScene();
    GTarget::Deselect(target);
}

// The model draws tell a target from a texture by its object kind.
GTexture* asTexture(GTarget* target) { return reinterpret_cast<GTexture*>(target); }

}  // namespace

// Sorts every slot below faceCount, freed ones included. A freed slot counts as far away, yet
// takes a pair when fewer than three faces are nearer; face_RenderAll then passes it over.
void face_AssignTargets(int32_t cameraX, int32_t cameraY) {
    FaceWords& w = face_Words;
    int32_t order[kFaceSlots];
    int64_t distance[kFaceSlots];
    const int32_t n = w.faceCount;
    for (int32_t i = 0; i < n; ++i) {
        order[i] = i;
        distance[i] = distanceOf(w.faces[i], cameraX, cameraY);
    }
    // Equal distances keep slot order.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int32_t i = 0; i + 1 < n; ++i) {
            if (distance[i] <= distance[i + 1]) continue;
            // Both arrays swap together, so distance[i] still belongs to slot order[i].
            std::swap(distance[i], distance[i + 1]);
            std::swap(order[i], order[i + 1]);
            swapped = true;
        }
    }
    for (int32_t k = 0; k < n; ++k) {
        FaceInstance& f = w.faces[order[k]];
        if (k < kFaceTargetPairs) {
            // Compared before targetSlot is overwritten. A face moving from pair 2 to pair 0 is
            // marked changed, because pair 0 still shows another face; if it keeps pair 0, the
            // next frame clears the mark.
            f.targetChanged = f.targetSlot == k ? 0 : 1;
            f.targetSlot = k;
            f.visible = 1;
        } else {
            // With -1 stored, a face that comes back into the nearest three counts as changed,
            // whichever pair it gets.
            f.targetSlot = -1;
            f.visible = 0;
            f.targetChanged = 0;
        }
    }
}

void face_Render(int32_t slot, const DCB* localObject) {
    if (slot < 0 || slot >= kFaceSlots) return;
    FaceInstance& f = face_Words.faces[slot];
    if (f.model == nullptr || f.targetSlot < 0 || f.targetSlot >= kFaceTargetPairs) return;
    // Slot 6 has 6 & 3 = 2, so its turn comes at frames 2, 6, 10 and so on.
    const bool turn = static_cast<uint32_t>(slot & 3) == (face_Words.renderFrame & 3);
    if (f.owner != localObject && !turn && f.targetChanged != 1) return;
    // The model is shared by faces of the same file, so its gestures and eye offset are set again
    // right before each face is drawn.
    grm_SelectGestures(f.model, expressionName(f.prevExpression), expressionName(f.curExpression));
    grm_SetEyeOffset(f.model, f.eyeX * kEyeScaleX, f.eyeY * kEyeScaleY);
    const FaceTargetPair& pair = face_Words.targets[f.targetSlot];
    renderLayer(pair.normal, kFaceTargetClear, f, 1);
    renderLayer(pair.colour, kFaceTargetClear, f, 0);
    GMaterial::Apply(Ghw::GetDefaultMaterial(1), 0);
}

// The pairs must be assigned before the loop, since face_Render relies on this frame's targetSlot
// and targetChanged.
void face_RenderAll(int32_t cameraX, int32_t cameraY, const DCB* localObject) {
    FaceWords& w = face_Words;
    ++w.renderFrame;
    ++w.eyeFrame;
    face_AssignTargets(cameraX, cameraY);
    for (int32_t i = 0; i < w.faceCount; ++i)
        if (w.faces[i].owner != nullptr && w.faces[i].visible != 0) face_Render(i, localObject);
}

void face_BindTextures(FaceHandle handle) {
    const int32_t index = handle & 0x7FFF;
    // An index outside the table leaves the current bindings alone, while a face without a pair
    // unbinds them.
    if (index >= kFaceSlots) return;
    const FaceInstance& f = face_Words.faces[index];
    if (f.visible == 0 || f.targetSlot < 0 || f.targetSlot >= kFaceTargetPairs) return face_UnbindTextures();
    const FaceTargetPair& pair = face_Words.targets[f.targetSlot];
    gsys_SetFaceColorTexture(asTexture(pair.colour));
    gsys_SetFaceNormalTexture(asTexture(pair.normal));
}

void face_UnbindTextures() {
    gsys_SetFaceColorTexture(nullptr);
    gsys_SetFaceNormalTexture(nullptr);
}

void face_CreateTargets() {
    // Releasing first lets this be called again without losing the targets already held.
    face_ReleaseTargets();
    for (FaceTargetPair& p : face_Words.targets) {
        p.colour = GTarget::CreateEx(kFaceTargetSize, kFaceTargetSize, 0);
        p.normal = GTarget::CreateEx(kFaceTargetSize, kFaceTargetSize, 0);
    }
}

void face_ReleaseTargets() {
    for (FaceTargetPair& p : face_Words.targets) {
        if (p.colour != nullptr) GTarget::Release(p.colour);
        if (p.normal != nullptr) GTarget::Release(p.normal);
        // Cleared pointers make a second release do nothing, and renderLayer skips a null target.
        p = FaceTargetPair{};
    }
}

void face_LoadAllModelTextures() {
    for (int32_t i = 0; i < face_Words.modelCount; ++i) grm_LoadTextures(&face_Words.models[i]);
}

// Every record, loaded this mission or not: the releases skip what is empty.
void face_ReleaseAllModelTextures() {
    for (FaceModel& m : face_Words.models) grm_ReleaseTextures(&m);
}

// The records themselves stay in face_Words: modelCount and the faces' model pointers are not
// changed here.
void face_FreeAllModels() {
    for (FaceModel& m : face_Words.models) grm_FreeData(&m);
}
