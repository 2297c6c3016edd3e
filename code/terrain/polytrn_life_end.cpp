// The mission end's four terrain entries, in the order the mission end
// calls them. On their own, so that the terrain's fake can stand in for them.
#include "frontend/frontend.h"
#include "gfx/glib2/gtexture.h"
#include "gfx/light.h"
#include "mission/mission.h"
#include "render/render.h"
#include "terrain/polytrn_foliage.h"
#include "terrain/polytrn_life.h"
#include "terrain/polytrn_maps.h"
#include "terrain/polytrn_meshcache.h"
#include "terrain/polytrn_tiletex.h"

namespace {

void polytrn_ReleaseTexture(GTexture*& texture) {
    if (texture != nullptr) GTexture::Release(texture);
    texture = nullptr;
}

}  // namespace

void polytrn_FreeTextures() {
    light_FreeTextures();
    sky_DomeFreeTextures(sky_Dome);
    TerrainTextures& t = polytrn_Textures;
    for (GTexture*& quadrant : t.quadrant) polytrn_ReleaseTexture(quadrant);
    polytrn_ReleaseTexture(t.detail);
    polytrn_ReleaseTexture(t.detailFaded);
}

void polytrn_ReleaseDeviceBuffers() {
    sky_DomeReleaseBuffers(sky_Dome);
    if (gamecfg_Config.shadow_quality > 0) shadow_ReleaseDeviceObjects();
    polytrn_ReleaseLevelMeshes();
    polytrn_ReleaseFoliage();
}

void polytrn_ReleaseRenderTargets() {
    if (gamecfg_Config.shadow_quality > 0) shadow_ReleaseTargets();
    polytrn_ReleaseTileTargets();
}

void polytrn_EndLevel() {
    polytrn_FreeMaps();
    wac_Unload();
}
