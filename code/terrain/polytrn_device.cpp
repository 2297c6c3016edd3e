#include "terrain/polytrn_device.h"

#include "terrain/polytrn_foliage.h"
#include "terrain/polytrn_meshcache.h"
#include "terrain/polytrn_tiletex.h"

void polytrn_OnDeviceLost() {
    polytrn_ReleaseFoliage();
    polytrn_ReleaseLevelMeshes();
}

void polytrn_OnDeviceRestored() {
    polytrn_RecreateLevelMeshes();
    polytrn_CreateAllFoliageBuffers();
    polytrn_ResetTileRecords();
}
