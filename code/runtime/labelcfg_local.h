// Shared by the label configuration's loader and its two form builders.
#pragma once

#include <cstdint>

#include "runtime/labelcfg.h"

constexpr int32_t kConfigFieldMax = 255;  // label names, keys, values and the part of a line looked at

// A zero-filled TEMPMEM block, or none.
void* config_TempBlock(uint64_t size, const char* name);
// Build the records from config->text (size bytes, then a line feed and a
// zero); 1, or 0 with whatever they allocated still in the record for
// config_Free.
int32_t config_BuildText(LabelConfig* config);
int32_t config_BuildCompiled(LabelConfig* config);
