// Texture loading by name: the cache keys, the kind tests, the ".dds"
// preference with its loose-file exception, and the loaders that take a
// file's colours as they are or doubled.
#include "gfx/texload.h"

#include <cstring>

#include "gfx/glib2/gtexture.h"
#include "gfx/image.h"
#include "gfx/texload_local.h"
#include "runtime/ascii.h"
#include "runtime/file.h"
#include "runtime/file_extension.h"

// Builds the name under which a texture is cached. Name "A.TGA" with tag "CA" and variant 0 gives
// "A.TGA:CA:1"; a second name "B" without a tag gives "A.TGA/B:1". A null name counts as an empty
// one. The variant takes a single character, so only 0 to 8 come out as a digit.
TexKey::TexKey(const char* name, const char* second, const char* tag, int32_t variant) : local_{} {
    if (name == nullptr) name = "";
    const size_t nameLength = std::strlen(name);
    const size_t secondLength = second != nullptr ? std::strlen(second) : 0;
    const size_t tagLength = tag != nullptr ? std::strlen(tag) : 0;
    // name, "/" second, ":", tag ":", the variant, the terminator
    const size_t total = nameLength + (second != nullptr ? 1 + secondLength : 0) + 1 +
                         (tag != nullptr ? tagLength + 1 : 0) + 2;
    char* out = local_;
    // Short keys stay in the object and longer ones go to the heap. The total has to match the
    // writes below exactly, terminator included: "A.TGA:CA:1" needs 5 + 1 + 3 + 2 = 11 bytes.
    if (total > sizeof local_) {
        heap_.reset(new char[total]);
        out = heap_.get();
    }
    std::memcpy(out, name, nameLength);
    out += nameLength;
    if (second != nullptr) {
        *out++ = '/';
        std::memcpy(out, second, secondLength);
        out += secondLength;
    }
    *out++ = ':';
    if (tag != nullptr) {
        std::memcpy(out, tag, tagLength);
        out += tagLength;
        *out++ = ':';
    }
    *out++ = static_cast<char>('1' + variant);
    *out = '\0';
}

namespace {

// The upper-cased text's first length characters contain what (upper case).
bool tex_ContainsUpper(const char* text, size_t length, const char* what) {
    const size_t n = std::strlen(what);
    // Written as i + n <= length because length - n would wrap around for a text shorter than the
    // pattern.
    for (size_t i = 0; i + n <= length; ++i) {
        size_t k = 0;
        while (k < n && ascii_Upper(text[i + k]) == what[k]) ++k;
        if (k == n) return true;
    }
    return false;
}

}  // namespace

// The extension may stand anywhere in the name and in either case, so more than one kind can be
// true at once. The readers then try TGA and MDT before PCX.
TexKind tex_KindOf(const char* name, size_t length) {
    return {tex_ContainsUpper(name, length, ".TGA"), tex_ContainsUpper(name, length, ".MDT"),
            tex_ContainsUpper(name, length, ".PCX")};
}

TexKind tex_KindOf(const char* name) { return tex_KindOf(name, std::strlen(name)); }

// A loose file on disk overrides only while file_LooseFirst is set; tex_TryDds then leaves the
// ".dds" alone so that the loose file itself is read.
bool tex_LooseOverrides(const char* name) { return file_LooseFirst != 0 && file_ExistsOnDisk(name) != 0; }

