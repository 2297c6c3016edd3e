// Writes the compiled "CBIN" form of a label configuration from its loaded
// records, so a compiled file answers every lookup as its text did.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/labelcfg.h"

// Every label, element (those without items included) and item in order;
// each name, key and text item is a string of its own. Scrambled from
// offset 20 to the end of the strings with seed.
std::vector<uint8_t> cbin_Write(const LabelConfig& config, uint32_t seed);
