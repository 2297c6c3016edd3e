// The tile drawing of a prepared view: every listed tile with its cached
// mesh and tile texture under the device's fixed-function lighting, with a
// pass per dynamic light that touches it, then the foliage of the near
// cells. Straight through the device; nothing is allocated.
#include <cstring>

#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/gsys.h"
#include "gfx/light.h"
#include "runtime/math_render.h"
#include "terrain/polytrn_foliage.h"
#include "terrain/polytrn_maps.h"
#include "terrain/polytrn_meshcache.h"
#include "terrain/polytrn_quadtree.h"
#include "terrain/polytrn_tiletex.h"
#include "terrain/polytrn_view.h"

namespace {

constexpr uint32_t kTileFormat = 0x242;
constexpr uint32_t kTileStride = 32;
constexpr uint32_t kCameraSpacePosition = 12;  // Ghw::SetStageOp mode
constexpr int32_t kClipAlphaRef = 0x80;
constexpr float kClipOffset = 0.45f;
constexpr int32_t kTileLights = 4;
constexpr uint32_t kFoliageLight = 4;
constexpr float kFoliageFadeStart = 28.0f;
constexpr float kFoliageFadeRate = 0.025f;
constexpr int32_t kDefaultMaterial = 1;

// An identity matrix with the sector offsets in its last row. Height is not moved, since the
// offsets are horizontal.
gfx8::Matrix tiles_Translation(int32_t ox, int32_t oz) {
    gfx8::Matrix m{};
    for (int32_t i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    m.m[3][0] = static_cast<float>(ox);
    m.m[3][2] = static_cast<float>(oz);
    return m;
}

// One indexed draw of the mesh: a list of count / 3 triangles or a strip
// of count - 2; none for fewer indexes than one triangle needs.
void tiles_Draw(gfx8::Device* d, const LodCellMesh& mesh) {
    const bool strip = mesh.primitive == 1;
    const int32_t primitives = strip ? mesh.indexCount - 2 : mesh.indexCount / 3;
    if (primitives <= 0) return;
    d->DrawIndexedPrimitive(strip ? gfx8::PT_TRIANGLESTRIP : gfx8::PT_TRIANGLELIST, 0,
                            static_cast<uint32_t>(mesh.vertexCount), static_cast<uint32_t>(mesh.startIndex),
                            static_cast<uint32_t>(primitives));
}

void tiles_SetStreams(gfx8::Device* d, const LodCellMesh& mesh, uint32_t stride) {
    d->SetStreamSource(0, mesh.vertexBuffer, stride);
    // The mesh's vertexBase is added by the device to each index, so the indexes can count from
    // the mesh's own first vertex inside a shared buffer.
    d->SetIndices(mesh.indexBuffer, static_cast<uint32_t>(mesh.vertexBase));
}

// Changes the ambient colour and keeps the other fields the caller set. The device holds its own
// copy of the material, so each change has to be sent again.
void tiles_SetAmbient(gfx8::Device* d, gfx8::Material* material, const gfx8::ColorValue& ambient) {
    material->Ambient = ambient;
    d->SetMaterial(material);
}

void tiles_ApplyDefault() { GMaterial::Apply(Ghw::GetDefaultMaterial(kDefaultMaterial), 0); }

// The render box at the sector offsets as a world box (16.16), lowest
// corner first; a flat sector's box lies at height 0.
void tiles_WorldBox(const TerrainTileEntry& e, FixVec* low, FixVec* high) {
    const TerrainNode* n = e.node;
    const bool flat = (e.key & kTerrainFlatKey) != 0;
    const float ox = static_cast<float>(e.ox), oz = static_cast<float>(e.oz);
    const RenderVec a{ox + n->x0, flat ? 0.0f : n->hMin, oz + n->z0};
    const RenderVec b{ox + n->x1, flat ? 0.0f : n->hMax, oz + n->z1};
    // The corners are sorted axis by axis after the conversion, so low and high come out right
    // even where the conversion turns an axis round.
    FixVec fa, fb;
    math_RenderVecToFix(&fa, &a);
    math_RenderVecToFix(&fb, &b);
    *low = FixVec{fa.x < fb.x ? fa.x : fb.x, fa.y < fb.y ? fa.y : fb.y, fa.z < fb.z ? fa.z : fb.z};
    *high = FixVec{fa.x > fb.x ? fa.x : fb.x, fa.y > fb.y ? fa.y : fb.y, fa.z > fb.z ? fa.z : fb.z};
}

// Stage 1's u from the camera-space position: height - clipHeight + 0.45.
void tiles_SetClipStage(float clipHeight) {
    const auto& inv = gsys_Camera.camera.m;
    gfx8::Matrix m{};
    for (int32_t i = 0; i < 4; ++i) {
        // Column 0 of the result picks the world height out of the camera matrix; the fourth
        // column adds the constant part. With a clip height of 10, a point at height 9 gets u =
        // -0.55 and one at 11 gets 1.45.
        m.m[i][0] = inv[i][1] + inv[i][3] * (kClipOffset - clipHeight);
        m.m[i][3] = inv[i][3];
    }
    Ghw::SetStageOp(1, kCameraSpacePosition, &m);
    Ghw::SetAlphaRef(kClipAlphaRef);
}

// The tile's light passes, then its texture twice: the detail alone in
// white, the detail added over what the lights left in the tint.
void tiles_DrawLit(gfx8::Device* d, const TerrainTileEntry& e, const LodCellMesh& mesh, const LightHandle* lights,
                   int32_t count, gfx8::Material* material) {
    const TerrainTileColours& colours = polytrn_TileColours;
    const bool shaders = polytrn_Maps.shaders != 0;
    // Stays 1 until a light is really drawn. A light skipped by the context test does not use it
    // up, so the first visible pass is the one told that it is first.
    int32_t first = 1;
    for (int32_t i = 0; i < count; ++i) {
        if (!light_MatchesContext(lights[i])) continue;
        // Each light pass starts from the default material, so that nothing set by the pass before
        // it carries over.
        tiles_ApplyDefault();
        if (shaders)
            light_SetupTerrainBumpPass(lights[i], first, polytrn_Textures.detailFaded);
        else
            light_SetupTerrainPass(lights[i], first);
        first = 0;
        tiles_Draw(d, mesh);
    }
    // The light passes leave their own stage settings behind; these are cleared, four stages with
    // shaders and two without, before the tile texture is bound.
    const int32_t stages = shaders ? 4 : 2;
    for (int32_t stage = 0; stage < stages; ++stage) gsys_ResetStage(0, stage);
    // The last argument picks the material in polytrn_BindTileTexture: 1 is detailSingle and 2,
    // further down, is detailSecondPass.
    polytrn_BindTileTexture(e.depth, e.key, e.ox, e.oz, 1);
    // The colour tables are filled for depths 0 to 6, so e.depth must lie in that range.
    tiles_SetAmbient(d, material, colours.white[e.depth]);
    tiles_Draw(d, mesh);
    polytrn_BindTileTexture(e.depth, e.key, e.ox, e.oz, 2);
    tiles_SetAmbient(d, material, colours.tint[e.depth]);
    tiles_Draw(d, mesh);
}

void tiles_DrawTile(gfx8::Device* d, const TerrainTileEntry& e, gfx8::Material* material) {
    const TerrainViewState& s = polytrn_View;
    LodCellMesh mesh;
    // Without a mesh the tile is left out before any device state is touched.
    if (polytrn_GetLevelCellMesh(e.depth, e.key, e.morph, &mesh) != 0) return;
    const gfx8::Matrix world = tiles_Translation(e.ox, e.oz);
    d->SetTransform(gfx8::TS_WORLD, &world);
    const LightHandle* lights = nullptr;
    int32_t count = 0;
    bool lit = false;
    // With streams off no lights are gathered, lit stays false and the tile takes the single-pass
    // path below.
    if (polytrn_Maps.streams) {
        FixVec low, high;
        tiles_WorldBox(e, &low, &high);
        lights = light_GatherForBox(&low, &high, &count, kTileLights);
        // The context is set before light_MatchesContext is asked, here and again for each light
        // in tiles_DrawLit.
        light_SetContext(nullptr, 0);
        light_SetContextPart(0);
        // One matching light is enough to choose the multi-pass path, so the search stops there. A
        // list in which none match is drawn like an unlit tile.
        for (int32_t i = 0; i < count && !lit; ++i) lit = light_MatchesContext(lights[i]) != 0;
    }
    if (s.wireframe) d->SetRenderState(gfx8::RS_FILLMODE, gfx8::FILL_WIREFRAME);
    tiles_SetStreams(d, mesh, kTileStride);
    // Clip mode takes the single pass even for a lit tile, because its clipped material replaces
    // the detail materials that the light passes build on.
    if (!lit || s.clipMode) {
        polytrn_BindTileTexture(e.depth, e.key, e.ox, e.oz, 0);
        // Untextured drawing outside clip mode leaves the ambient colour of the material as it
        // stands.
        if (!s.untextured || s.clipMode) tiles_SetAmbient(d, material, polytrn_TileColours.tint[e.depth]);
        tiles_Draw(d, mesh);
    } else {
        tiles_DrawLit(d, e, mesh, lights, count, material);
    }
    // Set back for each tile, so that the foliage drawn after the tiles is filled again.
    if (s.wireframe) d->SetRenderState(gfx8::RS_FILLMODE, gfx8::FILL_SOLID);
}

// Light 4 from the side in twice the tint, the foliage lit by its ambient.
void tiles_SetFoliageLight(gfx8::Device* d) {
    // One entry is enough, because polytrn_SetLightColours gives every depth the same tint.
    const gfx8::ColorValue& t = polytrn_TileColours.tint[0];
    gsys_DisableSceneLights();
    gfx8::Light light{};
    light.Type = gfx8::LIGHT_DIRECTIONAL;
    light.Direction = gfx8::Vector3{1.0f, 0.0f, 0.0f};
    // The diffuse colour of the light stays zero, so the direction adds nothing and the foliage
    // gets this even ambient: a tint of 0.3 gives 0.6.
    light.Ambient = gfx8::ColorValue{2.0f * t.r, 2.0f * t.g, 2.0f * t.b, 0.0f};
    light.Range = 100000.0f;
    light.Attenuation0 = 1.0f;
    d->SetLight(kFoliageLight, &light);
    d->LightEnable(kFoliageLight, 1);
}

void tiles_DrawFoliage(gfx8::Device* d, gfx8::Material* material) {
    const TerrainWalkLists& l = polytrn_Tree.lists;
    for (int32_t i = 0; i < l.nearCount; ++i) {
        const TerrainTileEntry& e = l.nearList[i];
        for (int32_t set = 0; set < kTerrainFoliageSets; ++set) {
            LodCellMesh mesh;
            // A missing or empty mesh skips this set and goes on with the next one for the same
            // cell.
            if (polytrn_GetFoliageCellMesh(set, e.key, &mesh) != 0 || mesh.indexCount == 0) continue;
            const gfx8::Matrix world = tiles_Translation(e.ox, e.oz);
            d->SetTransform(gfx8::TS_WORLD, &world);
            if (!polytrn_View.untextured) {
                // The vertex colour feeds the ambient term while diffuse comes from the material,
                // because the diffuse alpha carries the distance fade. The scene ambient is set to
                // 0 so that the lights alone decide the brightness.
                d->SetRenderState(gfx8::RS_DIFFUSEMATERIALSOURCE, gfx8::MCS_MATERIAL);
                d->SetRenderState(gfx8::RS_AMBIENTMATERIALSOURCE, gfx8::MCS_COLOR1);
                d->SetRenderState(gfx8::RS_EMISSIVEMATERIALSOURCE, gfx8::MCS_MATERIAL);
                d->SetRenderState(gfx8::RS_AMBIENT, 0);
                // The alpha belongs to this cell's distance, so the material is filled and sent
                // again for each mesh.
                material->Diffuse = gfx8::ColorValue{0.8f, 1.0f, 0.7f, polytrn_FoliageAlpha(e.distance)};
                d->SetMaterial(material);
            }
            FixVec low, high;
            tiles_WorldBox(e, &low, &high);
            light_SelectForObject(&low, &high);
            tiles_SetStreams(d, mesh, kFoliageStride);
            // The foliage vertices have their own format and stride, so the tile format set in
            // polytrn_DrawTiles must be replaced before the draw.
            d->SetVertexShader(kFoliageFormat);
            tiles_Draw(d, mesh);
        }
    }
}

}  // namespace

// Opacity of the foliage by distance: 1 up to 28, 0.5 at 48, and 0 from 68 on.
float polytrn_FoliageAlpha(float distance) {
    // Written as a negated comparison so that a distance that is not a number also gives 1.
    if (!(distance > kFoliageFadeStart)) return 1.0f;
    const float a = 1.0f - (distance - kFoliageFadeStart) * kFoliageFadeRate;
    return a > 0.0f ? a : 0.0f;
}

// Puts polytrn_DrawTiles between lighting on and lighting off. Any caller that uses
// polytrn_DrawTiles directly has to set up these states itself.
void polytrn_DrawViewLit(const TerrainView* view) {
    gfx8::Device* d = Ghw::GetDevice();
    if (d == nullptr) return;
    d->SetRenderState(gfx8::RS_DIFFUSEMATERIALSOURCE, gfx8::MCS_MATERIAL);
    d->SetRenderState(gfx8::RS_AMBIENTMATERIALSOURCE, gfx8::MCS_MATERIAL);
    d->SetRenderState(gfx8::RS_EMISSIVEMATERIALSOURCE, gfx8::MCS_MATERIAL);
    // The scene ambient multiplies the material's ambient, so full white lets the tint from
    // tiles_SetAmbient through unchanged.
    d->SetRenderState(gfx8::RS_AMBIENT, 0xFFFFFF);
    d->SetRenderState(gfx8::RS_LIGHTING, 1);
    polytrn_DrawTiles(view);
    d->SetRenderState(gfx8::RS_LIGHTING, 0);
}

void polytrn_DrawTiles(const TerrainView* view) {
    gfx8::Device* d = Ghw::GetDevice();
    if (d == nullptr) return;
    // Has to come first: the clip, wireframe and untextured settings read below and in the helpers
    // come from polytrn_View. The view must not be null, as its fov is read next.
    polytrn_TakeView(view);
    polytrn_SetViewAngle(view->fov);
    if (polytrn_View.clipMode) tiles_SetClipStage(polytrn_View.clipHeight);
    Ghw::SetCullWinding(1);
    gfx8::Material material{};
    // The alpha of lit vertices comes from the material's diffuse alpha; left at zero, the tiles
    // would have no opacity.
    material.Diffuse.a = 1.0f;
    d->SetMaterial(&material);
    d->SetVertexShader(kTileFormat);
    const TerrainWalkLists& l = polytrn_Tree.lists;
    for (int32_t i = 0; i < l.drawCount; ++i) tiles_DrawTile(d, l.drawList[i], &material);
    tiles_SetFoliageLight(d);
    // Cleared so that the tint left in the ambient colour by the last tile does not carry over to
    // the foliage.
    material = gfx8::Material{};
    material.Diffuse.a = 1.0f;
    d->SetMaterial(&material);
    tiles_DrawFoliage(d, &material);
    Ghw::SetCullWinding(0);
    // Pairs with the enable in tiles_SetFoliageLight, so that the light does not reach what is
    // drawn next.
    d->LightEnable(kFoliageLight, 0);
}

void polytrn_BindTileTexture(int32_t depth, uint32_t key, int32_t ox, int32_t oz, int32_t pass) {
    const TerrainViewState& s = polytrn_View;
    if (s.untextured) return;
    // All flat sectors share one tile texture, whatever their place or depth.
    if (key & kTerrainFlatKey) {
        depth = 0;
        key = kTerrainFlatKey;
        ox = oz = 0;
    }
    const TerrainTextures& t = polytrn_Textures;
    // Clip mode wins over the pass number. A pass other than 1 or 2 gets detailBlend, the one used
    // when a tile is drawn in a single pass.
    GMaterial* material = s.clipMode ? t.clipped : pass == 1 ? t.detailSingle : pass == 2 ? t.detailSecondPass : t.detailBlend;
    // Applied first so that a material that was not loaded still leaves a known state.
    tiles_ApplyDefault();
    if (material != nullptr) GMaterial::Apply(material, 0);
    // A tile with no cached texture goes back to the default material, so the detail material is
    // not drawn with a wrong texture under it.
    if (!polytrn_SetTileTextureOnStage(depth, key, ox, oz)) tiles_ApplyDefault();
}
