// The check forms' writer: fields one after another, little-endian, with no
// padding.
#pragma once

#include <cstdint>
#include <cstring>

#include "runtime/le32.h"

struct FormWriter {
    uint8_t* at;
    void U8(uint8_t v) { *at++ = v; }
    void U32(uint32_t v) {
        le32_Write(at, v);
        at += 4;
    }
    void U16(uint16_t v) {
        *at++ = static_cast<uint8_t>(v);
        *at++ = static_cast<uint8_t>(v >> 8);
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        U32(bits);
    }
    void Ints(const int32_t* v, int32_t n) {
        for (int32_t i = 0; i < n; ++i) I32(v[i]);
    }
    void Zeros(int32_t words) {
        for (int32_t i = 0; i < words; ++i) U32(0);
    }
    // The text, then zeros to the field's size.
    void Text(const char* text, size_t size) {
        const size_t n = strnlen(text, size);
        std::memcpy(at, text, n);
        std::memset(at + n, 0, size - n);
        at += size;
    }
};
