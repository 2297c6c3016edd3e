// The terrain's device pair, called round a reset of a lost device: the
// level meshes' and the foliage's buffers released before it and made again
// after it, the tile textures' records emptied.
#pragma once

void polytrn_OnDeviceLost();
void polytrn_OnDeviceRestored();
// The terrain's device-loss hooks: the pair ("terrain"), and the
// environment cube's progressive update started over after a restore
// ("terrain counter"), before the layer rebuilds its cubes.
void polytrn_AddDeviceHooks();
void polytrn_AddEnvCubeHooks();
