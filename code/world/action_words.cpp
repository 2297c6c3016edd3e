// The action table's words, apart from the code that uses them, so that the
// world's reset reaches them alone.
#include <cstring>

#include "world/action.h"

ActionWords action_Words;

void action_Reset() { std::memset(static_cast<void*>(&action_Words), 0, sizeof action_Words); }
