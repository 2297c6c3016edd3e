// Inside the texture module: what its object half (gtexture.cpp) and its
// loading half share.
#pragma once

#include <cstdint>

// The largest side a texture may have (GTexture::SetMaxSize).
uint32_t gtexture_MaxSide();
// Adds a new texture's byteSize to the total of live textures.
void gtexture_AddLiveBytes(uint32_t bytes);