std::string tex_Candidate(const char* name, const char* extension) {
    std::string out(name);
    // Leaves room for a dot, the extension and a terminator even if all of it were appended:
    // "WALL.TGA" with "dds" gets 8 + 1 + 3 + 1 = 13 bytes. The last resize cuts the string back to
    // its text, so that no zero bytes stay in its length.
    out.resize(out.size() + 1 + std::strlen(extension) + 1);
    file_SetExtension(out.data(), static_cast<uint32_t>(out.size()), extension);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// True means that the ".dds" exists and decides the outcome, even if it could not be loaded and
// the texture is null; the caller then does not go on to the original file. On false the texture
// pointer has not been written.
bool tex_TryDds(const TexKey& key, const char* name, int32_t variant, uint32_t flags, GTexture** texture) {
    if (tex_LooseOverrides(name)) return false;
    const std::string dds = tex_Candidate(name, "dds");
    if (file_Exists(dds.c_str()) == 0) return false;
    *texture = nullptr;
    ImageDesc file;
    img_InitImage(&file);
    if (img_LoadRawFile(&file, dds.c_str()) == kImgOk)
        *texture = GTexture::CreateFromMemory(key.Text(), file.pixels, static_cast<uint32_t>(file.pixelCount),
                                              variant, flags | kTexFromDds);
    img_FreeImage(&file);
    return true;
}

// Picks the reader by the name's kind, limited to the formats the caller accepts; MDT files go
// through the TGA reader. On true the caller owns the pixels and passes them to
// tex_CreateFromImage, which frees them. On false they are already freed.
bool tex_ReadImage(ImageDesc* desc, const char* name, const TexKind& kind, uint32_t accepted) {
    img_InitImage(desc);
    int32_t r = kImgNotFound;
    if ((kind.tga && (accepted & kTexReadTga) != 0) || (kind.mdt && (accepted & kTexReadMdt) != 0))
        r = img_LoadTga(desc, name);
    else if (kind.pcx && (accepted & kTexReadPcx) != 0)
        r = img_LoadPcx(desc, name);
    if (r == kImgOk && desc->pixels != nullptr && desc->pixelCount > 0) return true;
    img_FreeImage(desc);
    return false;
}

namespace {

// Called by the reader once it knows the picture's size. The load's own begin hook may still
// refuse it; begun is set only after BeginRows, so it tells tex_LoadRows whether there is an
// EndRows to call.
bool tex_RowsBegin(void* context, int32_t width, int32_t height) {
    TexRowLoad* load = static_cast<TexRowLoad*>(context);
    if (width <= 0 || height <= 0) return false;
    if (load->begin != nullptr && !load->begin(load, width, height)) return false;
    GTexture::BeginRows(load->key, width, height, load->variant, load->flags, &load->rows);
    load->begun = true;
    return true;
}

void tex_RowsPut(void* context, int32_t y, uint32_t* pixels) {
    TexRowLoad* load = static_cast<TexRowLoad*>(context);
    // The step hook changes the row in place, so it has to run before the row is put into the
    // texture.
    if (load->step != nullptr) load->step(load, y, pixels, load->rows.width);
    GTexture::PutRow(&load->rows, y, pixels);
}

}  // namespace

// Loads a picture row by row straight into a texture, without holding a whole ImageDesc. The load
// record travels as the context of both callbacks, and its key text must stay valid until this
// returns.
GTexture* tex_LoadRows(TexRowLoad* load, const char* name, const TexKind& kind, uint32_t accepted) {
    load->begun = false;
    const ImgRowTarget target{tex_RowsBegin, tex_RowsPut, load};
    int32_t r = kImgNotFound;
    if ((kind.tga && (accepted & kTexReadTga) != 0) || (kind.mdt && (accepted & kTexReadMdt) != 0))
        r = img_ReadTgaRows(name, target);
    else if (kind.pcx && (accepted & kTexReadPcx) != 0)
        r = img_ReadPcxRows(name, target);
    // A reader that took the size gives every row.
    if (!load->begun) return nullptr;
    // Every load that has begun is ended here, whatever the reader returned.
    GTexture* t = GTexture::EndRows(&load->rows);
    return r == kImgOk ? t : nullptr;
}

// Takes over the image: its pixels are freed whether or not a texture came out, so the caller must
// not touch them afterwards.
GTexture* tex_CreateFromImage(const TexKey& key, ImageDesc* desc, int32_t variant, uint32_t flags) {
    GTexture* t = GTexture::CreateFromPixels(key.Text(), static_cast<const uint32_t*>(desc->pixels),
                                             desc->width, desc->height, variant, flags);
    img_FreeImage(desc);
    return t;
}

// Doubles red, green and blue and keeps alpha: 0x80406090 becomes 0x8080C0FF.
void tex_Brighten(ImageDesc* desc) {
    uint32_t* p = static_cast<uint32_t*>(desc->pixels);
    for (int32_t i = 0; i < desc->pixelCount; ++i) {
        uint32_t out = p[i] & 0xFF000000u;
        for (uint32_t shift = 0; shift < 24; shift += 8) {
            const uint32_t v = 2 * (p[i] >> shift & 0xFF);
            // Clamping before the shift keeps a doubled channel from spilling into the next one:
            // 0x90 doubles to 0x120 and is cut to 0xFF.
            out |= (v < 255 ? v : 255) << shift;
        }
        p[i] = out;
    }
}

// Turns a picture into white with the blue channel as its alpha; the old alpha and the other
// colours are lost. 0xFF102030 becomes 0x30FFFFFF, or 0xCFFFFFFF when inverted.
void tex_AlphaFromBlue(ImageDesc* desc, bool invert) {
    uint32_t* p = static_cast<uint32_t*>(desc->pixels);
    for (int32_t i = 0; i < desc->pixelCount; ++i) {
        const uint32_t blue = p[i] & 0xFF;
        p[i] = (invert ? 255 - blue : blue) << 24 | 0xFFFFFF;
    }
}

// The key holds neither the flags nor the way the file is treated. tex_LoadBrightened and
// tex_LoadMask build the same key, so a texture already cached under a name and variant is
// returned as it was first made, whatever is asked for now.
GTexture* tex_LoadByName(const char* name, int32_t variant, uint32_t flags) {
    const TexKey key(name, nullptr, nullptr, variant);
    if (GTexture* found = GTexture::FindByName(key.Text()); found != nullptr) return found;
    if (name == nullptr) return nullptr;
    GTexture* dds;
    // This test is case-sensitive, unlike tex_KindOf: only an upper-case ".MDT" skips the ".dds".
    if (std::strstr(name, ".MDT") == nullptr && tex_TryDds(key, name, variant, flags, &dds)) return dds;
    const TexKind kind = tex_KindOf(name);
    // No hooks are set, so the rows go in with the file's own colours. The key object lives until
    // the function returns and so outlasts the load that points into its text.
    TexRowLoad load{key.Text(), variant, kind.tga ? flags | kTexKeepAlpha : flags, nullptr, nullptr, nullptr,
                    {},         false};
    return tex_LoadRows(&load, name, kind, kTexReadTga | kTexReadMdt | kTexReadPcx);
}

GTexture* tex_LoadBrightened(const char* name, int32_t variant, uint32_t flags) {
    const TexKey key(name, nullptr, nullptr, variant);
    if (GTexture* found = GTexture::FindByName(key.Text()); found != nullptr) return found;
    if (name == nullptr) return nullptr;
    const TexKind kind = tex_KindOf(name);
    ImageDesc image;
    // Doubling works on a whole image, so the row path is not used. A ".dds" is not looked for,
    // and MDT is not among the accepted formats.
    if (!tex_ReadImage(&image, name, kind, kTexReadTga | kTexReadPcx)) return nullptr;
    tex_Brighten(&image);
    return tex_CreateFromImage(key, &image, variant, kind.tga ? flags | kTexKeepAlpha : flags);
}

GTexture* tex_LoadMask(const char* name, int32_t variant, uint32_t flags) {
    const TexKey key(name, nullptr, nullptr, variant);
    if (GTexture* found = GTexture::FindByName(key.Text()); found != nullptr) return found;
    if (name == nullptr) return nullptr;
    ImageDesc image;
    if (!tex_ReadImage(&image, name, tex_KindOf(name), kTexReadTga | kTexReadMdt | kTexReadPcx))
        return nullptr;
    // Only a name with an upper-case ".PCX" has its alpha made from blue; other pictures keep the
    // pixels the reader gave.
    if (std::strstr(name, ".PCX") != nullptr) tex_AlphaFromBlue(&image, false);
    return tex_CreateFromImage(key, &image, variant, flags);
}

GTexture* tex_LoadAlphaFromBlue(const char* name, int32_t variant, uint32_t flags) {
    // The "CA" tag keeps this version apart from the plain one, so both can be cached for one
    // file. The inversion is not part of the key: the first load of a name and variant settles it.
    const TexKey key(name, nullptr, "CA", variant);
    if (GTexture* found = GTexture::FindByName(key.Text()); found != nullptr) return found;
    if (name == nullptr) return nullptr;
    ImageDesc image;
    if (!tex_ReadImage(&image, name, tex_KindOf(name), kTexReadTga | kTexReadPcx)) return nullptr;
    tex_AlphaFromBlue(&image, (flags & kTexInvertAlpha) != 0);
    // The whole picture now lies in the alpha channel, so kTexKeepAlpha is added for every format
    // and not just for TGA.
    return tex_CreateFromImage(key, &image, variant, flags | kTexKeepAlpha);
}
