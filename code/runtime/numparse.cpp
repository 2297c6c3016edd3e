#include "runtime/numparse.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

const char* skipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    return p;
}

// A number past the float range: an infinity when it is too large, 0 when
// it is too small.
float outOfRange(const char* p) {
    double d = 0.0;
    const size_t length = std::strlen(p);
    if (std::from_chars(p, p + length, d).ec == std::errc())
        return std::fabs(d) >= 1.0 ? std::numeric_limits<float>::infinity() : 0.0f;
    const char* e = std::strpbrk(p, "eE");  // past the double range too: the exponent's sign tells
    return e && e[1] == '-' ? 0.0f : std::numeric_limits<float>::infinity();
}

}  // namespace

int32_t num_ParseInt(const char* text) {
    if (!text) return 0;
    const char* p = skipBlanks(text);
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        if (v > int64_t{1} << 32) v = int64_t{1} << 32;  // far enough past the range to saturate below
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

float num_ParseFloat(const char* text) {
    if (!text) return 0.0f;
    const char* p = skipBlanks(text);
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p == '+' || *p == '-') return 0.0f;  // from_chars would take a second sign
    float v = 0.0f;
    const auto r = std::from_chars(p, p + std::strlen(p), v);
    if (r.ec == std::errc::result_out_of_range)
        v = outOfRange(p);
    else if (r.ec != std::errc())
        v = 0.0f;
    return negative ? -v : v;
}
