// The person-extension table.
#include "world/person_ext.h"

#include <cstring>

PersonExt personext_Table[kPersonExtCount];

void personext_ResetAll() { std::memset(static_cast<void*>(personext_Table), 0, sizeof personext_Table); }
