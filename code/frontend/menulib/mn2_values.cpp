// Numbers in MN2 values and the VERSION rule.
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "frontend/menulib/mn2.h"
#include "runtime/ascii.h"

namespace {

const char* mn2_SkipBlanks(const char* s) {
    while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n' || *s == '\v' || *s == '\f') ++s;
    return s;
}

// A fraction out of a float's range: huge digits overflow, tiny ones (a
// negative exponent, or no digit but zeros before the point) underflow.
bool mn2_Underflows(const char* s, const char* end) {
    // Called only for a number already known to be out of range. "0.000...1" returns at its point
    // and "1e-999" at its exponent, both tiny; "1e999" reaches the end and counts as huge.
    while (s < end && (*s == '0' || *s == '.')) {
        if (*s == '.') return true;
        ++s;
    }
    for (const char* e = s; e + 1 < end; ++e)
        if ((*e == 'e' || *e == 'E') && e[1] == '-') return true;
    return s == end || *s < '1' || *s > '9';
}

}  // namespace

int32_t mnu_ReadInt(const char* text) {
    const char* s = mn2_SkipBlanks(mnu_Text(text));
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    int64_t v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        // Growth stops once v passes 2147483648, so any number of digits fits in 64 bits and still
        // saturates below.
        if (v <= int64_t{INT32_MAX} + 1) v = v * 10 + (*s - '0');
    }
    if (negative) v = -v;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

float mnu_ReadFloat(const char* text) {
    const char* s = mn2_SkipBlanks(mnu_Text(text));
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    // std::from_chars takes a minus itself, so without this "--5" would read as 5.
    if (*s == '+' || *s == '-') return 0.0f;
    const char* end = s + std::strlen(s);
    double v = 0.0;
    const std::from_chars_result r = std::from_chars(s, end, v);
    if (r.ec == std::errc::result_out_of_range) {
        // v is left unset by a range error, so the text decides between zero and infinity.
        v = mn2_Underflows(s, r.ptr) ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (r.ec != std::errc()) {
        v = 0.0;
    }
    // Converting a finite double beyond a float's range is undefined, so it becomes infinity
    // first. The sign is applied last, so only the upper bound matters.
    if (std::isfinite(v) && v > FLT_MAX) v = std::numeric_limits<double>::infinity();
    const float f = static_cast<float>(v);
    return negative ? -f : f;
}

bool mnu_VersionBlockPasses(const MN2Block& block) {
    // An absent value reads as 0 and passes.
    return block.count == 1 && ascii_SameIgnoringCase(mnu_Text(block.pairs[0].key), "VERSION") &&
           mnu_ReadInt(block.pairs[0].value) <= kMnuVersion;
}
