/*
 * Hands out write room in a device buffer from a cursor that moves forward and goes back to 0 when
 * the room runs out. The vertex and the index ring share one set of templates, which differ only
 * in the element size and in the call that makes the buffer. Create comes first, then each lock is
 * paired with one Unlock or UnlockUsed before the next lock. The cursor counts elements, not
 * bytes, so the first index a lock gives can serve the draw directly.
 */
#include "gfx/glib2/dynbuf.h"

#include "gfx/glib2/ghw.h"

namespace {

constexpr uint32_t kUsage = gfx8::USAGE_WRITEONLY | gfx8::USAGE_DYNAMIC;
constexpr uint32_t kIndexBytes = 2;
// LockRemaining starts over when fewer elements than this are left.
constexpr uint32_t kMinRemaining = 16;

// Both rings lock the same way; elementBytes is the stride or 2.
template <class Ring>
int32_t ring_LockAt(Ring& r, uint32_t count, uint32_t elementBytes, bool wrap, uint32_t* first,
                    void** pointer) {
    // No-overwrite promises the device that data already handed out stays untouched. The promise
    // holds because the cursor moves back only over room reported as unwritten, or to 0 together
    // with a discard.
    uint32_t flags = gfx8::LOCK_NOOVERWRITE | gfx8::LOCK_NOSYSLOCK;
    if (wrap) {
        r.discardNext = 0;
        r.cursor = 0;
        flags = gfx8::LOCK_DISCARD | gfx8::LOCK_NOSYSLOCK;
    }
    uint8_t* data = nullptr;
    const int32_t result = r.buffer->Lock(r.cursor * elementBytes, count * elementBytes, &data, flags);
    if (gfx8::Failed(result) || data == nullptr) return kGhwFailed;
    r.locked = 1;
    *first = r.cursor;
    // The room is taken at lock time, so a plain Unlock leaves the whole count used.
    r.cursor += count;
    *pointer = data;
    return kGhwOk;
}

template <class Ring>
int32_t ring_Lock(Ring& r, uint32_t count, uint32_t elementBytes, uint32_t* first, void** pointer) {
    *first = 0;
    *pointer = nullptr;
    if (count > r.capacity || r.locked) return kGhwFailed;
    r.lastCount = count;
    if (r.buffer == nullptr) return kGhwFailed;
    // An exact fit does not wrap: with capacity 1000 and the cursor at 900, 100 elements go at
    // 900, while 101 start over at 0.
    const bool wrap = r.discardNext || r.cursor + count > r.capacity;
    return ring_LockAt(r, count, elementBytes, wrap, first, pointer);
}

template <class Ring>
int32_t ring_LockRemaining(Ring& r, uint32_t elementBytes, uint32_t* count, uint32_t* first, void** pointer) {
    *first = 0;
    *pointer = nullptr;
    *count = 0;
    if (r.locked || r.buffer == nullptr) return kGhwFailed;
    // With capacity 1000, a cursor at 984 still gives the last 16 elements; at 985 the ring starts
    // over and gives all 1000.
    const bool wrap = r.discardNext || r.cursor + kMinRemaining > r.capacity;
    const uint32_t n = r.capacity - (wrap ? 0 : r.cursor);
    r.lastCount = n;
    *count = n;
    return ring_LockAt(r, n, elementBytes, wrap, first, pointer);
}

template <class Ring>
int32_t ring_Unlock(Ring& r) {
    if (!r.locked || r.buffer == nullptr) return kGhwFailed;
    // Cleared before the device answers, so a failed unlock does not block later locks.
    r.locked = 0;
    return gfx8::Succeeded(r.buffer->Unlock()) ? kGhwOk : kGhwFailed;
}

template <class Ring>
int32_t ring_UnlockUsed(Ring& r, uint32_t used) {
    if (!r.locked || r.buffer == nullptr) return kGhwFailed;
    const int32_t result = r.buffer->Unlock();
    // A lock of 800 at 200 leaves the cursor at 1000; with 50 used, 750 go back and the next lock
    // starts at 250. A used count at or above the lock's own gives nothing back.
    if (used < r.lastCount) r.cursor -= r.lastCount - used;
    r.locked = 0;
    return gfx8::Succeeded(result) ? kGhwOk : kGhwFailed;
}

template <class Ring>
int32_t ring_Release(Ring& r) {
    if (r.buffer == nullptr) return kGhwFailed;
    r.buffer->Release();
    r.buffer = nullptr;
    r.locked = 0;
    return kGhwOk;
}

// A fresh ring of capacity elements; make(device, bytes) makes its device
// buffer. A buffer that exists already is kept as it is, and no buffer is
// made whose bytes would not fit a 32-bit length.
template <class Ring, class Make>
int32_t ring_Create(Ring& r, uint32_t capacity, uint32_t elementBytes, Make make) {
    if (r.buffer != nullptr) return kGhwFailed;
    r.capacity = capacity;
    r.cursor = 0;
    r.locked = 0;
    // The first lock of a new buffer therefore discards.
    r.discardNext = 1;
    gfx8::Device* d = Ghw::GetDevice();
    // The zero test on elementBytes must stand before the division.
    if (d == nullptr || capacity == 0 || elementBytes == 0 || capacity > UINT32_MAX / elementBytes)
        return kGhwFailed;
    return gfx8::Succeeded(make(d, capacity * elementBytes)) ? kGhwOk : kGhwFailed;
}

}  // namespace

