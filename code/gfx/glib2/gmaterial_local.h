// Inside the material module: what the material object (gmaterial.cpp) and
// the permutation searches with their cache (gmat_build.cpp) share.
#pragma once

#include <cstdint>

#include "gfx/glib2/gmaterial.h"

// The blend builder: words 1 to 3 of p for the key's blend mode (key & 0xF)
// and variant; true when the variant is the mode's last. A mode without
// blend states, or a variant past the last, changes nothing.
bool gmat_BuildBlend(uint32_t key, uint32_t variant, GMatPermutation* p);

// The cache. A hit is applied to the device at once, as is every build;
// null when the cache is full (nothing is searched then) or, for two
// textures, when no layout validated.
const GMatPermutation* gmat_FindOneTexture(uint32_t key);
const GMatPermutation* gmat_FindTwoTexture(uint32_t key, uint32_t mode);
// A caller's setup, shared with an equal one; a new one is only stored.
const GMatPermutation* gmat_FindGiven(const GMatPermutation& list);
void gmat_EmptyCache();
uint32_t gmat_CacheUsed();
