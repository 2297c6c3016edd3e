// Message templates: "$A", "$B" and "$C" stand for up to three texts.
#pragma once

constexpr int kTextExpandSize = 256;

// The template with each "$A", "$B", "$C" replaced by a, b or c (none
// removes the two characters); any other "$" stays. One static buffer that
// the next call overwrites; a longer result is cut to 255 characters.
const char* text_ExpandArgs(const char* text, const char* a, const char* b, const char* c);
