// The commands' requests of the saved games: a saved game asked for is
// remembered for the next load, and the restart deletes them all.
#include <cstdio>

#include "mission/mission.h"
#include "mission/mission_load.h"

void save_RequestLoad(const char* fileName) {
    std::snprintf(save_PendingLoad, sizeof save_PendingLoad, "%s", fileName != nullptr ? fileName : "");
}

void save_DeleteAll() { save_DeleteGameFiles(); }
