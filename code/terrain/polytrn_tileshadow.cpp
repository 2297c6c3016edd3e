// The decorations' shadows over one tile, drawn from the sun into the shadow
// target: the casting models dark on a white target, then the whole target
// tinted by the shadow colour. Which decorations cast and touch is
// decided over a span of records, so that the caller may pass its own.
#include "combat/combat.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtarget.h"
#include "gfx/gsys.h"
#include "gfx/mission_gfx.h"
#include "gfx/model_draw.h"
#include "gfx/model_file.h"
#include "runtime/math_render.h"
#include "terrain/polytrn_height.h"
#include "terrain/polytrn_maps.h"
#include "terrain/polytrn_tiletex.h"
#include "world/dcb.h"

namespace {

constexpr uint32_t kShadowClear = 0xFFFFFFFFu;
constexpr float kClearDepth = 0.99995f;
constexpr int32_t kShadowMaterial = 6;
constexpr uint32_t kOverlayFlags = 0x700000;

// Render scratch: the node matrices one model draw takes.
RenderMatrix shadow_Inputs[kModelMaxSegments];

bool shadow_Touches(const DCB& d, const ModelRecord* model, const TerrainTileSquare& sq) {
    // Compares the square around the decoration, its radius to each side, with the tile, in 64
    // bits because position plus radius can pass the 32-bit range. Edges count as touching: x = 10
    // with radius 2 touches a tile that starts at 12.
    const int64_t r = gpm_GetModelRadius(model);
    const int64_t x = d.pos.x, y = d.pos.y;
    return x + r >= sq.x0 && x - r <= sq.x1 && y + r >= sq.y0 && y - r <= sq.y1;
}

void shadow_Draw(const DCB& d, const ModelRecord* model, const TerrainTileSquare& sq, int32_t span) {
    const ModelRModel* rmodel = model->header.blocks.rmodels[0];
    // A skinned model is left out, as is a record without a first render model.
    if (rmodel == nullptr || rmodel->skin != nullptr) return;
    const int64_t half = int64_t{span / 2} << 16;
    FixPose pose{};
    // Places the model relative to the middle of the tile, where the camera is aimed, and by its
    // height above the ground under it. With x0 at 128 and a span of 64, a decoration at 170 lands
    // at 10.
    pose.pos = FixVec{static_cast<int32_t>(d.pos.x - (sq.x0 + half)), static_cast<int32_t>(d.pos.y - (sq.y1 - half)),
                      d.pos.z - polytrn_GetHeightSample(d.pos.x, d.pos.y)};
    pose.yaw = d.yaw;
    pose.pitch = d.pitch;
    pose.roll = d.roll;
    RenderMatrix m;
    math_RenderMatrixFromAngles(&m, &pose);
    // One slot more than the matrix count, held between 1 and the size of shadow_Inputs so that
    // the loop cannot run past the array.
    int32_t slots = gpm_MatrixCount(&model->header) + 1;
    if (slots < 1) slots = 1;
    if (slots > kModelMaxSegments) slots = kModelMaxSegments;
    // Every node gets the same matrix, so the parts are drawn without any movement of their own.
    for (int32_t i = 0; i < slots; ++i) shadow_Inputs[i] = m;
    // Whatever state the model draw changes is undone by the pop, so the next model starts from
    // the same setup.
    gsys_PushStateFlagged();
    model_DrawSegmented(rmodel, shadow_Inputs);
    gsys_PopState();
}

}  // namespace

// Returns 1 if the decoration can throw a shadow. *model is written in that case alone, and model
// may be null when the caller needs no more than the answer.
int32_t polytrn_DecorationCasts(const DCB* d, const ModelRecord** model) {
    if (d == nullptr || d->defIndex == 0 || (d->flags & DCB_CARRIED) != 0) return 0;
    if (d->def != nullptr && ((d->def->attributes & ITEMDEF_NO_SHADOW) != 0 || d->def->huskSubParts != 0)) return 0;
    // A husk without a model of its own falls back to the ordinary model.
    const ModelRecord* m = (d->flags & DCB_HUSK) != 0 && d->huskModel != nullptr ? d->huskModel : d->model;
    if (m == nullptr) return 0;
    if (model != nullptr) *model = m;
    return 1;
}

