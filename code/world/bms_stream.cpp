// The mission file's cursor over the file manager or the C library.
#include "world/bms_stream.h"

#include <cstdlib>
#include <cstring>

#include "runtime/file.h"

namespace {

// Process lifetime: the buffer of bms_OpenWhole, grown to the longest file
// read whole, freed by bms_FreeWholeBuffer.
struct WholeBuffer {
    uint8_t* bytes;
    int64_t capacity;
};
WholeBuffer g_whole = {nullptr, 0};

// Grows the buffer but never shrinks it. When realloc fails the old block and its capacity stay as
// they were, so null here means only that this size could not be had. A size of 0 before anything
// was reserved also gives null, and bms_OpenWhole then leaves that stream open.
uint8_t* whole_Reserve(int64_t size) {
    if (size <= g_whole.capacity) return g_whole.bytes;
    void* grown = std::realloc(g_whole.bytes, static_cast<size_t>(size));
    if (grown == nullptr) return nullptr;
    // realloc may have moved the block, so pointers bms_Take gave out before this are stale from
    // here on.
    g_whole = {static_cast<uint8_t*>(grown), size};
    return g_whole.bytes;
}

}  // namespace

// A stream that bms_OpenWhole filled still points into this buffer, so it must not be read after
// the call.
void bms_FreeWholeBuffer() {
    std::free(g_whole.bytes);
    g_whole = {nullptr, 0};
}

int32_t bms_Open(BmsStream* s, const char* name, int32_t useStdio) {
    *s = BmsStream{nullptr, 0, 0, 0, nullptr};
    if (name == nullptr) return 0;
    if (useStdio) {
        std::FILE* f = std::fopen(name, "rb");
        if (f == nullptr) return 0;
        if (std::fseek(f, 0, SEEK_END) != 0) {
            std::fclose(f);
            return 0;
        }
        const long size = std::ftell(f);
        // The size look-up left the stream at its end; reading has to begin at 0, where position
        // starts.
        if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
            std::fclose(f);
            return 0;
        }
        *s = BmsStream{f, size, 0, 1, nullptr};
        return 1;
    }
    // One look-up: the size is where the end of the opened file lies.
    if (file_OpenEx(name) == -1) return 0;
    const int32_t size = file_Seek(0, 2);
    if (size < 0 || file_Seek(0, 0) != 0) {
        file_Close();
        return 0;
    }
    *s = BmsStream{nullptr, size, 0, 1, nullptr};
    return 1;
}

int32_t bms_OpenWhole(BmsStream* s, const char* name, int32_t useStdio) {
    if (!bms_Open(s, name, useStdio)) return 0;
    uint8_t* bytes = s->size <= kBmsWholeFileLimit ? whole_Reserve(s->size) : nullptr;
    // Too long or no memory: still a success, with the stream left open and positioned at 0.
    if (bytes == nullptr) return 1;
    // A file shorter than its size said is taken as far as it was read.
    bms_Read(s, bytes, s->size);
    // After a short read position holds what really arrived: 600 bytes of a promised 1000 make a
    // stream of size 600.
    const int64_t size = s->position;
    // The close must come while data is still null, since bms_Close releases nothing for a stream
    // that has data.
    bms_Close(s);
    *s = BmsStream{nullptr, size, 0, 1, bytes};
    return 1;
}

void bms_Close(BmsStream* s) {
    if (!s->open) return;
    if (s->data == nullptr && s->file != nullptr)
        std::fclose(s->file);
    else if (s->data == nullptr)
        file_Close();
    *s = BmsStream{nullptr, 0, 0, 0, nullptr};
}

int64_t bms_Left(const BmsStream* s) { return s->open ? s->size - s->position : 0; }

int32_t bms_Read(BmsStream* s, void* buffer, int64_t count) {
    if (!s->open || count < 0) return 0;
    // Asking for 12 bytes with 10 left copies nothing, moves to the end and fails.
    if (count > bms_Left(s)) {
        bms_Skip(s, bms_Left(s));
        return 0;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    if (s->data != nullptr) {
        // memcpy may not be given null pointers even for 0 bytes, hence the test.
        if (count > 0) std::memcpy(out, s->data + s->position, static_cast<size_t>(count));
        s->position += count;
        return 1;
    }
    int64_t done = 0;
    while (done < count) {
        // Pieces of at most 0x40000000 bytes keep the cast to file_Read's 32-bit count exact.
        const int64_t chunk = count - done > 0x40000000 ? 0x40000000 : count - done;
        const size_t n = s->file != nullptr ? std::fread(out + done, 1, static_cast<size_t>(chunk), s->file)
                                            : file_Read(out + done, static_cast<uint32_t>(chunk));
        if (n == 0) break;
        done += static_cast<int64_t>(n);
    }
    s->position += done;
    if (done < count) {
        // The file was shorter than its size said: nothing more is read.
        s->size = s->position;
        return 0;
    }
    return 1;
}

const uint8_t* bms_Take(BmsStream* s, uint8_t* scratch, int64_t count) {
    // A closed stream has null data too, so it is refused inside bms_Read.
    if (s->data == nullptr) return bms_Read(s, scratch, count) ? scratch : nullptr;
    if (!s->open || count < 0) return nullptr;
    if (count > bms_Left(s)) {
        s->position = s->size;
        return nullptr;
    }
    const uint8_t* at = s->data + s->position;
    s->position += count;
    return at;
}

int32_t bms_SeekTo(BmsStream* s, int64_t at) {
    if (!s->open || at < 0 || at > s->size) return 0;
    if (s->data != nullptr) {
        s->position = at;
        return 1;
    }
    const bool ok = s->file != nullptr ? std::fseek(s->file, static_cast<long>(at), SEEK_SET) == 0
                                       : file_Seek(static_cast<int32_t>(at), 0) >= 0;
    // With the real position unknown, size is cut to position: bms_Left becomes 0 and later reads
    // of any bytes fail.
    if (!ok) {
        s->size = s->position;
        return 0;
    }
    s->position = at;
    return 1;
}

int32_t bms_Skip(BmsStream* s, int64_t count) {
    if (!s->open || count < 0) return 0;
    if (count > bms_Left(s)) {
        bms_SeekTo(s, s->size);
        return 0;
    }
    return bms_SeekTo(s, s->position + count);
}
