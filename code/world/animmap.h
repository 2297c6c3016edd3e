// Animation maps: what object management calls of them.
#pragma once

#include <cstdint>

struct AnimObject;
struct DCB;
struct ModelRecord;

// Loads (or finds) the map of a model name with the definition-file key and
// makes it current; 0 without a manager or for an empty name.
int32_t animmap_LoadMap(const char* modelName, uint32_t key, AnimObject** out);
// The model's part tags made bone tags and their draw functions bound.
void animmap_PrepareTracks(ModelRecord* model);
// The object's animation object, from the map of the last animmap_LoadMap.
void animmap_CreateObjectAnim(DCB* object);
// The object's animation object unlinked from its map and freed; the caller
// clears the object's field.
void animmap_FreeObjectAnim(DCB* object);
