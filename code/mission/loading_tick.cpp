// The long loaders' tick of the loading screen. On its own, so that a
// program whose fake stands in for it can still have the rest.
#include "mission/loading.h"

void loading_Tick() {
    if (loading_Screen.active) loading_SetProgress(loading_Screen.step);
}
