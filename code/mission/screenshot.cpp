// Screenshots: the current render target read once and written as a new
// PCX or TGA file of the game folder.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "gfx/glib2/ghw.h"
#include "mission/overlay.h"
#include "runtime/game/gameloop.h"
#include "runtime/mem.h"

namespace {

constexpr uint32_t kPcxHeaderBytes = 128;
constexpr uint32_t kTgaHeaderBytes = 18;
constexpr uint32_t kTgaPacketMax = 128;
constexpr uint32_t kPcxRunMax = 63;
constexpr int32_t kSideMax = 65535;  // both formats keep a side in 16 bits
// The TGA packets go out through a buffer of this many bytes.
constexpr uint32_t kTgaChunk = 64 * 1024;

bool shot_Write(int fd, const uint8_t* bytes, size_t n) {
    while (n > 0) {
        const ssize_t w = write(fd, bytes, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        bytes += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

void put16(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

// One plane of a PCX line coded into out; the bytes written.
uint32_t pcx_CodePlane(const uint8_t* plane, uint32_t n, uint8_t* out) {
    uint32_t k = 0;
    for (uint32_t i = 0; i < n;) {
        const uint8_t c = plane[i];
        uint32_t run = 1;
        while (run < kPcxRunMax && i + run < n && plane[i + run] == c) ++run;
        if (run > 1 || c >= 0xC0) out[k++] = static_cast<uint8_t>(0xC0 | run);
        out[k++] = c;
        i += run;
    }
    return k;
}

struct TgaOut {
    int fd;
    uint8_t* buf;
    uint32_t n;
    bool ok;
    void Flush() {
        if (ok && n > 0) ok = shot_Write(fd, buf, n);
        n = 0;
    }
    // Room for a whole packet (1 + 128 x 3 bytes) before each one.
    void Reserve() {
        if (n + 1 + 3 * kTgaPacketMax > kTgaChunk) Flush();
    }
    void Pixel(uint32_t p) {
        buf[n++] = static_cast<uint8_t>(p);
        buf[n++] = static_cast<uint8_t>(p >> 8);
        buf[n++] = static_cast<uint8_t>(p >> 16);
    }
};

}  // namespace

// Process lifetime.
ScreenshotNumbers screenshot_Next{};

void screenshot_Reset() { screenshot_Next = ScreenshotNumbers{}; }

uint32_t screenshot_WorkBytes(int32_t width, int32_t tga) {
    if (tga) return kTgaChunk;
    // The three planes of a line, then their coding: at most two bytes a byte.
    const uint32_t plane = (static_cast<uint32_t>(width < 0 ? 0 : width) + 1) & ~1u;
    return 9 * plane;
}

bool screenshot_WritePcx(int fd, const uint32_t* pixels, int32_t width, int32_t height, uint8_t* work) {
    if (pixels == nullptr || work == nullptr || width <= 0 || height <= 0 || width > kSideMax ||
        height > kSideMax)
        return false;
    const uint32_t w = static_cast<uint32_t>(width);
    const uint32_t plane = (w + 1) & ~1u;
    uint8_t* line = work;
    uint8_t* coded = line + 3 * plane;

    uint8_t head[kPcxHeaderBytes] = {10, 5, 1, 8};
    put16(head + 8, w - 1);
    put16(head + 10, static_cast<uint32_t>(height) - 1);
    put16(head + 12, 75);
    put16(head + 14, 75);
    for (uint32_t i = 0; i < 16; ++i) std::memset(head + 16 + 3 * i, static_cast<int>((15 - i) * 0x11), 3);
    head[65] = 3;
    put16(head + 66, plane);
    put16(head + 68, 1);
    if (!shot_Write(fd, head, sizeof head)) return false;

    std::memset(line, 0, 3 * plane);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* row = pixels + static_cast<size_t>(y) * w;
        for (uint32_t x = 0; x < w; ++x) {
            line[x] = static_cast<uint8_t>(row[x] >> 16);
            line[plane + x] = static_cast<uint8_t>(row[x] >> 8);
            line[2 * plane + x] = static_cast<uint8_t>(row[x]);
        }
        uint32_t n = 0;
        for (uint32_t p = 0; p < 3; ++p) n += pcx_CodePlane(line + p * plane, plane, coded + n);
        if (!shot_Write(fd, coded, n)) return false;
    }
    return true;
}

bool screenshot_WriteTga(int fd, const uint32_t* pixels, int32_t width, int32_t height, uint8_t* work) {
    if (pixels == nullptr || work == nullptr || width <= 0 || height <= 0 || width > kSideMax ||
        height > kSideMax)
        return false;
    uint8_t* buf = work;
    uint8_t head[kTgaHeaderBytes] = {0, 0, 10};
    put16(head + 12, static_cast<uint32_t>(width));
    put16(head + 14, static_cast<uint32_t>(height));
    head[16] = 24;
    if (!shot_Write(fd, head, sizeof head)) return false;

    // The pixels in file order, bottom row first, as one sequence: packets
    // run on from one row into the next.
    const uint64_t w = static_cast<uint64_t>(width);
    const uint64_t total = w * static_cast<uint64_t>(height);
    auto at = [&](uint64_t i) {
        const uint64_t y = static_cast<uint64_t>(height) - 1 - i / w;
        return pixels[y * w + i % w];
    };
    TgaOut out{fd, buf, 0, true};
    for (uint64_t i = 0; i < total && out.ok;) {
        out.Reserve();
        const uint32_t p = at(i);
        uint32_t run = 1;
        while (run < kTgaPacketMax && i + run < total && at(i + run) == p) ++run;
        if (run > 1) {
            out.buf[out.n++] = static_cast<uint8_t>(0x80 | (run - 1));
            out.Pixel(p);
            i += run;
            continue;
        }
        // Raw pixels up to the next pair of equal ones.
        uint32_t raw = 1;
        while (raw < kTgaPacketMax && i + raw < total && (i + raw + 1 >= total || at(i + raw) != at(i + raw + 1)))
            ++raw;
        out.buf[out.n++] = static_cast<uint8_t>(raw - 1);
        for (uint32_t k = 0; k < raw; ++k) out.Pixel(at(i + k));
        i += raw;
    }
    out.Flush();
    return out.ok;
}

namespace {

// The size of the picture the snapshot reads: the current render target.
bool shot_TargetSize(int32_t* width, int32_t* height) {
    gfx8::Device* device = Ghw::GetDevice();
    if (device == nullptr) return false;
    gfx8::Surface* target = nullptr;
    if (gfx8::Failed(device->GetRenderTarget(&target)) || target == nullptr) return false;
    gfx8::SurfaceDesc desc{};
    const bool ok = gfx8::Succeeded(target->GetDesc(&desc));
    target->Release();
    if (!ok) return false;
    *width = static_cast<int32_t>(desc.Width);
    *height = static_cast<int32_t>(desc.Height);
    return true;
}

// A new file "SS%05d.<ext>" from *next on: never one that exists, never
// through a link in its place. Its descriptor and name, or -1; *next goes
// past it.
constexpr size_t kShotNameSize = 32;
int shot_CreateNext(int32_t* next, const char* extension, char (&name)[kShotNameSize]) {
    for (; *next < kScreenshotNumbers; ++*next) {
        std::snprintf(name, sizeof name, "SS%05d.%s", static_cast<int>(*next), extension);
        const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0) {
            ++*next;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

}  // namespace

int32_t screenshot_Save() {
    const bool tga = (game_DebugOptions & kDebugFixedStep) != 0;
    int32_t width = 0, height = 0;
    if (!shot_TargetSize(&width, &height) || width <= 0 || height <= 0 || width > kSideMax || height > kSideMax)
        return 0;
    // The picture and the encoder's work bytes in one block for the shot.
    const uint64_t pictureBytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    const uint32_t workBytes = screenshot_WorkBytes(width, tga);
    if (pictureBytes + workBytes > UINT32_MAX) return 0;
    uint8_t* block = static_cast<uint8_t*>(mem_GetMemEx(static_cast<uint32_t>(pictureBytes + workBytes), 32, 0,
                                                        tga ? "Snap Buffer for TGA ss" : "Snap Buffer for PCX ss"));
    if (block == nullptr) return 0;
    uint32_t* pixels = reinterpret_cast<uint32_t*>(block);
    uint8_t* work = block + pictureBytes;
    int32_t written = 0;
    const GhwRect whole{0, 0, width, height};
    if (Ghw::TakeSnapshot(&whole, pixels, static_cast<uint32_t>(pictureBytes / 4), 1) == kGhwOk) {
        int32_t* next = tga ? &screenshot_Next.tga : &screenshot_Next.pcx;
        char name[kShotNameSize];
        const int fd = shot_CreateNext(next, tga ? "tga" : "pcx", name);
        if (fd >= 0) {
            const bool ok = tga ? screenshot_WriteTga(fd, pixels, width, height, work)
                                : screenshot_WritePcx(fd, pixels, width, height, work);
            written = close(fd) == 0 && ok ? 1 : 0;
            // A shot cut short (a full disk) is not left behind as a broken
            // picture; its number is free for the next one.
            if (written == 0 && unlink(name) == 0) --*next;
        }
    }
    mem_FreeMem(block);
    return written;
}
