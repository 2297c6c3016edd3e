// The collision model of a .3DI file: its header, then a blob of seven
// arrays back to back (A, B, C, parts, E, F, volumes). Each part owns runs
// of A, C, B and the volumes, each volume a run of F, handed out in order;
// the reader writes each run's first index into its slot, so the collision
// code finds a run as its array plus that index.
#include "gfx/model_file.h"
#include "gfx/model_file_local.h"

namespace {

// Hands out consecutive runs of one array; false when a run passes its end.
struct RunCursor {
    uint32_t next = 0, count = 0;
    bool Take(uint8_t* record, uint32_t countAt, uint32_t slotAt) {
        const uint32_t n = gpm_ReadU32(record + countAt);
        if (n > count - next) return false;
        gpm_WriteU32(record + slotAt, next);
        next += n;
        return true;
    }
};

bool assignRuns(ModelCollision* c) {
    RunCursor a{0, c->counts[kCollA]}, b{0, c->counts[kCollB]}, cc{0, c->counts[kCollC]};
    RunCursor volumes{0, c->counts[kCollVolumes]}, planes{0, c->counts[kCollF]};
    for (uint32_t i = 0; i < c->counts[kCollParts]; ++i) {
        uint8_t* part = c->arrays[kCollParts] + int64_t{i} * kModelCollisionItemSize[kCollParts];
        if (!a.Take(part, 4, 8) || !cc.Take(part, 12, 16) || !b.Take(part, 20, 24) || !volumes.Take(part, 28, 32))
            return false;
    }
    for (uint32_t i = 0; i < c->counts[kCollVolumes]; ++i) {
        uint8_t* volume = c->arrays[kCollVolumes] + int64_t{i} * kModelCollisionItemSize[kCollVolumes];
        if (!planes.Take(volume, 72, 76)) return false;
    }
    return true;
}

}  // namespace

// The collision record and its blob share one block, the blob after it.
constexpr uint32_t kCollisionBlobAt = (sizeof(ModelCollision) + 15) / 16 * 16;

void gpm_FreeCollision(ModelCollision* c) { gpm_FreeBlock(c); }

int32_t gpm_ReadCollision(ModelIn* in, ModelCollision** out) {
    *out = nullptr;
    uint8_t header[kModelCollisionHeaderSize];
    if (!in->Read(header, sizeof header)) return -1;
    const uint32_t blobSize = gpm_ReadU32(header + 4);
    if (!in->Fits(blobSize)) return -1;
    auto* c = static_cast<ModelCollision*>(gpm_NamedBlock(int64_t{kCollisionBlobAt} + blobSize, "GPM CModel"));
    if (c == nullptr) return in->Skip(blobSize) ? 0 : -1;
    *c = ModelCollision{};
    std::memcpy(c->header, header, sizeof header);
    c->blob = reinterpret_cast<uint8_t*>(c) + kCollisionBlobAt;
    *out = c;
    if (!in->Read(c->blob, blobSize)) return -1;
    int64_t at = 0;
    for (int32_t k = 0; k < kCollArrays; ++k) {
        c->counts[k] = gpm_ReadU32(c->header + 48 + 8 * k);
        const int64_t bytes = int64_t{c->counts[k]} * kModelCollisionItemSize[k];
        if (bytes > int64_t{blobSize} - at) return -1;
        c->arrays[k] = c->blob + at;
        at += bytes;
    }
    return assignRuns(c) ? 0 : -1;
}