int32_t DynamicVB::Create(uint32_t fvf, uint32_t strideBytes, uint32_t vertices) {
    // The stride of an existing buffer stays, because its locks turn elements into byte offsets
    // with it.
    if (buffer == nullptr) stride = strideBytes;
    return ring_Create(*this, vertices, stride, [&](gfx8::Device* d, uint32_t bytes) {
        return d->CreateVertexBuffer(bytes, kUsage, fvf, gfx8::POOL_DEFAULT, &buffer);
    });
}

int32_t DynamicVB::Release() { return ring_Release(*this); }

int32_t DynamicVB::Lock(uint32_t count, uint32_t* first, void** pointer) {
    return ring_Lock(*this, count, stride, first, pointer);
}

int32_t DynamicVB::LockRemaining(uint32_t* count, uint32_t* first, void** pointer) {
    return ring_LockRemaining(*this, stride, count, first, pointer);
}

int32_t DynamicVB::Unlock() { return ring_Unlock(*this); }

int32_t DynamicVB::UnlockUsed(uint32_t used) { return ring_UnlockUsed(*this, used); }

int32_t DynamicIB::Create(uint32_t indices) {
    return ring_Create(*this, indices, kIndexBytes, [&](gfx8::Device* d, uint32_t bytes) {
        return d->CreateIndexBuffer(bytes, kUsage, gfx8::FMT_INDEX16, gfx8::POOL_DEFAULT, &buffer);
    });
}

int32_t DynamicIB::Release() { return ring_Release(*this); }

int32_t DynamicIB::Lock(uint32_t count, uint32_t* first, uint16_t** pointer) {
    void* p = nullptr;
    // A failed lock leaves p null, so the caller's pointer is null too.
    const int32_t r = ring_Lock(*this, count, kIndexBytes, first, &p);
    *pointer = static_cast<uint16_t*>(p);
    return r;
}

int32_t DynamicIB::LockRemaining(uint32_t* count, uint32_t* first, uint16_t** pointer) {
    void* p = nullptr;
    const int32_t r = ring_LockRemaining(*this, kIndexBytes, count, first, &p);
    *pointer = static_cast<uint16_t*>(p);
    return r;
}

int32_t DynamicIB::Unlock() { return ring_Unlock(*this); }

int32_t DynamicIB::UnlockUsed(uint32_t used) { return ring_UnlockUsed(*this, used); }
