// The running mission's device-loss pair, registered with the device layer
// (Ghw::SetDeviceCallbacks) by the mission start: every default-pool object
// of the scene released before a reset of a lost device, and made again
// after a successful one. Textures, materials and fonts outlive a reset and
// are not touched.
#pragma once

void gfx_ReleaseDeviceObjects();
void gfx_RestoreDeviceObjects();
