// The .3DI reader: the file block by block into a model record, then the
// register fix-up, the path flags and the buffer memory kinds the
// capabilities give. Every count and size is checked in 64 bits against
// the bytes left of the file before anything is allocated or read.
#include <cstdarg>
#include <cstdio>

#include "gfx/gfx_game.h"
#include "gfx/model_file.h"
#include "gfx/model_file_local.h"
#include "runtime/file.h"
#include "runtime/mem.h"

// Loads a model front to back through ModelIn, whose read window and count of remaining bytes are
// shared by the block readers. gpm_ReadModelFile checks the header, then readBlocks takes the
// blocks in file order, since nothing in the file gives their positions. Blocks are hung on the
// record as they are made, so after a failure the caller frees what was already attached. Once the
// file is closed, finish works on memory alone. gpm_File supplies the tint and capability settings
// and must be filled before a load.
ModelFileWords gpm_File;

// Clears the list head too without freeing any model, so loaded models must be released before
// this.
void gpm_ResetFileWords() { gpm_File = ModelFileWords{}; }

// Each call overwrites the previous line; text beyond the buffer is cut and still terminated.
void gpm_Diag(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(gpm_File.diag, sizeof gpm_File.diag, format, args);
    va_end(args);
}

// Serves the read from the window first. With 10 bytes held and 50 wanted, 10 are copied and rest
// is 40; if that is below kWindow, the window is refilled and windowAt becomes 40. The count left
// covers bytes in the window as well as those still in the file.
bool ModelIn::Read(void* p, int64_t n) {
    if (!Fits(n)) return false;
    auto* out = static_cast<uint8_t*>(p);
    const int64_t held = windowEnd - windowAt;
    if (n <= held) {
        if (n > 0) std::memcpy(out, window + windowAt, static_cast<size_t>(n));
        windowAt += n;
        left -= n;
        return true;
    }
    if (held > 0) std::memcpy(out, window + windowAt, static_cast<size_t>(held));
    windowAt = windowEnd = 0;
    const int64_t rest = n - held;
    // A remainder of a window or more goes straight to the destination, leaving the window empty.
    if (rest >= kWindow) {
        if (file_Read(out + held, static_cast<uint32_t>(rest)) != static_cast<uint32_t>(rest)) {
            left = 0;
            return false;
        }
    } else {
        const int64_t ahead = left - held < kWindow ? left - held : kWindow;
        const uint32_t got = file_Read(window, static_cast<uint32_t>(ahead));
        // A refill shorter than asked is accepted as long as it covers this read; windowEnd then
        // records what really arrived. Zeroing left on failure marks the input as used up.
        if (got < rest) {
            left = 0;
            return false;
        }
        std::memcpy(out + held, window, static_cast<size_t>(rest));
        windowAt = rest;
        windowEnd = got;
    }
    left -= n;
    return true;
}

bool ModelIn::Skip(int64_t n) {
    if (!Fits(n)) return false;
    const int64_t held = windowEnd - windowAt;
    if (n <= held) {
        windowAt += n;
    } else {
        windowAt = windowEnd = 0;
        // The file position already stands past the bytes in the window, so only the part beyond
        // them is sought.
        if (file_Seek(static_cast<int32_t>(n - held), 1) < 0) {
            left = 0;
            return false;
        }
    }
    left -= n;
    return true;
}

void* gpm_NamedBlock(int64_t size, const char* name) {
    // Rejecting sizes above INT32_MAX keeps the narrowing to 32 bits exact. Zero also gives null,
    // so callers handle an empty block before they treat null as a failure.
    if (size <= 0 || size > INT32_MAX) return nullptr;
    return mem_GetMemId(static_cast<uint32_t>(size), 16, 0, name, 0xAAAA);
}

void* gpm_PlainBlock(int64_t size) {
    if (size <= 0 || size > INT32_MAX) return nullptr;
    return mem_GetMem(static_cast<uint32_t>(size), 16, 0);
}

void gpm_FreeBlock(void* p) {
    if (p != nullptr) mem_FreeMem(p);
}

