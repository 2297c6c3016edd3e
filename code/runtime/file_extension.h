// File-name extensions.
#pragma once

#include <cstdint>

// Replaces the extension of the name's last path part ("/" or "\\"
// separated) in place: what follows its last "." becomes the extension
// (given without the dot), or "." and the extension are appended when the
// part has no dot. So "a.b.c" with "cin" gives "a.b.cin" and a dotted folder
// keeps its dot. An empty extension leaves the name ending in ".". size is
// the bytes of the caller's buffer: a result that would not fit leaves the
// name unchanged and gives 0; otherwise 1.
int32_t file_SetExtension(char* name, uint32_t size, const char* extension);
