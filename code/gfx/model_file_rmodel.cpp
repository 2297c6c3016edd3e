// One render model of a .3DI file: its header and blob, the walk that finds
// the blob's parts (every one checked to lie inside it), the index bases,
// the materials' colours and texture records, and the checks the drawing
// code relies on (segments within the 64 node matrices, bones within the
// segments, indices within the model's vertices).
//
// The blob: the 12-byte items, the segments (72 each), then without a skin
// every segment's items (32 each) and all their groups, with a skin its
// 28-byte header, its items and their groups; then the materials (152
// each), the node records (92 per segment, flag bit 1), the special
// primitive records (88 + 2n each) and the projector records (232 each).
#include "gfx/model_file.h"
#include "gfx/model_file_local.h"

namespace {

// The blob as a cursor that never passes its end.
struct BlobWalk {
    uint8_t* blob;
    int64_t size;
    int64_t at = 0;
    // The next n bytes, or null when they are not there.
    uint8_t* Take(int64_t n) {
        // Compares with what is left instead of adding n to at, so a huge n cannot overflow the
        // test. A length of 0 succeeds even at the very end.
        if (n < 0 || n > size - at) return nullptr;
        uint8_t* p = blob + at;
        at += n;
        return p;
    }
};

// The layout the walk found, its sizes for the parts block.
struct RModelShape {
    // items counts those of all segments, or those of the skin; groups counts both lists of all
    // the items.
    int32_t segments, items, groups, materials, specials, projectors;
    bool skinned;
    uint32_t groupHeader;
};

bool countOk(int32_t n) { return n >= 0; }

// Walks the groups of one item list, counting them; false past the blob.
bool skipGroups(BlobWalk* w, int32_t count, uint32_t header, int64_t* groups) {
    if (count < 0) return false;
    for (int32_t g = 0; g < count; ++g) {
        uint8_t* h = w->Take(header);
        // The indices are 16-bit and follow their header directly: a 48-byte header with 30
        // indices takes 48 + 60 = 108 bytes.
        if (h == nullptr || w->Take(2 * int64_t{gpm_ReadU16(h + kGroupIndexCount)}) == nullptr) return false;
        ++*groups;
    }
    return true;
}

// The first walk: every part found inside the blob, and counted.
bool measure(ModelRModel* rm, int32_t kind, uint32_t blobSize, RModelShape* s) {
    const uint8_t* hdr = rm->header;
    BlobWalk w{rm->blob, blobSize};
    s->materials = gpm_ReadI32(hdr + 8);
    s->segments = gpm_ReadI32(hdr + 16);
    // The number of 12-byte items at the blob's start; both walks just step over them.
    const int32_t small = gpm_ReadI32(hdr + 24);
    s->specials = gpm_ReadI32(hdr + 96);
    s->projectors = gpm_ReadI32(hdr + 104);
    s->skinned = (hdr[kRModelFlags] & kRModelSkinned) != 0;
    s->groupHeader = kind == 1 ? 40 : 48;
    // The signs are tested before any count is multiplied or used as a loop bound.
    if (!countOk(s->materials) || !countOk(s->segments) || !countOk(small) || !countOk(s->specials) ||
        !countOk(s->projectors) || s->segments > kModelMaxSegments)
        return false;
    if (!w.Take(int64_t{small} * 12)) return false;
    uint8_t* segments = w.Take(int64_t{s->segments} * kModelSegmentSize);
    if (segments == nullptr && s->segments > 0) return false;
    int64_t items = 0, groups = 0;
    uint8_t* itemArea = nullptr;
    if (s->skinned) {
        uint8_t* skin = w.Take(kModelSkinHeaderSize);
        if (skin == nullptr) return false;
        // With a skin the item count comes from the skin's header, and the segments' own counts
        // are not read.
        items = gpm_ReadI32(skin + 4);
    } else {
        for (int32_t i = 0; i < s->segments; ++i) {
            const int32_t n = gpm_ReadI32(segments + int64_t{i} * kModelSegmentSize + 4);
            if (n < 0) return false;
            items += n;
        }
    }
    // Bounds the count by what the whole blob could hold before it is multiplied: with 32 bytes an
    // item, a blob of 3200 bytes has room for 100 at most.
    if (items < 0 || items > w.size / kModelItemSize) return false;
    itemArea = w.Take(items * kModelItemSize);
    if (itemArea == nullptr && items > 0) return false;
    for (int64_t i = 0; i < items; ++i) {
        const uint8_t* item = itemArea + i * kModelItemSize;
        // The groups lie behind the complete item array, item by item, the list counted at 4
        // before the one counted at 12. placeItem depends on the same order.
        if (!skipGroups(&w, gpm_ReadI32(item + 4), s->groupHeader, &groups) ||
            !skipGroups(&w, gpm_ReadI32(item + 12), s->groupHeader, &groups))
            return false;
    }
    if (!w.Take(int64_t{s->materials} * kModelMaterialSize) && s->materials > 0) return false;
    if ((hdr[kRModelFlags] & kRModelNodeRecords) && !w.Take(int64_t{s->segments} * kModelNodeRecordSize) &&
        s->segments > 0)
        return false;
    // Special primitives vary in length with their index count, so they have to be stepped through
    // one at a time.
    for (int32_t i = 0; i < s->specials; ++i) {
        uint8_t* h = w.Take(kModelSpecialHeaderSize);
        if (h == nullptr || !w.Take(2 * int64_t{gpm_ReadU16(h + kSpecialIndexCount)})) return false;
    }
    if (!w.Take(int64_t{s->projectors} * kModelProjectorSize) && s->projectors > 0) return false;
    // Both casts fit: an item takes 32 bytes and a group at least 40 of a blob whose size is a
    // 32-bit number.
    s->items = static_cast<int32_t>(items);
    s->groups = static_cast<int32_t>(groups);
    return true;
}

// The parts block: the arrays of the shape, one after another.
bool allocateParts(ModelRModel* rm, const RModelShape& s) {
    const int64_t bytes = int64_t{s.segments} * sizeof(ModelSegment) + int64_t{s.items} * sizeof(ModelItem) +
                          int64_t{s.groups} * sizeof(ModelGroup) + int64_t{s.materials} * sizeof(ModelMaterial) +
                          int64_t{s.specials} * sizeof(ModelSpecial) +
                          int64_t{s.projectors} * sizeof(ModelProjector);
    // An empty shape needs no block; the array pointers stay null and place will set their counts
    // to 0.
    if (bytes == 0) return true;
    auto* p = static_cast<uint8_t*>(gpm_PlainBlock(bytes));
    if (p == nullptr) return false;
    // Fields that place does not fill rely on this, such as a skinned model's segment item counts,
    // which must read 0.
    std::memset(p, 0, static_cast<size_t>(bytes));
    // The one pointer by which gpm_FreeRModel releases these arrays; those set below point into
    // the block and are not freed singly.
    rm->parts = p;
    auto take = [&p](int64_t n, size_t size) {
        // An empty array gets null, not the address of the array after it.
        uint8_t* q = n > 0 ? p : nullptr;
        p += n * static_cast<int64_t>(size);
        return q;
    };
    rm->segments = reinterpret_cast<ModelSegment*>(take(s.segments, sizeof(ModelSegment)));
    rm->items = reinterpret_cast<ModelItem*>(take(s.items, sizeof(ModelItem)));
    rm->groups = reinterpret_cast<ModelGroup*>(take(s.groups, sizeof(ModelGroup)));
    rm->materials = reinterpret_cast<ModelMaterial*>(take(s.materials, sizeof(ModelMaterial)));
    rm->specials = reinterpret_cast<ModelSpecial*>(take(s.specials, sizeof(ModelSpecial)));
    rm->projectors = reinterpret_cast<ModelProjector*>(take(s.projectors, sizeof(ModelProjector)));
    return true;
}

// Sets one item's two lists on the groups that follow; kind 2 groups are
// converted on the way (bones from words to bytes, span to a count).
void placeItem(BlobWalk* w, ModelItem* item, ModelGroup** next, uint32_t header, int32_t kind) {
    for (int list = 0; list < 2; ++list) {
        item->counts[list] = gpm_ReadI32(item->bytes + 4 + 8 * list);
        // Set even for an empty list, where it points at the next list's groups or past the last,
        // so the count must be checked before the pointer is used.
        item->lists[list] = *next;
        for (int32_t g = 0; g < item->counts[list]; ++g) {
            // next carries on across lists and items, so the groups array keeps the blob's order
            // and a list is one unbroken run of it.
            ModelGroup* group = (*next)++;
            // Not tested for null, since measure has already taken the same bytes with the same
            // header size.
            group->bytes = w->Take(header);
            group->indices = w->Take(2 * int64_t{gpm_ReadU16(group->bytes + kGroupIndexCount)});
            if (kind == 2) {
                uint8_t* b = group->bytes;
                // Puts the two bones where baseGroup looks for them, so kind 2 passes the same
                // bone check as later kinds. This must happen before baseAll, which also expects
                // the span as a count: a stored 23 becomes 24.
                b[kGroupBones] = b[24];
                b[kGroupBones + 1] = b[28];
                gpm_WriteI32(b + kGroupVertexSpan, gpm_ReadI32(b + kGroupVertexSpan) + 1);
                b[kGroupBoneCount] = 2;
            }
        }
    }
}

// The second walk over the same blob, now known to hold every part.
void place(ModelRModel* rm, int32_t kind, uint32_t blobSize, const RModelShape& s) {
    BlobWalk w{rm->blob, blobSize};
    // From here on the calls to Take must mirror those in measure, step for step. A part added to
    // one walk and not to the other would shift everything behind it.
    w.Take(int64_t{gpm_ReadI32(rm->header + 24)} * 12);
    rm->segmentCount = s.segments;
    uint8_t* segments = w.Take(int64_t{s.segments} * kModelSegmentSize);
    for (int32_t i = 0; i < s.segments; ++i) rm->segments[i].bytes = segments + int64_t{i} * kModelSegmentSize;
    rm->itemCount = s.items;
    if (s.skinned) {
        rm->skin = w.Take(kModelSkinHeaderSize);
        // The whole item array belongs to the skin, and the segments keep empty item lists.
        rm->skinItems = rm->items;
        rm->skinItemCount = s.items;
    }
    uint8_t* itemArea = w.Take(int64_t{s.items} * kModelItemSize);
    for (int32_t i = 0; i < s.items; ++i) rm->items[i].bytes = itemArea + int64_t{i} * kModelItemSize;
    if (!s.skinned) {
        ModelItem* next = rm->items;
        for (int32_t i = 0; i < s.segments; ++i) {
            ModelSegment& seg = rm->segments[i];
            seg.itemCount = gpm_ReadI32(seg.bytes + 4);
            // The segments take consecutive runs of the item array: counts of 2, 0 and 3 give a
            // start at item 0, null, and a start at item 2.
            seg.items = seg.itemCount > 0 ? next : nullptr;
            next += seg.itemCount;
        }
    }
    ModelGroup* next = rm->groups;
    // Items must have their bytes by now, because placeItem reads the list counts from them.
    for (int32_t i = 0; i < s.items; ++i) placeItem(&w, &rm->items[i], &next, s.groupHeader, kind);
    rm->groupCount = s.groups;
    rm->materialCount = s.materials;
    uint8_t* materials = w.Take(int64_t{s.materials} * kModelMaterialSize);
    for (int32_t i = 0; i < s.materials; ++i) rm->materials[i].bytes = materials + int64_t{i} * kModelMaterialSize;
    if (rm->header[kRModelFlags] & kRModelNodeRecords)
        rm->nodeRecords = s.segments > 0 ? w.Take(int64_t{s.segments} * kModelNodeRecordSize) : nullptr;
    rm->specialCount = s.specials;
    for (int32_t i = 0; i < s.specials; ++i) {
        rm->specials[i].bytes = w.Take(kModelSpecialHeaderSize);
        rm->specials[i].indices = w.Take(2 * int64_t{gpm_ReadU16(rm->specials[i].bytes + kSpecialIndexCount)});
    }
    rm->projectorCount = s.projectors;
    uint8_t* projectors = w.Take(int64_t{s.projectors} * kModelProjectorSize);
    for (int32_t i = 0; i < s.projectors; ++i)
        rm->projectors[i].bytes = projectors + int64_t{i} * kModelProjectorSize;
}

// The index is unsigned, so a negative number in the file turns into a large one and yields null,
// which the callers treat as damage.
ModelMaterial* materialAt(ModelRModel* rm, uint32_t index) {
    return index < static_cast<uint32_t>(rm->materialCount) ? &rm->materials[index] : nullptr;
}

// Indices count from first, added in 64 bits. With first = 100 and 120 vertices, index 19 passes
// and index 20 fails.
bool indicesWithin(const uint8_t* indices, int32_t count, int64_t first, int32_t vertices) {
    for (int32_t i = 0; i < count; ++i)
        if (first + gpm_ReadU16(indices + 2 * i) >= vertices) return false;
    return true;
}

// A group's material, index base, bones and vertex range.
bool baseGroup(ModelRecord* record, ModelRModel* rm, ModelGroup* g) {
    uint8_t* b = g->bytes;
    g->material = materialAt(rm, gpm_ReadU32(b));
    if (g->material == nullptr) return false;
    const int32_t n = gpm_ReadU16(b + kGroupIndexCount);
    // The index count runs on through the record's groups and render models. Starting from 0,
    // groups of 30 and 12 indices get first indices 0 and 30 and leave the count at 42.
    gpm_WriteI32(b + kGroupFirstIndex, record->indexCount);
    record->indexCount += n;
    const int32_t vertices = gpm_VertexCount(&record->header);
    // Widened to 64 bits so that adding the span below cannot overflow.
    const int64_t first = gpm_ReadI32(b + kGroupFirstVertex);
    const int64_t span = gpm_ReadI32(b + kGroupVertexSpan);
    // A palette-skinned group's span is its highest index, the others' a count.
    const int64_t end = first + span + (record->kind == 3 ? 1 : 0);
    // The indices are held to the model's vertex total, not to the group's own span.
    if (first < 0 || span < 0 || end > vertices || !indicesWithin(g->indices, n, first, vertices)) return false;
    // Kind 1 groups have the shorter 40-byte header and go without the bone checks.
    if (record->kind == 1) return true;
    const int32_t bones = b[kGroupBoneCount];
    // Tested before the loop, which would otherwise read bone bytes beyond the limit.
    if (bones > kModelMaxGroupBones) return false;
    for (int32_t i = 0; i < bones; ++i)
        if (b[kGroupBones + i] >= rm->segmentCount) return false;
    // Keeps the largest span and index count met in any skinned group, across all models read, in
    // gpm_File.
    if (rm->skin != nullptr) {
        const int32_t spanValue = static_cast<int32_t>(span);
        if (spanValue > gpm_File.maxSkinSpan) gpm_File.maxSkinSpan = spanValue;
        if (n > gpm_File.maxSkinIndices) gpm_File.maxSkinIndices = n;
    }
    return true;
}

// Groups come first and special primitives after them, so this order settles the first indices:
// with 42 group indices from a start of 0, the first special begins at 42. Projectors take no
// indices, only a material.
bool baseAll(ModelRecord* record, ModelRModel* rm) {
    for (int32_t i = 0; i < rm->groupCount; ++i)
        if (!baseGroup(record, rm, &rm->groups[i])) return false;
    const int32_t vertices = gpm_VertexCount(&record->header);
    for (int32_t i = 0; i < rm->specialCount; ++i) {
        ModelSpecial& s = rm->specials[i];
        s.material = materialAt(rm, gpm_ReadU32(s.bytes + 48));
        const int32_t n = gpm_ReadU16(s.bytes + kSpecialIndexCount);
        // Special primitives have no first vertex; their indices count from vertex 0 of the model.
        if (s.material == nullptr || !indicesWithin(s.indices, n, 0, vertices)) return false;
        gpm_WriteI32(s.bytes + kSpecialFirstIndex, record->indexCount);
        record->indexCount += n;
    }
    for (int32_t i = 0; i < rm->projectorCount; ++i) {
        rm->projectors[i].material = materialAt(rm, gpm_ReadU32(rm->projectors[i].bytes + 128));
        if (rm->projectors[i].material == nullptr) return false;
    }
    return true;
}

// Node records' parents, segments and frames index the draw's arrays.
bool nodesWithin(const ModelRModel* rm, int32_t matrices) {
    // A model without node records has a null pointer here and passes.
    for (int32_t i = 0; rm->nodeRecords && i < rm->segmentCount; ++i) {
        const uint8_t* n = rm->nodeRecords + int64_t{i} * kModelNodeRecordSize;
        if (n[4] >= rm->segmentCount || n[5] >= rm->segmentCount) return false;
        const uint32_t frame = gpm_ReadU32(n + 8);
        // Frame 0 is accepted whatever the matrix count; other values must be below it.
        if (frame != 0 && frame >= static_cast<uint32_t>(matrices)) return false;
    }
    return true;
}

void setMaterials(ModelRecord* record, ModelRModel* rm) {
    // Variants 0 to 2 have their own colours and textures; a higher one falls back to 0.
    const uint32_t v = gpm_File.variant <= 2 ? gpm_File.variant : 0;
    for (int32_t i = 0; i < rm->materialCount; ++i) {
        ModelMaterial& m = rm->materials[i];
        uint8_t* b = m.bytes;
        if (gpm_ReadU32(b + kMatFlags) & 0x10) {
            int16_t value;
            std::memcpy(&value, b + kMatFrameValue, 2);
            // The cast drops the fraction towards zero: 10 becomes 6 and -10 becomes -6. The value
            // is replaced in place, so a second pass would shrink it again. The copies through
            // memcpy allow for an unaligned address.
            value = static_cast<int16_t>(static_cast<int32_t>(value * 0.62));
            std::memcpy(b + kMatFrameValue, &value, 2);
        }
        const uint8_t* rgb = b + kMatVariantColours + 3 * v;
        // Packs three bytes as 0x00RRGGBB: 0x10, 0x20, 0x30 become 0x102030. Variant 2 reads its
        // bytes 6 past the start of the colours.
        gpm_WriteU32(b + kMatColour, uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2]);
        int32_t id = -1;
        // Kept apart from id, because a stored byte of 0xFF also reads as -1 and is still looked
        // up.
        bool hasId = true;
        if (b[kMatColourSource] == 2)
            id = static_cast<int8_t>(b[kMatVariantTextures + v]);
        else if (b[kMatAlphaSource] == 2)
            id = static_cast<int8_t>(b[kMatAlphaTexture]);
        else
            hasId = false;
        // Stays null when no id applies or none matches; with duplicates the first record wins.
        // The pointer leads into the record's texture array, which must therefore be loaded before
        // this runs and must not move afterwards.
        m.textureRecord = nullptr;
        for (int32_t t = 0; hasId && t < record->textureRecordCount; ++t) {
            if (record->textureRecords[t].id == id) {
                m.textureRecord = &record->textureRecords[t];
                break;
            }
        }
    }
}

}  // namespace

