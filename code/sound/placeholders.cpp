// Silent music until it exists.
#include "sound/audio.h"

void music_Update() {}
void music_Close() {}
