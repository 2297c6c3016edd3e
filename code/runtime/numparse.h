// Numbers read from the texts of definition and configuration files, the
// same whatever the locale: leading blanks and tabs, a sign, then the
// digits. Text that does not begin with a number reads as 0.
#pragma once

#include <cstdint>

// Decimal, saturated to the 32-bit range.
int32_t num_ParseInt(const char* text);
// As "%f" reads: a decimal number with an optional point and exponent, or
// "inf" and "nan"; past the 32-bit range an infinity, below it 0.
float num_ParseFloat(const char* text);
