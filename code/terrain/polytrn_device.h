// The terrain's device pair, called round a reset of a lost device: the
// level meshes' and the foliage's buffers released before it and made again
// after it, the tile textures' records emptied.
#pragma once

void polytrn_OnDeviceLost();
void polytrn_OnDeviceRestored();
