// Textures from DDS, TGA and BMP files: the file read by imgfile_Read, each
// level of the texture taken from the file's level of its size (converted
// by the core when the formats differ) and the rest box-filtered from the
// level above, then converted (encoded, for DXT) to the texture's format.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/gfx8/core/format.h"
#include "platform/gfx8/x/image_file.h"
#include "platform/gfx8/x/x_local.h"

namespace gfx8 {

namespace {

// Names longer than this are refused rather than cut.
constexpr size_t kMaxFileName = 1024;
constexpr size_t kMaxFilePath = 4096;

bool sizeDefault(uint32_t v) { return v == 0 || v == X_DEFAULT; }

// A name from data as a relative path inside the game folder: "\" becomes
// "/"; absolute names and ".." parts are refused.
bool relativeName(const char* file, char* out, size_t outSize) {
    const size_t n = strnlen(file, outSize);
    if (n == 0 || n == outSize) return false;
    for (size_t i = 0; i <= n; ++i) out[i] = file[i] == '\\' ? '/' : file[i];
    if (out[0] == '/') return false;
    for (const char* part = out; *part;) {
        const char* end = strchr(part, '/');
        const size_t len = end ? static_cast<size_t>(end - part) : strlen(part);
        if (len == 2 && part[0] == '.' && part[1] == '.') return false;
        part += len;
        if (*part == '/') ++part;
    }
    return true;
}

// The whole of a regular file, at most 4 GiB - 1 bytes.
bool readRegularFile(const char* path, std::vector<uint8_t>* out) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 && st.st_size <= 0xFFFFFFFFll;
    if (ok) {
        out->resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (ok && done < out->size()) {
            const ssize_t got = read(fd, out->data() + done, out->size() - done);
            if (got > 0)
                done += static_cast<size_t>(got);
            else
                ok = got < 0 && errno == EINTR;
        }
    }
    close(fd);
    return ok;
}

// The nearest texel of src for each of dst: only for a size asked that is
// no halving of the file's.
void pointResample(const std::vector<uint32_t>& src, uint32_t sw, uint32_t sh, std::vector<uint32_t>& dst,
                   uint32_t dw, uint32_t dh) {
    dst.resize(static_cast<size_t>(dw) * dh);
    for (uint32_t y = 0; y < dh; ++y) {
        const size_t sy = static_cast<size_t>(static_cast<uint64_t>(y) * sh / dh);
        for (uint32_t x = 0; x < dw; ++x)
            dst[static_cast<size_t>(y) * dw + x] = src[sy * sw + static_cast<uint64_t>(x) * sw / dw];
    }
}

// Fills every level of t from the file. srcFormat is the format of the
// file's level bits.
int32_t fillLevels(DeviceCore* c, Texture* t, const ImageFile& img, Format srcFormat, uint32_t colorKey) {
    // cur holds the last level made, in ARGB, when it went through ARGB.
    std::vector<uint32_t> cur, next;
    uint32_t cw = 0, ch = 0;
    bool haveArgb = false;
    int32_t lastFile = -1;
    auto decode = [&](uint32_t j) {
        const ImageLevel& l = img.level[j];
        cur.resize(static_cast<size_t>(l.width) * l.height);
        cw = l.width;
        ch = l.height;
        const bool ok =
            fmt_ConvertRect(srcFormat, l.bits, l.pitch, FMT_A8R8G8B8, reinterpret_cast<uint8_t*>(cur.data()),
                            l.width * 4, l.width, l.height);
        x_KeyColour(cur.data(), cur.size(), colorKey);
        return ok;
    };
    auto reduceTo = [&](uint32_t w, uint32_t h) {
        next.resize(static_cast<size_t>(w) * h);
        x_BoxReduce(cur.data(), cw, ch, next.data(), w, h);
        cur.swap(next);
        cw = w;
        ch = h;
    };

    for (uint32_t i = 0; i < CoreAccess::Levels(t); ++i) {
        Surface* s = CoreAccess::LevelSurface(t, 0, i);
        const SurfaceDesc& d = CoreAccess::Desc(s);
        int32_t match = -1;
        for (uint32_t j = 0; j < img.levels && match < 0; ++j)
            if (img.level[j].width == d.Width && img.level[j].height == d.Height)
                match = static_cast<int32_t>(j);
        if (match >= 0 && colorKey == 0) {
            const ImageLevel& l = img.level[match];
            if (!fmt_ConvertRect(srcFormat, l.bits, l.pitch, d.Format, CoreAccess::Bits(s),
                                 CoreAccess::Pitch(s), d.Width, d.Height))
                return ERR_INVALIDCALL;
            x_Written(c, s, {0, 0, static_cast<int32_t>(d.Width), static_cast<int32_t>(d.Height)});
            haveArgb = false;
            lastFile = match;
            continue;
        }
        if (match >= 0) {
            if (!decode(static_cast<uint32_t>(match))) return ERR_INVALIDCALL;
        } else if (!haveArgb && lastFile < 0) {
            // The top level at a size the file does not hold: halved from
            // the file's top while a half still covers it.
            if (!decode(0)) return ERR_INVALIDCALL;
            while ((cw > 1 || ch > 1) && fmt_LevelExtent(cw, 1) >= d.Width &&
                   fmt_LevelExtent(ch, 1) >= d.Height)
                reduceTo(fmt_LevelExtent(cw, 1), fmt_LevelExtent(ch, 1));
            if (cw != d.Width || ch != d.Height) {
                pointResample(cur, cw, ch, next, d.Width, d.Height);
                cur.swap(next);
                cw = d.Width;
                ch = d.Height;
            }
        } else {
            if (!haveArgb && !decode(static_cast<uint32_t>(lastFile))) return ERR_INVALIDCALL;
            reduceTo(d.Width, d.Height);
        }
        haveArgb = true;
        if (!fmt_ConvertRect(FMT_A8R8G8B8, reinterpret_cast<const uint8_t*>(cur.data()), cw * 4, d.Format,
                             CoreAccess::Bits(s), CoreAccess::Pitch(s), d.Width, d.Height))
            return ERR_INVALIDCALL;
        x_Written(c, s, {0, 0, static_cast<int32_t>(d.Width), static_cast<int32_t>(d.Height)});
    }
    return OK;
}

}  // namespace