namespace {

bool readTextureRecords(ModelRecord* record, ModelIn* in) {
    uint32_t count = 0;
    if (!in->Read(&count, 4) || !in->Fits(int64_t{count} * kModelTextureRecordSize)) return false;
    if (count == 0) return true;
    auto* records = static_cast<ModelTextureRecord*>(gpm_PlainBlock(int64_t{count} * sizeof(ModelTextureRecord)));
    if (records == nullptr) return false;
    record->textureRecords = records;
    record->textureRecordCount = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t b[kModelTextureRecordSize];
        if (!in->Read(b, sizeof b)) return false;
        ModelTextureRecord& t = records[i];
        // Zeroing the record clears its texture pointers and the 17th byte of both names, which
        // terminates a name that fills all 16 file bytes.
        t = ModelTextureRecord{};
        std::memcpy(t.colourName, b, 16);
        std::memcpy(t.secondName, b + 16, 16);
        std::memcpy(t.carried, b + 32, 4);
        std::memcpy(&t.id, b + 36, 2);
        std::memcpy(&t.loadFlags, b + 38, 2);
        std::memcpy(&t.fallbackWidth, b + 40, 2);
        std::memcpy(&t.fallbackHeight, b + 42, 2);
    }
    return true;
}

// For kinds 1 and 2 a tint of 128 is neutral: 200 stays 200, while a tint of 255 gives 398,
// clamped to 255. Kind 3 divides by 256, so 200 at tint 128 becomes 100 and the result can never
// pass 254.
uint8_t tinted(uint32_t channel, uint32_t tint, int32_t kind) {
    if (kind == 3) return static_cast<uint8_t>(channel * tint / 256);
    const uint32_t v = channel * tint / 128;
    return static_cast<uint8_t>(v > 255 ? 255 : v);
}

bool readVertices(ModelRecord* record, ModelIn* in) {
    ModelHeader* h = &record->header;
    const int32_t count = gpm_VertexCount(h);
    const uint32_t size = gpm_VertexSize(record->kind);
    const int64_t bytes = int64_t{count} * size;
    if (count < 0 || !in->Fits(bytes)) return false;
    if (count >= kModelMaxVertices) {
        gpm_Diag("'%s' has %d vertices (max is %d)\n", record->name, count, kModelMaxVertices - 1);
        return false;
    }
    if (count == 0) return true;
    auto* v = static_cast<uint8_t*>(gpm_NamedBlock(bytes, record->kind == 1 ? "GPM RVerts" : "GPM RPSVerts"));
    if (v == nullptr || !in->Read(v, bytes)) {
        // The block is not yet on the record, so it must be freed here; after the assignment
        // below, the record owns it.
        gpm_FreeBlock(v);
        return false;
    }
    h->blocks.vertices = v;
    const uint32_t colourAt = record->kind == 1 ? 24 : record->kind == 2 ? 28 : 40;
    const uint32_t tint = gpm_File.tint;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* vertex = v + int64_t{i} * size;
        // Zero means no tint; without this test it would turn every vertex black. Alpha is left as
        // read.
        if (tint != 0) {
            uint8_t* c = vertex + colourAt;  // blue, green, red, alpha
            c[0] = tinted(c[0], tint & 0xFF, record->kind);
            c[1] = tinted(c[1], (tint >> 8) & 0xFF, record->kind);
            c[2] = tinted(c[2], (tint >> 16) & 0xFF, record->kind);
        }
        // Each of these four bytes must be below 16, the same bound as kModelMaxGroupBones; a
        // single larger value refuses the model.
        if (record->kind == 3)
            for (int b = 0; b < 4; ++b)
                if (vertex[24 + b] > 15) return false;
    }
    return true;
}

// A table the file may hold: count x size bytes into a named block, or
// passed over when the block cannot be had.
bool readTable(ModelIn* in, int32_t count, uint32_t size, const char* name, uint8_t** out) {
    const int64_t bytes = int64_t{count} * size;
    if (count < 0 || !in->Fits(bytes)) return false;
    if (count == 0) return true;
    *out = static_cast<uint8_t*>(gpm_NamedBlock(bytes, name));
    // The skip keeps the input aligned on the next block. The header's count stays nonzero while
    // the pointer is null, so users of a table must test the pointer as well.
    if (*out == nullptr) return in->Skip(bytes);
    return in->Read(*out, bytes);
}

