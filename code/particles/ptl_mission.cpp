// The particle manager's share of a mission's load and end: the texture
// pages of the loaded definitions built, made anew and released.
#include "particles/particles.h"
#include "particles/ptl_load.h"

namespace {

bool ptl_DefinitionsLoaded() { return ptl_Manager != nullptr && particle_ManagerIsLoaded(ptl_Manager); }

}  // namespace

void particle_BuildTexturePages() {
    if (ptl_DefinitionsLoaded()) particle_ManagerBuildPages(ptl_Manager);
}

void particle_PrepareMission() {
    if (!ptl_DefinitionsLoaded()) return;
    particle_ManagerResolveAll(ptl_Manager);
    particle_ManagerBuildPages(ptl_Manager);
}

void particle_ReleaseTexturePages() {
    if (ptl_Manager != nullptr) particle_ManagerReleasePages(ptl_Manager);
}
