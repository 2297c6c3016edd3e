// Image files made in code for the image reader tests, and a game folder
// that serves them as loose files or from a pack written with the pack
// writer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "pffpack/pff_write.h"
#include "runtime/file.h"
#include "runtime/mem.h"
#include "runtime/pff.h"
#include "testkit/heaps.h"
#include "testkit/scratch.h"

namespace imgtest {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(Bytes& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}
inline void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// A TGA header of that type, depth and size, then data (the colour map, if
// any, included).
struct Tga {
    uint8_t type = 2, depth = 32;
    uint16_t width = 1, height = 1;
    uint16_t mapLength = 0;
    uint8_t mapEntryBits = 0;
    uint8_t descriptor = 0;  // bit 5: stored top row first
    std::string id = {};
    Bytes data = {};
    Bytes Build() const {
        Bytes b(18, 0);
        // Room for the whole file first: g++ 12 at -O3 takes the inserts past
        // a vector of a known 18 bytes for copies past its end.
        b.reserve(b.size() + id.size() + data.size());
        b[0] = static_cast<uint8_t>(id.size());
        b[1] = mapLength ? 1 : 0;
        b[2] = type;
        put16(b, 5, mapLength);
        b[7] = mapEntryBits;
        put16(b, 12, width);
        put16(b, 14, height);
        b[16] = depth;
        b[17] = descriptor;
        b.insert(b.end(), id.begin(), id.end());
        append(b, data);
        return b;
    }
};

// Values of one scan line coded as single values, those with the top two
// bits set escaped as runs of one.
inline Bytes pcx_Literal(const Bytes& values) {
    Bytes b;
    for (uint8_t v : values) {
        if ((v & 0xC0) == 0xC0) b.push_back(0xC1);
        b.push_back(v);
    }
    return b;
}
// count copies of one value as runs of at most 63.
inline Bytes pcx_Fill(uint32_t count, uint8_t value) {
    Bytes b;
    for (; count > 0; count -= count < 63 ? count : 63) {
        b.push_back(static_cast<uint8_t>(0xC0 | (count < 63 ? count : 63)));
        b.push_back(value);
    }
    return b;
}

// A PCX header, the coded data, and for a palette image a marker and the
// palette (red, green, blue; colour i is (i, 255 - i, i / 2) unless set).
struct Pcx {
    uint8_t manufacturer = 10, version = 5, encoding = 1, bitsPerPixel = 8;
    uint16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    uint8_t planes = 1;
    uint16_t lineBytes = 2;
    Bytes data = {};
    bool palette = true;
    Bytes colours = {};  // 768 bytes, or empty for the default
    static uint32_t DefaultColour(uint32_t i) { return 0xFF000000u | i << 16 | (255 - i) << 8 | i / 2; }
    Bytes Build() const {
        Bytes b(128, 0);
        b[0] = manufacturer;
        b[1] = version;
        b[2] = encoding;
        b[3] = bitsPerPixel;
        put16(b, 4, xmin);
        put16(b, 6, ymin);
        put16(b, 8, xmax);
        put16(b, 10, ymax);
        b[65] = planes;
        put16(b, 66, lineBytes);
        append(b, data);
        if (palette) {
            b.push_back(12);
            if (colours.empty()) {
                for (uint32_t i = 0; i < 256; ++i) {
                    const uint32_t c = DefaultColour(i);
                    b.push_back(static_cast<uint8_t>(c >> 16));
                    b.push_back(static_cast<uint8_t>(c >> 8));
                    b.push_back(static_cast<uint8_t>(c));
                }
            } else {
                append(b, colours);
            }
        }
        return b;
    }
};

// An 8-bit BMP: the file header, the 40-byte info header, the palette of
// `entries` colours (colour i stored as blue i, green 2i, red 255 - i) and
// the pixels as given.
struct Bmp {
    int32_t width = 4, height = 1;
    uint16_t bitsPerPixel = 8;
    uint32_t coloursUsed = 0;  // 0: 256
    uint32_t entries = 256;    // palette entries written
    Bytes pixels = {};         // rows bottom-up
    Bytes Build() const {
        Bytes b(54, 0);
        b[0] = 'B';
        b[1] = 'M';
        put32(b, 2, static_cast<uint32_t>(54 + 4 * entries + pixels.size()));
        put32(b, 10, 54 + 4 * entries);
        put32(b, 14, 40);
        put32(b, 18, static_cast<uint32_t>(width));
        put32(b, 22, static_cast<uint32_t>(height));
        put16(b, 26, 1);
        put16(b, 28, bitsPerPixel);
        put32(b, 46, coloursUsed);
        for (uint32_t i = 0; i < entries; ++i) {
            b.push_back(static_cast<uint8_t>(i));
            b.push_back(static_cast<uint8_t>(2 * i));
            b.push_back(static_cast<uint8_t>(255 - i));
            b.push_back(0);
        }
        append(b, pixels);
        return b;
    }
};

enum class Source { Loose, Pack };
inline const char* SourceName(Source s) { return s == Source::Loose ? "loose" : "pack"; }

struct ImageFile {
    std::string name;
    Bytes bytes;
};

// Where a test's image files are served from: loose files of the working
// folder ("\\" in a name makes folders) or a pack written with the pack
// writer and mounted in slot 0. Needs the global heaps.
class ImageFolder {
public:
    ~ImageFolder() { unmount(); }
    // The files served from where; a pack replaces the one before, and
    // mounted, hides every loose file.
    void Place(Source where, const std::vector<ImageFile>& files) {
        unmount();
        file_ResetHandles();
        if (where == Source::Loose) {
            for (const ImageFile& f : files) {
                std::string path = f.name;
                for (char& c : path)
                    if (c == '\\') c = '/';
                const std::filesystem::path p(path);
                if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
                std::ofstream(p, std::ios::binary)
                    .write(reinterpret_cast<const char*>(f.bytes.data()),
                           static_cast<std::streamsize>(f.bytes.size()));
            }
            return;
        }
        std::vector<PffWriteEntry> entries;
        for (const ImageFile& f : files) entries.push_back({f.name, f.bytes});
        ASSERT_EQ(pffwrite_Pack("images.pff", entries), "");
        pack = pff_Open("images.pff");
        ASSERT_NE(pack, nullptr);
        file_SetPackSlot(0, pack);
    }
    void Place(Source where, const std::string& name, const Bytes& bytes) { Place(where, {{name, bytes}}); }

private:
    void unmount() {
        if (pack != nullptr) pff_Close(pack);
        pack = nullptr;
    }
    PffArchive* pack = nullptr;
};

inline const char* BlockName(const void* block) {
    return reinterpret_cast<const MemBlockHeader*>(static_cast<const uint8_t*>(block) - kMemHeaderSize)->name;
}

// Blocks and bytes in use on the main heap.
inline std::pair<uint32_t, uint32_t> HeapUse() {
    uint32_t count, total, gaps;
    mem_GetStats(&count, &total, &gaps);
    return {count, total};
}

// The next allocation of up to bytes lands on memory full of 0xAB: what a
// reader leaves unwritten shows.
inline void DirtyHeap(uint32_t bytes) {
    void* p = mem_GetMemEx(bytes, 32, 0, "dirt");
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xAB, bytes);
    mem_FreeMem(p);
}