int32_t gfx8x_CreateTextureFromFileInMemoryEx(Device* device, const void* data, uint32_t size, uint32_t width,
                                              uint32_t height, uint32_t levels, uint32_t usage, Format format,
                                              uint32_t pool, uint32_t filter, uint32_t mipFilter,
                                              uint32_t colorKey, ImageInfo* info, PaletteEntry* palette,
                                              Texture** texture) {
    // Every reduction is the box filter, and the textures made are never
    // palettized, so the filters and the palette ask nothing more.
    (void)filter;
    (void)mipFilter;
    (void)palette;
    if (!texture) return ERR_INVALIDCALL;
    *texture = nullptr;
    if (!device || (!data && size)) return ERR_INVALIDCALL;
    DeviceCore* c = CoreAccess::Core(device);
    const Profile& profile = c->profile;

    ImageFile img;
    if (imgfile_Read(static_cast<const uint8_t*>(data), size, profile.maxSystemMemTextureSize, &img) != OK)
        return XERR_INVALIDDATA;
    if (info) *info = {img.width, img.height, 1, img.levels, img.format, RTYPE_TEXTURE, img.fileFormat};

    uint32_t w = sizeDefault(width) ? img.width : width;
    uint32_t h = sizeDefault(height) ? img.height : height;
    // SYSTEMMEM takes the file at its own size; the video pools halve it
    // until the device takes it.
    if (pool != POOL_SYSTEMMEM) {
        while ((w > profile.caps.MaxTextureWidth || h > profile.caps.MaxTextureHeight) && (w > 1 || h > 1)) {
            w = fmt_LevelExtent(w, 1);
            h = fmt_LevelExtent(h, 1);
        }
    }
    // DDS levels are as stored; TGA and BMP come decoded to A8R8G8B8.
    const Format srcFormat = img.fileFormat == XIFF_DDS ? img.format : FMT_A8R8G8B8;
    if (format == FMT_UNKNOWN || static_cast<uint32_t>(format) == X_DEFAULT)
        format = img.format == FMT_P8 ? FMT_A8R8G8B8 : img.format;

    Texture* t = nullptr;
    // fillLevels writes every level whole or the texture goes.
    const int32_t made = x_CreateTexture(device, w, h, levels, usage, format, pool, true, &t);
    if (made != OK) return made;
    const int32_t filled = fillLevels(c, t, img, srcFormat, colorKey);
    if (filled != OK) {
        t->Release();
        return filled;
    }
    *texture = t;
    return OK;
}

int32_t gfx8x_CreateTextureFromFileEx(Device* device, const char* file, uint32_t width, uint32_t height,
                                      uint32_t levels, uint32_t usage, Format format, uint32_t pool,
                                      uint32_t filter, uint32_t mipFilter, uint32_t colorKey, ImageInfo* info,
                                      PaletteEntry* palette, Texture** texture) {
    if (!texture) return ERR_INVALIDCALL;
    *texture = nullptr;
    if (!device || !file) return ERR_INVALIDCALL;
    char name[kMaxFileName];
    if (!relativeName(file, name, sizeof name)) return ERR_NOTFOUND;
    char path[kMaxFilePath];
    const FileResolver resolver = gfx8x_GetFileResolver();
    if (resolver) {
        if (!resolver(name, path, sizeof path)) return ERR_NOTFOUND;
        path[sizeof path - 1] = '\0';
    } else {
        memcpy(path, name, strlen(name) + 1);
    }
    std::vector<uint8_t> bytes;
    if (!readRegularFile(path, &bytes)) return ERR_NOTFOUND;
    return gfx8x_CreateTextureFromFileInMemoryEx(device, bytes.data(), static_cast<uint32_t>(bytes.size()),
                                                 width, height, levels, usage, format, pool, filter,
                                                 mipFilter, colorKey, info, palette, texture);
}

}  // namespace gfx8
