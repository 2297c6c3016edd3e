// Writes its input as a loose file in a private game folder and reads it
// with every image reader: the TGA reader, both PCX readers, the TGA and
// PCX row readers (against the readers of the whole image), the reader
// through the device layer (the layer open on the null executor) and the
// PCX and BMP picture loader. A reader that takes the file must give a
// buffer of its size; each buffer lands right in front of a guard block,
// so a write past it shows; what the readers took of the heaps is given
// back, and no temporary texture outlives its load. An image read whole
// and small enough is written as a PCX and must read back as the same
// colours.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_image_folder.h"
#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gtexture.h"
#include "gfx/image.h"
#include "gfx/pcx_loader.h"
#include "runtime/file.h"
#include "runtime/le32.h"

namespace {

const char* const kInput = "input.img";

uint32_t le16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }

// The next allocation of bytes at align lands right in front of a guard
// block; Check ends the run when anything wrote into the guard.
class Guard {
public:
    Guard(uint64_t bytes, uint32_t align) {
        if (bytes > kLargest) return;
        void* gap = mem_GetMemEx(static_cast<uint32_t>(bytes), align, 0, "gap");
        block = static_cast<uint8_t*>(mem_GetMemEx(kBytes, 1, 0, kName));
        if (block != nullptr) std::memset(block, 0xAB, kBytes);
        mem_FreeMem(gap);
    }
    ~Guard() {
        if (block == nullptr) return;
        const MemBlockHeader* h = reinterpret_cast<const MemBlockHeader*>(block - kMemHeaderSize);
        fuzz_Check(h->size == kBytes && h->name == kName);
        for (uint32_t i = 0; i < kBytes; ++i) fuzz_Check(block[i] == 0xAB);
        mem_FreeMem(block);
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    static constexpr uint64_t kLargest = 0x100000;
    static constexpr uint32_t kBytes = 64;
    static constexpr const char* kName = "guard";
    uint8_t* block = nullptr;
};

// The size a reader's header gives, as the readers compute it.
struct Extent {
    uint64_t width, height;
};
Extent tgaExtent(const uint8_t* h) { return {le16(h + 12), le16(h + 14)}; }
Extent pcxExtent(const uint8_t* h) {
    const int64_t w = int64_t{le16(h + 8)} - le16(h + 4) + 1, ht = int64_t{le16(h + 10)} - le16(h + 6) + 1;
    return {w > 0 ? static_cast<uint64_t>(w) : 0, ht > 0 ? static_cast<uint64_t>(ht) : 0};
}

// Written as a PCX, a small image reads back as its colours, opaque (the
// reader takes 24-bit lines of up to 2048 pixels).
void roundTrip(const ImageDesc& d) {
    if (d.pixelCount == 0 || d.pixelCount > 0x4000 || d.width > 2048) return;
    fuzz_Check(img_SavePcx(&d, "out.pcx") == kImgOk);
    ImageDesc back;
    img_InitImage(&back);
    fuzz_Check(img_LoadPcx(&back, "out.pcx") == kImgOk);
    fuzz_Check(back.width == d.width && back.height == d.height);
    const uint32_t* a = static_cast<const uint32_t*>(d.pixels);
    const uint32_t* b = static_cast<const uint32_t*>(back.pixels);
    for (int32_t i = 0; i < d.pixelCount; ++i) fuzz_Check(b[i] == (a[i] | 0xFF000000u));
    img_FreeImage(&back);
}

void checkRead(const ImageDesc& d, int32_t r) {
    fuzz_Check(r >= kImgOk && r <= kImgUnsupported);
    if (r != kImgOk) {
        fuzz_Check(d.pixels == nullptr);
        return;
    }
    fuzz_Check(d.pixels != nullptr && d.width >= 0 && d.height >= 0);
    fuzz_Check(d.pixelCount == int32_t{d.width} * d.height);
}

// The row reader of a kind against its reader of the whole image, which
// gave d and r: the same result and the same size, each row once with the
// image's pixels. Sizes past a few million pixels are refused by the
// target, as the whole reader may have found no room for them.
struct RowCheck {
    const ImageDesc* whole;
    bool wholeRead;
    int32_t width, height, sizes;
    std::vector<bool> seen;
};

bool rowCheckSize(void* context, int32_t width, int32_t height) {
    RowCheck* c = static_cast<RowCheck*>(context);
    ++c->sizes;
    c->width = width;
    c->height = height;
    fuzz_Check(width >= 0 && height >= 0);
    if (c->wholeRead) fuzz_Check(width == c->whole->width && height == c->whole->height);
    if (int64_t{width} * height > (int64_t{1} << 22)) return false;
    c->seen.assign(static_cast<size_t>(height), false);
    return true;
}

void rowCheckRow(void* context, int32_t y, uint32_t* pixels) {
    RowCheck* c = static_cast<RowCheck*>(context);
    fuzz_Check(y >= 0 && y < c->height && !c->seen[static_cast<size_t>(y)]);
    c->seen[static_cast<size_t>(y)] = true;
    if (!c->wholeRead) return;
    const uint32_t* want = static_cast<const uint32_t*>(c->whole->pixels) + static_cast<size_t>(y) * c->width;
    fuzz_Check(std::memcmp(pixels, want, static_cast<size_t>(c->width) * 4) == 0);
}

void checkRows(int32_t (*read)(const char*, const ImgRowTarget&), const ImageDesc& d, int32_t r) {
    RowCheck c{&d, r == kImgOk, -1, -1, 0, {}};
    const int32_t got = read(kInput, ImgRowTarget{rowCheckSize, rowCheckRow, &c});
    fuzz_Check(c.sizes <= 1);
    if (got == kImgOk) {
        fuzz_Check(c.sizes == 1);
        for (bool row : c.seen) fuzz_Check(row);
    }
    // The same answer, but where either found no room (the whole image is
    // still held) or the target refused the size.
    fuzz_Check(got == r || got == kImgNoMemory || r == kImgNoMemory);
}

void readers(const uint8_t* head) {
    ImageDesc d;
    img_InitImage(&d);
    {
        const Extent e = tgaExtent(head);
        const Guard guard(e.width * e.height * 4, 32);
        const int32_t r = img_LoadTga(&d, kInput);
        fuzz_Check(r == kImgOk || r == kImgNoMemory);
        checkRead(d, r);
        checkRows(img_ReadTgaRows, d, r);
    }
    if (d.pixels != nullptr) roundTrip(d);
    img_FreeImage(&d);
    {
        const Extent e = pcxExtent(head);
        const Guard guard(e.width * e.height * 4, 32);
        const int32_t r = img_LoadPcx(&d, kInput);
        checkRead(d, r);
        checkRows(img_ReadPcxRows, d, r);
    }
    if (d.pixels != nullptr) roundTrip(d);
    img_FreeImage(&d);
    ImageDescPal p;
    img_InitImage48(&p);
    {
        const Extent e = pcxExtent(head);
        const Guard guard(e.width * e.height + kImgPaletteBytes, 32);
        const int32_t r = img_LoadPcxPalettized(&p, kInput);
        checkRead(p, r);
        if (r == kImgOk) fuzz_Check(p.palette == static_cast<uint8_t*>(p.pixels) + p.pixelCount);
    }
    img_FreeImage48(&p);

    const int32_t r = img_LoadDds(&d, kInput);
    fuzz_Check(r == kImgOk || r == kImgNoMemory);
    checkRead(d, r);
    fuzz_Check(GTexture::FindByName("DXTTEMP") == nullptr);
    img_FreeImage(&d);

    const bool bmp = head[0] == 'B' && head[1] == 'M';
    const uint64_t count = bmp ? uint64_t{le32_Read(head + 18)} * le32_Read(head + 22)
                               : uint64_t{le16(head + 66)} * (uint64_t{le16(head + 10)} - le16(head + 6) + 1);
    uint8_t* block;
    {
        const Guard guard(count, 4);
        block = pcx_LoadImage(kInput);
    }
    if (block != nullptr) {
        fuzz_Check(pcx_ImageWidth > 0 && pcx_ImageHeight > 0);
        fuzz_Check(uint64_t(pcx_ImageWidth) * uint64_t(pcx_ImageHeight) == count);
        mem_FreeMem(block);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_OpenImageFolder("/tmp/kestrel_fuzz_img_XXXXXX");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_WriteFile(kInput, data, size);
    uint8_t head[128] = {};
    std::memcpy(head, data, size < sizeof head ? size : sizeof head);
    const FuzzHeapUse mainBefore = fuzz_HeapUse(&mem_MainHeap), sysBefore = fuzz_HeapUse(&mem_SysHeap),
                      tempBefore = fuzz_HeapUse(&mem_TempHeap);
    readers(head);
    fuzz_Check(fuzz_HeapUse(&mem_MainHeap) == mainBefore);
    fuzz_Check(fuzz_HeapUse(&mem_SysHeap) == sysBefore);
    fuzz_Check(fuzz_HeapUse(&mem_TempHeap) == tempBefore);
    return 0;
}