// The next allocation of bytes at align lands right in front of a guard
// block: a reader that writes past its buffer shows in the guard's header
// or data.
class HeapGuard {
public:
    HeapGuard(uint32_t bytes, uint32_t align) {
        void* gap = mem_GetMemEx(bytes, align, 0, "gap");
        guard = static_cast<uint8_t*>(mem_GetMemEx(kBytes, 1, 0, kName));
        if (guard != nullptr) std::memset(guard, 0xAB, kBytes);
        mem_FreeMem(gap);
    }
    ~HeapGuard() { mem_FreeMem(guard); }
    HeapGuard(const HeapGuard&) = delete;
    HeapGuard& operator=(const HeapGuard&) = delete;
    bool Intact() const {
        if (guard == nullptr) return false;
        const MemBlockHeader* h = reinterpret_cast<const MemBlockHeader*>(guard - kMemHeaderSize);
        if (h->size != kBytes || h->name != kName) return false;
        for (uint32_t i = 0; i < kBytes; ++i)
            if (guard[i] != 0xAB) return false;
        return true;
    }

private:
    static constexpr uint32_t kBytes = 64;
    static constexpr const char* kName = "guard";
    uint8_t* guard;
};

// A game folder of the test's own with fresh global heaps (SYSMEM large
// enough for the palettized reader's whole-file buffer) and a reset file
// manager.
class ImageFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        heaps = std::make_unique<GlobalHeaps>(0x100000, 0x40000, 0x40000);
        ASSERT_TRUE(heaps->ok);
        scratch = std::make_unique<ScratchFolder>("images");
        file_ResetHandles();
        files = std::make_unique<ImageFolder>();
    }
    void TearDown() override {
        files.reset();
        file_ResetHandles();
        scratch.reset();
        heaps.reset();
    }
    void Place(Source where, const std::vector<ImageFile>& list) { files->Place(where, list); }
    void Place(Source where, const std::string& name, const Bytes& bytes) {
        files->Place(where, name, bytes);
    }

    std::unique_ptr<GlobalHeaps> heaps;
    std::unique_ptr<ScratchFolder> scratch;
    std::unique_ptr<ImageFolder> files;
};

inline constexpr Source kSources[] = {Source::Loose, Source::Pack};

}  // namespace imgtest