// The render model's record and its blob share one block, the blob after it.
constexpr uint32_t kRModelBlobAt = (sizeof(ModelRModel) + 15) / 16 * 16;

// Two blocks in all: the parts, and the record with its blob behind it. The parts go first, as
// their address is stored in the record.
void gpm_FreeRModel(ModelRModel* rm) {
    if (rm == nullptr) return;
    gpm_FreeBlock(rm->parts);
    gpm_FreeBlock(rm);
}

int32_t gpm_ReadRModel(ModelRecord* record, ModelIn* in, ModelRModel** out) {
    *out = nullptr;
    uint8_t header[kModelRModelHeaderSize];
    if (!in->Read(header, sizeof header)) return -1;
    const uint32_t blobSize = gpm_ReadU32(header);
    // Refuses a size beyond the file's end before any memory is asked for.
    if (!in->Fits(blobSize)) return -1;
    auto* rm = static_cast<ModelRModel*>(gpm_NamedBlock(int64_t{kRModelBlobAt} + blobSize, "GPM RModel"));
    if (rm == nullptr) return in->Skip(blobSize) ? 0 : -1;
    *rm = ModelRModel{};
    std::memcpy(rm->header, header, sizeof header);
    rm->blob = reinterpret_cast<uint8_t*>(rm) + kRModelBlobAt;
    *out = rm;
    // *out is already set, so a -1 from here on leaves the caller holding a partly filled model to
    // release with gpm_FreeRModel.
    RModelShape shape{};
    // Runs in this order because each step needs the last: the blob is read, then counted, then
    // the arrays are sized from the counts.
    if (!in->Read(rm->blob, blobSize) || !measure(rm, record->kind, blobSize, &shape) || !allocateParts(rm, shape))
        return -1;
    place(rm, record->kind, blobSize, shape);
    // Needs the record's header in place, as the vertex and matrix counts come from it. baseAll
    // also sets the group materials that gpm_SetPathFlags later follows without a null check.
    if (!baseAll(record, rm) || !nodesWithin(rm, gpm_MatrixCount(&record->header))) return -1;
    setMaterials(record, rm);
    // Points into the record itself, so the record must stay at its address while the model is in
    // use.
    rm->binding = &record->bindings[0];
    return 0;
}