int32_t polytrn_BakeTileShadowsOver(const DCB* decorations, int32_t count, int32_t depth, uint32_t key, int32_t ox,
                                    int32_t oz) {
    const TerrainTileSquare sq = polytrn_TileSquare(depth, key, ox, oz);
    const int32_t span = static_cast<int32_t>((sq.x1 - sq.x0) >> 16);
    // Looks for a first caster before any device state is touched, so a tile without shadows costs
    // no target switch and returns 0.
    int32_t first = -1;
    for (int32_t i = 0; i < count && first < 0; ++i) {
        const ModelRecord* m = nullptr;
        if (polytrn_DecorationCasts(&decorations[i], &m) && shadow_Touches(decorations[i], m, sq)) first = i;
    }
    if (first < 0) return 0;
    GTarget* target = polytrn_TileCache.shadowTarget;
    gfx8::Device* d = Ghw::GetDevice();
    // If the target cannot be selected, the function leaves before a scene is begun or a camera
    // set.
    if (GTarget::SelectEx(target, kShadowClear, kClearDepth) != kGhwOk) return 0;
    // Remembered so that EndScene is called below only for a BeginScene that succeeded here.
    const bool began = Ghw::BeginScene() == kGhwOk;
    if (d != nullptr) d->SetTextureStageState(0, gfx8::TSS_MINFILTER, gfx8::TEXF_POINT);
    Ghw::SetDrawColor(0xFF808080u);
    Ghw::SetDrawDepth(0.5f);
    float sun[3];
    gsys_SunDirection(sun);
    const RenderVec along{-sun[0], sun[1], -sun[2]};
    // Half the span to each side fits the models, which shadow_Draw places around the middle of
    // the tile: a span of 64 passes 32.
    gsys_SetOrthoCamera(&along, static_cast<float>(span) / 2.0f);
    SceneLightRecord dark{};
    dark.dark = 1;
    gsys_SetSceneLights(&dark);
    Ghw::SetCullWinding(0);
    // Starts at the first caster found above; the records before it have already failed the same
    // test.
    for (int32_t i = first; i < count; ++i) {
        const ModelRecord* m = nullptr;
        if (polytrn_DecorationCasts(&decorations[i], &m) && shadow_Touches(decorations[i], m, sq))
            shadow_Draw(decorations[i], m, sq, span);
    }
    // Model parts that were put off have to be drawn before the tint quad, or they would land on
    // top of it untinted.
    model_FlushDeferred();
    Ghw::SetCullWinding(0);
    GMaterial* plain = Ghw::GetDefaultMaterial(kShadowMaterial);
    if (plain != nullptr) GMaterial::Apply(plain, kOverlayFlags);
    // The colour comes from polytrn_SetLightColours, so it has to be set before the bake.
    Ghw::SetDrawColor(polytrn_TileCache.shadowColour);
    Ghw::SetDrawDepth(0.5f);
    // The quad is measured in pixels of the shadow target, which was created with this same side.
    const float side = static_cast<float>(polytrn_Maps.tileSizeLarge);
    const GhwRectF uv{0, 0, 1, 1}, rect{0, 0, side, side};
    Ghw::DrawQuad(&uv, &rect);
    if (began) Ghw::EndScene();
    GTarget::Deselect(target);
    // All tiles share the one shadow target, so the caller must use the result before the next
    // bake clears it.
    return 1;
}

int32_t polytrn_BakeTileShadows(int32_t depth, uint32_t key, int32_t ox, int32_t oz) {
    if (dcb_Decorations == nullptr) return 0;
    int32_t count = dcb_DecorationCount;
    // The count is held to the size of the decoration table so that the scan stays inside it.
    if (count > kDcbDecorations) count = kDcbDecorations;
    return polytrn_BakeTileShadowsOver(dcb_Decorations, count, depth, key, ox, oz);
}
