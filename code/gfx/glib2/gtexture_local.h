// Inside the texture module: what its object half (gtexture.cpp) and its
// loading half share.
#pragma once

#include <cstdint>

// The largest side a texture may have (GTexture::SetMaxSize).
uint32_t gtexture_MaxSide();
// Adds a new texture's byteSize to the total of live textures.
void gtexture_AddLiveBytes(uint32_t bytes);
// Takes a destroyed surface's bytes off that total again.
void gtexture_SubLiveBytes(uint32_t bytes);
// Counts bytes among those bound in frame unless *lastFrame says they
// already are.
void gtexture_CountFrameUse(uint32_t* lastFrame, uint32_t frame, uint32_t bytes);
