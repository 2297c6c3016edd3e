// Shared by the label configuration's loaders and its two form builders.
#pragma once

#include <cstdint>

#include "runtime/labelcfg.h"

constexpr int32_t kConfigFieldMax = 255;  // label names, keys, values and the part of a line looked at

// A SYSMEM block for a text of size bytes, then a line feed and a zero, as
// config->text, in place of what config held; none when out of memory.
char* config_TakeText(uint32_t size, const char* name, LabelConfig* config);
// Builds the records from config->text in either form, parsed or freed: 1
// or 0.
int32_t config_Build(LabelConfig* config);
// A zero-filled TEMPMEM block, or none.
void* config_TempBlock(uint64_t size, const char* name);
// Build the records from config->text (size bytes, then a line feed and a
// zero); 1, or 0 with whatever they allocated still in the record for
// config_Free.
int32_t config_BuildText(LabelConfig* config);
int32_t config_BuildCompiled(LabelConfig* config);
