// Pieces of GLSL text shared by the fixed-function and the translated
// programs: formatted appends, the fog formulas and the alpha compare.
#pragma once

#include <cstdint>
#include <string>

namespace gfx8::shader {

// printf-style append; a piece longer than 511 characters is cut there.
void glsl_Add(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The fog factor of a formula (FOG_EXP, FOG_EXP2, else linear) at distance
// d, from F = (end, 1 / (end - start), density).
const char* glsl_FogFormula(uint8_t formula);

// The GLSL operator of an alpha compare CMP_LESS .. CMP_GREATEREQUAL; null
// for NEVER, ALWAYS and the rest.
const char* glsl_CompareOp(uint8_t func);

}  // namespace gfx8::shader
