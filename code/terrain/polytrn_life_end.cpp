// The mission end's four terrain entries, in the order the mission end
// calls them. On their own, so that the terrain's fake can stand in for them.
#include "frontend/frontend.h"
#include "gfx/glib2/gimage.h"
#include "gfx/light.h"
#include "mission/mission.h"
#include "render/render.h"
#include "terrain/polytrn_foliage.h"
#include "terrain/polytrn_life.h"
#include "terrain/polytrn_map.h"
#include "terrain/polytrn_maps.h"
#include "terrain/polytrn_meshcache.h"
#include "terrain/polytrn_tiletex.h"

void polytrn_FreeTextures() {
    light_FreeTextures();
    sky_DomeFreeTextures(sky_Dome);
    polytrn_ReleaseTextures();
    if (GImage::IsLive(polytrn_MapIcon)) GImage::Release(polytrn_MapIcon);
    polytrn_MapIcon = nullptr;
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
