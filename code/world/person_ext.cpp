// The person-extension table.
#include "world/person_ext.h"

#include <cstring>

// Holds the extensions in a fixed array; a reset zeroes just the records below the used mark, then
// lowers it.
PersonExt personext_Table[kPersonExtCount];
int32_t personext_Used = 0;

void personext_ResetAll() {
    const int32_t used = personext_Used < kPersonExtCount ? personext_Used : kPersonExtCount;
    if (used > 0) std::memset(static_cast<void*>(personext_Table), 0, sizeof(PersonExt) * static_cast<size_t>(used));
    personext_Used = 0;
}