bool readLightInfo(ModelHeader* h, ModelIn* in) {
    uint32_t prefix[2];
    if (!in->Read(prefix, 8) || !in->Fits(prefix[1])) return false;
    // Versions below 256 are passed over, leaving lightInfo null, which the accessors report as no
    // entries.
    if (prefix[0] < 256) return in->Skip(prefix[1]);
    // The kept block's entry count is at 36, its entries from 60 on.
    if (prefix[1] < kModelLightEntriesAt) return false;
    auto* info = static_cast<uint8_t*>(gpm_NamedBlock(prefix[1], "GPM Lightinfo"));
    if (info == nullptr) return in->Skip(prefix[1]);
    h->blocks.lightInfo = info;
    if (!in->Read(info, prefix[1])) return false;
    const int32_t entries = gpm_ReadI32(info + 36);
    // The entries must fit in the block: with a size of 156, 96 bytes follow offset 60, so two
    // entries of 48 pass and three are refused.
    return entries >= 0 && int64_t{entries} * kModelLightEntrySize <= int64_t{prefix[1]} - kModelLightEntriesAt;
}

bool readVertexStream(ModelRecord* record, ModelIn* in) {
    uint8_t prefix[kModelStreamPrefixSize];
    if (!in->Read(prefix, sizeof prefix)) return false;
    const uint32_t size = gpm_ReadU32(prefix + 4);
    if (!in->Fits(size)) return false;
    // The tangent family reads 24 bytes of it per vertex.
    if (record->kind == 1 && int64_t{size} < int64_t{gpm_VertexCount(&record->header)} * kModelStreamVertexSize)
        return false;
    // The prefix is kept in front of the data, so the block is 16 bytes larger than the size the
    // file states.
    auto* stream = static_cast<uint8_t*>(gpm_NamedBlock(int64_t{size} + sizeof prefix, "GPM VStream"));
    if (stream == nullptr) return in->Skip(size);
    record->header.blocks.vertexStream = stream;
    std::memcpy(stream, prefix, sizeof prefix);
    return in->Read(stream + sizeof prefix, size);
}

// Replaces the word at 16 of each reference with the register number found for its name. The extra
// byte in the local buffer terminates a full 16-character name. This has to run before finish,
// which hands these references to the channel fix-up.
void readRegisterNumbers(ModelHeader* h) {
    for (int32_t i = 0; i < gpm_CtrlRegCount(h) && h->blocks.ctrlRegs; ++i) {
        uint8_t* ref = h->blocks.ctrlRegs + int64_t{i} * kModelCtrlRegSize;
        char name[17] = {};
        std::memcpy(name, ref, 16);
        gpm_WriteI32(ref + 16, gfx_FindRegister(name));
    }
}

// Reads anyShaderParts, so the path flags of all render models must be set first.
void setMemoryKinds(ModelRecord* r) {
    const ModelFileWords& w = gpm_File;
    int32_t a, b;
    if (r->kind == 3) {
        a = w.hwVertexShaders || w.paletteSkinning ? 2 : 1;
        b = w.hwVertexShaders ? 2 : w.paletteSkinning ? 1 : 1;
    } else if (!w.hwTnL) {
        a = b = 1;
    } else if (w.hwVertexShaders) {
        a = b = 2;
    } else {
        a = 2;
        // With hardware transform but no hardware vertex shaders, binding B gets system memory
        // only when some part needs shaders, otherwise none.
        b = r->anyShaderParts ? 1 : 0;
    }
    r->memoryKind[0] = a;
    r->memoryKind[1] = b;
}

// Steps after the file is closed.
bool finish(ModelRecord* record) {
    ModelHeader* h = &record->header;
    // A table that was passed over counts as no references, which skips both channel fix-ups.
    const int32_t refCount = h->blocks.ctrlRegs ? gpm_CtrlRegCount(h) : 0;
    for (ModelRModel* rm : h->blocks.rmodels) {
        if (rm == nullptr) continue;
        if (refCount > 0 && !gpm_FixRModelChannels(rm, h->blocks.ctrlRegs, refCount)) return false;
    }
    if (refCount > 0 && h->blocks.lightInfo != nullptr) {
        uint8_t* entries = gpm_LightEntries(h);
        for (int32_t i = 0; i < gpm_LightEntryCount(h); ++i)
            if (!gpm_FixChannel(entries + int64_t{i} * kModelLightEntrySize, h->blocks.ctrlRegs, refCount))
                return false;
    }
    // Cleared before the loop so that setMemoryKinds sees only what this load produces.
    record->anyShaderParts = 0;
    for (ModelRModel* rm : h->blocks.rmodels) {
        if (rm == nullptr) continue;
        rm->matrices = h->blocks.matrices;
        // The kind taken from the header letter overwrites the file's own word.
        gpm_WriteI32(rm->header + kRModelKind, record->kind);
        gpm_SetPathFlags(record, rm);
    }
    setMemoryKinds(record);
    return true;
}

