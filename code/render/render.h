// World rendering: what the program shell uses of the optics views.
#pragma once

#include <cstdint>

// 1 while the local player looks through a scope or binoculars.
int32_t optics_IsActive();
