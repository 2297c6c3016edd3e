// What the output's two files share.
#pragma once

#include <mutex>

// Held by the fill, and by open, close and restore on the game thread.
extern std::mutex audio_OutputMutex;