// The blocks after the header; false when the file is damaged.
bool readBlocks(ModelRecord* record, ModelIn* in) {
    ModelHeader* h = &record->header;
    const int32_t attachCount = gpm_AttachCount(h);
    const int64_t attachBytes = int64_t{attachCount} * kModelAttachPointSize;
    if (attachCount < 0 || !in->Fits(attachBytes)) return false;
    if (attachCount > 0) {
        // Unlike the optional tables, attach points that cannot be allocated refuse the model.
        h->blocks.attachPoints = static_cast<uint8_t*>(gpm_PlainBlock(attachBytes));
        if (h->blocks.attachPoints == nullptr || !in->Read(h->blocks.attachPoints, attachBytes)) return false;
    }
    if (!readTextureRecords(record, in)) return false;
    if (gpm_ReadCollision(in, &h->blocks.collision) != 0) return false;
    if (!readVertices(record, in)) return false;
    record->extendedVertex = record->kind == 1 ? 0 : 1;

    // Reset before the render models are read, because the total is built up across them.
    record->indexCount = 0;
    const int32_t rmodels = gpm_RModelCount(h);
    // The count indexes a fixed array of four slots, so it is bounded before the loop.
    if (rmodels < 0 || rmodels > kModelRModelSlots) return false;
    for (int32_t i = 0; i < rmodels; ++i)
        if (gpm_ReadRModel(record, in, &h->blocks.rmodels[i]) != 0) return false;

    if (!readTable(in, gpm_CtrlRegCount(h), kModelCtrlRegSize, "GPM CtrlReg", &h->blocks.ctrlRegs)) return false;
    readRegisterNumbers(h);
    if (!readTable(in, gpm_MatrixCount(h), kModelMatrixSize, "GPM RMatrix", &h->blocks.matrices)) return false;
    // Blocks present follow one another in bit order: flags of 5 mean light info, then occluders,
    // with no vertex stream between.
    const uint32_t flags = gpm_BlockFlags(h);
    if ((flags & kModelHasLightInfo) && !readLightInfo(h, in)) return false;
    if ((flags & kModelHasVertexStream) && !readVertexStream(record, in)) return false;
    if ((flags & kModelHasOccluders) && gpm_ReadOccluders(h, in) != 0) return false;
    return true;
}

}  // namespace

int32_t gpm_ReadModelFile(ModelRecord* record, const char* path) {
    gpm_Diag("Loading '%s'\n", path);
    if (!file_Exists(path)) return -1;
    const int32_t size = file_FileSizeEx(path);
    if (size < 0 || file_OpenEx(path) == -1) return -1;
    ModelIn in{size};
    ModelHeader* h = &record->header;
    uint8_t header[kModelHeaderSize];
    bool ok = in.Read(header, sizeof header);
    if (ok) {
        const int32_t revision = gpm_ReadI32(header + kModelHdrRevision);
        const int32_t kind = header[2] == 'M' ? 1 : header[2] == 'S' ? 2 : header[2] == 'P' ? 3 : 0;
        // The first four bytes must be 'G', 'P', a kind letter and the byte 2; the revision is
        // compared signed. Any mismatch leaves kind at 0.
        ok = header[3] == 2 && revision <= 0x103 && header[0] == 'G' && header[1] == 'P' && kind != 0;
        record->kind = ok ? kind : 0;
    }
    if (ok) {
        std::memcpy(h->bytes, header, sizeof header);
        // Pointers start null, so a failure partway leaves only blocks that were really made for
        // the caller to free.
        h->blocks = ModelBlocks{};
        ok = readBlocks(record, &in);
    }
    // Reached on success and failure alike, so the opened file is closed on every path.
    file_Close();
    if (!ok) return -1;
    return finish(record) ? 0 : -1;
}
