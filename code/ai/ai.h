// AI: what the program shell uses of the node arrays and the squad menu.
#pragma once

#include <cstdint>

struct DCB;

// A mission's node array with its path buffers and split tree, and the
// path search's buckets and nodes, freed at its end.
void ainode_FreeAll();
void ainode_FreePathSearch();
// Opens the squad command menu; 1 when it was open already.
int32_t wingman_OpenMenu(DCB* player);
