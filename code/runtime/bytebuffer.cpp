/*
 * Collects bytes in heap storage that grows as writes need it. The typed writers all end in Write,
 * which copies at the cursor, gets room from SetCapacity and then advances the cursor, and the
 * size if the data got longer. Size never exceeds capacity, but Seek may leave the cursor beyond
 * both. Without Init the growth step counts as 1.
 */
#include "runtime/bytebuffer.h"

#include <cstdlib>
#include <cstring>

ByteBuffer::~ByteBuffer() { std::free(data); }

void ByteBuffer::Init(int32_t step, const char* text) {
    Clear();
    growStep = step < 1 ? 1 : step;
    std::memset(name, 0, sizeof name);
    if (text) std::strncpy(name, text, sizeof name - 1);
}

int32_t ByteBuffer::Clear() {
    std::free(data);
    data = nullptr;
    capacity = size = cursor = 0;
    return 0;
}

int32_t ByteBuffer::Truncate(int32_t n) {
    if (n < 0) n = 0;
    if (n < size) size = n;
    if (cursor > size) cursor = size;
    return size;
}

// A cursor put past the data stays there, and the next Write makes size cover the gap as well. The
// sum is taken in 64 bits so that it is clamped, not overflowed.
int32_t ByteBuffer::Seek(int32_t origin, int32_t offset) {
    int64_t base;
    switch (origin) {
        case 0:
            base = 0;
            break;
        case 1:
            base = cursor;
            break;
        case 2:
            base = size;
            break;
        default:
            return -1;
    }
    int64_t at = base + offset;
    if (at < 0) at = 0;
    if (at > INT32_MAX) at = INT32_MAX;
    cursor = static_cast<int32_t>(at);
    return cursor;
}

// Shrinking below the data cuts the data to the new capacity, so Size()
// never counts bytes beyond the storage.
int32_t ByteBuffer::SetCapacity(int32_t n) {
    if (n < 0) return -1;
    if (n == capacity) return 0;
    uint8_t* fresh = nullptr;
    if (n > 0) {
        // The zeroed storage also sets the spare byte, so data cut by shrinking still ends in a
        // zero.
        fresh = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(n) + 1, 1));
        if (!fresh) return -1;
        if (data) std::memcpy(fresh, data, static_cast<size_t>(n < capacity ? n : capacity));
    }
    std::free(data);
    data = fresh;
    capacity = n;
    if (size > n) size = n;
    if (cursor > n) cursor = n;
    return 0;
}

// The source must lie outside this buffer, since growing frees the old storage before the copy.
int32_t ByteBuffer::Write(const void* source, int32_t count) {
    if (!source) return -1;
    if (count < 0) count = 0;
    const int64_t end = static_cast<int64_t>(cursor) + count;
    if (end > capacity) {
        const int64_t step = growStep < 1 ? 1 : growStep;
        const int64_t grown = capacity + step;
        // One step if that is enough, else whole steps rounded up: capacity 0, step 64 and end 200
        // give 4 * 64 = 256.
        const int64_t wanted = grown >= end ? grown : capacity + ((end - capacity + step - 1) / step) * step;
        // The storage keeps one spare byte, so the largest capacity is one below the 32-bit limit.
        if (wanted >= INT32_MAX) return -1;
        const int32_t r = SetCapacity(static_cast<int32_t>(wanted));
        if (r < 0) return r;
    }
    if (count > 0) std::memcpy(data + cursor, source, static_cast<size_t>(count));
    if (end > size) {
        size = static_cast<int32_t>(end);
        // At end == capacity this is the spare byte.
        if (data) data[end] = 0;
    }
    cursor = static_cast<int32_t>(end);
    return count;
}

int32_t ByteBuffer::WriteU8(uint32_t value) {
    const uint8_t b = static_cast<uint8_t>(value);
    return Write(&b, 1);
}

int32_t ByteBuffer::WriteU16(uint32_t value) {
    const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    return Write(b, 2);
}

// The terminating zero is written and counted, so "abc" adds 4 bytes.
int32_t ByteBuffer::WriteString(const char* text) {
    if (!text) return -1;
    return Write(text, static_cast<int32_t>(std::strlen(text) + 1));
}