// A first byte up to 112 means no table reference, and the channel stays as it is. Above that, the
// second byte is an index into refs and is replaced by the low byte of the word at 16 in that
// entry: with bytes 113 and 2 and a word of 7 in entry 2, it becomes 7. Run it once per channel,
// since a second run would take the 7 for an index.
bool gpm_FixChannel(uint8_t* channel, const uint8_t* refs, int32_t refCount) {
    if (channel[0] <= 112) return true;
    if (channel[1] >= refCount) return false;
    channel[1] = static_cast<uint8_t>(gpm_ReadU32(refs + int64_t{channel[1]} * kModelCtrlRegSize + 16));
    return true;
}

// Stops at the first bad channel; those before it are already rewritten, so after false the model
// cannot simply be fixed up again.
bool gpm_FixRModelChannels(ModelRModel* rm, const uint8_t* refs, int32_t refCount) {
    static constexpr uint32_t kMaterialChannels[] = {80, 88, 96, 108};
    for (int32_t i = 0; i < rm->materialCount; ++i)
        for (uint32_t at : kMaterialChannels)
            if (!gpm_FixChannel(rm->materials[i].bytes + at, refs, refCount)) return false;
    for (int32_t i = 0; rm->nodeRecords && i < rm->segmentCount; ++i) {
        uint8_t* n = rm->nodeRecords + int64_t{i} * kModelNodeRecordSize;
        const uint32_t flags = gpm_ReadU32(n);
        // Without bit 0 the node's channels are left untouched, even one with a bad reference.
        if (!(flags & 1)) continue;
        bool ok = true;
        // 0x10 wins over 0x20 when both are set: one channel at 36, or three from 36 on. The three
        // that go with 0x4 are handled separately and may come in addition.
        if (flags & 0x10)
            ok = gpm_FixChannel(n + 36, refs, refCount);
        else if (flags & 0x20)
            ok = gpm_FixChannel(n + 36, refs, refCount) && gpm_FixChannel(n + 44, refs, refCount) &&
                 gpm_FixChannel(n + 52, refs, refCount);
        if (ok && (flags & 0x4))
            ok = gpm_FixChannel(n + 12, refs, refCount) && gpm_FixChannel(n + 20, refs, refCount) &&
                 gpm_FixChannel(n + 28, refs, refCount);
        if (!ok) return false;
    }
    return true;
}

