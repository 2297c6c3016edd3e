// mkptl's sample effects for the game folder: the definitions the game
// spawns by name, their curve tables and their textures.
#pragma once

#include <string>

// Writes folder/effects.ptl (every definition, for the pack), folder/ptl/
// smoke.ptl (the smoke again, loose) and the textures in folder/tga/;
// false when one cannot be written.
bool sampleset_Write(const std::string& folder);
