// The terrain's neighbours as the terrain's own tests watch them: the
// placeholders of the shadows, the sky dome, the environment's blending, the
// water reflection, the mission script, the environment cube's scene, the
// lights' textures, the map icon and the loading screen, each recording its
// call in a log of its own. Linked into a program that runs the real
// terrain, in place of those placeholders (not with the program's fakes,
// whose terrain fake stands in for the terrain itself).
#pragma once

#include <string>
#include <vector>

extern std::vector<std::string> terrainfake_Log;
// The calls whose names begin with prefix, in order.
std::vector<std::string> terrainfake_Calls(const char* prefix = "");