// Writes two bytes per segment that say which paths draw it; both can be set. The record's flag is
// only raised here, so one segment on the shader path marks the whole record.
void gpm_SetPathFlags(ModelRecord* record, ModelRModel* rm) {
    const ModelFileWords& w = gpm_File;
    if (record->kind == 2) return;
    for (int32_t i = 0; i < rm->segmentCount; ++i) {
        uint8_t* seg = rm->segments[i].bytes;
        if (record->kind == 1) {
            // For kind 1 without hardware vertex shaders the fixed path is on from the start;
            // otherwise a group below has to ask for it.
            seg[kSegFixedPath] = w.hwVertexShaders ? 0 : 1;
            seg[kSegShaderPath] = 0;
            const ModelSegment& s = rm->segments[i];
            // Only the first list of the segment's first item decides; a segment without items
            // keeps the values just set.
            const ModelItem* first = s.itemCount > 0 ? &s.items[0] : nullptr;
            for (int32_t g = 0; first && g < first->counts[0]; ++g) {
                const uint32_t flags = gpm_ReadU32(first->lists[0][g].material->bytes + kMatFlags);
                // Groups are judged one by one, so a segment with one material that has 0x200 and
                // one that lacks it ends up on both paths when hwTnL is set.
                if (w.hwTnL && (flags & 0x200)) {
                    seg[kSegShaderPath] = 1;
                    record->anyShaderParts = 1;
                } else {
                    seg[kSegFixedPath] = 1;
                }
            }
            continue;
        }
        seg[kSegFixedPath] = seg[kSegShaderPath] = 0;
        // With hardware vertex shaders the remaining kinds use the shader path alone, whatever
        // their materials say.
        if (w.hwVertexShaders) {
            seg[kSegShaderPath] = 1;
            record->anyShaderParts = 1;
            continue;
        }
        // Looks at the skin's items, not the segment's, so the answer is the same for all segments
        // of the model. The fixed path is set in any case, with the shader path added when a
        // material has a shader kind other than 0.
        const ModelItem* first = rm->skinItemCount > 0 ? &rm->skinItems[0] : nullptr;
        for (int32_t g = 0; first && g < first->counts[0]; ++g) {
            if (first->lists[0][g].material->bytes[kMatShaderKind] != 0) {
                seg[kSegShaderPath] = 1;
                record->anyShaderParts = 1;
            }
        }
        seg[kSegFixedPath] = 1;
    }
}
