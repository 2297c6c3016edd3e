// Drives a ByteBuffer with a stream of operations and checks every step
// against a plain model of its storage, size and cursor.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/bytebuffer.h"

namespace {

struct Reader {
    const uint8_t* p;
    size_t n;
    bool empty() const { return n == 0; }
    // Once the input runs out this keeps answering zero and leaves p alone, so an operation cut
    // off among its operands still runs to its end.
    uint8_t u8() {
        if (!n) return 0;
        --n;
        return *p++;
    }
    // The cast to int16_t carries the sign, so bytes FF FF give -1 and offsets and truncation
    // sizes can be negative.
    int32_t i16() { return static_cast<int16_t>(u8() | (u8() << 8)); }
};

// The storage holds capacity + 1 bytes; bytes past the size keep whatever
// they held, as the buffer's own storage does.
struct Model {
    std::vector<uint8_t> storage;  // empty when there is no storage
    int32_t capacity = 0, size = 0, cursor = 0, step = 1;

    // Zero means no storage at all. Otherwise the old bytes are copied up to the smaller capacity,
    // and size and cursor are pulled back: going from 8 to 4 with size 6 and cursor 7 leaves both
    // at 4.
    void setCapacity(int32_t n) {
        std::vector<uint8_t> fresh(n ? n + 1 : 0, 0);
        for (int32_t i = 0; i < n && i < capacity; ++i) fresh[i] = storage[i];
        storage.swap(fresh);
        capacity = n;
        if (size > n) size = n;
        if (cursor > n) cursor = n;
    }
    void write(const uint8_t* src, int32_t count) {
        const int32_t end = cursor + count;
        if (end > capacity) {
            // Growth goes in whole steps from the present capacity: with step 16, capacity 16,
            // cursor 10 and 30 bytes, end is 40 and the capacity becomes 48.
            int32_t c = capacity + step;
            while (c < end) c += step;
            setCapacity(c);
        }
        if (count) std::memcpy(storage.data() + cursor, src, count);
        // Only a write that lengthens the content sets a zero behind it. The extra storage byte
        // holds that zero when end equals the capacity.
        if (end > size) {
            size = end;
            storage[end] = 0;
        }
        cursor = end;
    }
};

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    ByteBuffer b;
    Model m;
    // The step is 1 to 64; a step of 0 would leave the growth loop in write without an end.
    m.step = 1 + in.u8() % 64;
    b.Init(m.step, "fuzz");
    uint8_t scratch[300];
    while (!in.empty()) {
        switch (in.u8() % 6) {
            case 0: {
                const int32_t count = in.u8() % 300;
                // The values follow the cursor, so bytes that land in the wrong place differ from
                // the model: cursor 10 and count 3 write 11, 12, 13.
                for (int32_t i = 0; i < count; ++i) scratch[i] = static_cast<uint8_t>(m.cursor + i + 1);
                check(b.Write(scratch, count) == count);
                m.write(scratch, count);
                break;
            }
            case 1: {
                const int32_t origin = in.u8() % 4, offset = in.i16() % 1000;
                const int64_t base = origin == 0 ? 0 : origin == 1 ? m.cursor : m.size;
                const int64_t at = base + offset;
                if (at > (1 << 16)) break;  // keep the model small
                const int32_t r = b.Seek(origin, offset);
                if (origin == 3) {
                    check(r == -1);
                } else {
                    // Only the low end is clamped. With size 5 and origin 2, offset -9 gives 0
                    // while offset 20 gives 25, past the content, and a later write has to grow to
                    // reach it.
                    m.cursor = static_cast<int32_t>(at < 0 ? 0 : at);
                    check(r == m.cursor);
                }
                break;
            }
            case 2: {
                const int32_t n = in.i16();
                const int32_t want = n < 0 ? 0 : n < m.size ? n : m.size;
                check(b.Truncate(n) == want);
                m.size = want;
                if (m.cursor > want) m.cursor = want;
                break;
            }
            case 3: {
                const int32_t v = in.i16();
                check(b.WriteU16(v) == 2);
                const uint8_t le[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
                m.write(le, 2);
                break;
            }
            case 4: {
                const int32_t n = in.u8() * 4;
                check(b.SetCapacity(n) == 0);
                // An unchanged capacity must do nothing: the model's setCapacity would pull back a
                // cursor standing past the capacity.
                if (n != m.capacity) m.setCapacity(n);
                break;
            }
            case 5:
                check(b.Clear() == 0);
                m.storage.clear();
                m.capacity = m.size = m.cursor = 0;
                break;
        }
        check(b.Size() == m.size);
        check(b.Cursor() == m.cursor);
        check(b.Capacity() == m.capacity);
        check(b.Size() <= b.Capacity());
        // Bytes past the size are compared too, so stale content left by Truncate has to match as
        // well.
        if (m.capacity) check(std::memcmp(b.Data(), m.storage.data(), m.capacity + 1) == 0);
    }
    return 0;
}
