// A growable, named byte buffer written through a cursor; message and
// report texts are built in it. Storage comes from the C runtime's
// allocator and always has one byte more than its capacity, so the data
// can be kept zero-terminated.
#pragma once

#include <cstdint>

class ByteBuffer {
public:
    ByteBuffer() = default;
    ~ByteBuffer();
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    void Init(int32_t growStep, const char* name);
    int32_t Clear();
    uint8_t* Data() { return data; }
    const uint8_t* Data() const { return data; }
    int32_t Size() const { return size; }
    int32_t Capacity() const { return capacity; }
    int32_t Cursor() const { return cursor; }
    const char* Name() const { return name; }

    int32_t Truncate(int32_t n);
    // origin 0: from the start, 1: from the cursor, 2: from the end.
    int32_t Seek(int32_t origin, int32_t offset);
    int32_t SetCapacity(int32_t n);
    int32_t Write(const void* source, int32_t count);
    int32_t WriteU8(uint32_t value);
    int32_t WriteU16(uint32_t value);
    int32_t WriteString(const char* text);

private:
    uint8_t* data = nullptr;
    int32_t capacity = 0;
    int32_t size = 0;
    int32_t cursor = 0;
    int32_t growStep = 0;
    char name[32] = {};
};
