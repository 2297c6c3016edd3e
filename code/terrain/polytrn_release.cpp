// The second of the terrain's mission-end releases: the device buffers of
// the level meshes and the foliage. On its own, so that the terrain's fake
// can stand in for it.
#include "terrain/polytrn_foliage.h"
#include "terrain/polytrn_meshcache.h"
#include "terrain/terrain.h"

void terrain_ReleaseStep2() {
    polytrn_ReleaseLevelMeshes();
    polytrn_ReleaseFoliage();
}
