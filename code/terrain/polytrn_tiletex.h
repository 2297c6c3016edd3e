// The terrain's tile textures: a cache of composed textures, one per tile
// of a view, keyed by (depth, key, sector offsets); a flat key shares one.
#pragma once

#include <cstdint>

// Every record emptied (after a device reset).
void polytrn_ResetTileRecords();
// Makes sure the tile has a composed texture (between Ghw::SaveRenderTarget
// and Ghw::RestoreRenderTarget).
void polytrn_ComposeTileTexture(int32_t depth, uint32_t key, int32_t ox, int32_t oz);
// Puts the tile's cached texture on stage 0 and marks it used in the
// current frame: 1; 0 when the tile has no cached texture.
int32_t polytrn_SetTileTextureOnStage(int32_t depth, uint32_t key, int32_t ox, int32_t oz);
