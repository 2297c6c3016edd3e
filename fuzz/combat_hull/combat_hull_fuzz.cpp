// The segment hit tests over arbitrary hulls, skeletons and segments. The
// first 96 bytes are 24 words: object flags, angles, scale, position,
// radius, hidden parts, the segment's start, end, direction, length and
// box, the water level and two people words; then a byte each of part,
// vertex, normal, face and bone counts, the parts' six run words (u16
// each), and the vertex, normal, face and bone bytes as far as the input
// goes (zeros beyond). Whatever the bytes, every test runs to its end
// without overflow or a read outside the arrays, and a hit lies within the
// object array and its parts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "../fuzz_support.h"
#include "combat/combat.h"
#include "combat/hull.h"
#include "gfx/model_file.h"
#include "render/render.h"
#include "world/obj_segment.h"
#include "world/world.h"

namespace {

// The parameter block is 24 words of 4 bytes, read straight from the input as w + 4 * index; the
// Reader serves only what follows it.
constexpr size_t kParams = 96;
constexpr size_t kCounts = 5;

struct Reader {
    const uint8_t* data;
    size_t size, at;
    // The next n bytes, zeros past the end.
    void Take(uint8_t* out, size_t n) {
        // At the end of the data the position stops and zeros are stored, so a short input still
        // fills its arrays completely.
        for (size_t i = 0; i < n; ++i) out[i] = at < size ? data[at++] : 0;
    }
};

// Runs once per process. Definition 1 is the object and 2 the person, matching the defIndex values
// set for each input.
void fuzz_Setup() {
    fuzz_InitHeaps();
    dcb_AllocArrays();
    math_InitSineTable();
    for (int32_t i = 1; i <= 2; ++i) {
        std::memcpy(itemdef_Table[i].render_function, "gnrc", 4);
        itemdef_Table[i].kind = i == 1 ? ITEMDEF_KIND_OBJECT : ITEMDEF_KIND_PERSON;
    }
    itemdef_Count = 3;
}

// A result of 0 means a hit. Any other result must leave q.hit at 0; a hit must name an object
// below count and a part below parts.
void checkRound(const RoundQuery& q, int32_t result, int32_t count, int32_t parts) {
    if (result != 0) {
        fuzz_Check(q.hit == 0);
        return;
    }
    fuzz_Check(q.hit == 1 && q.objectIndex >= 0 && q.objectIndex < count);
    fuzz_Check(q.partIndex >= 0 && q.partIndex < parts);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz_Setup(), true);
    (void)ready;
    if (size < kParams + kCounts) return 0;
    const uint8_t* w = data;
    Reader in{data, size, kParams};
    uint8_t counts[kCounts];
    in.Take(counts, kCounts);
    // This gives 0 to 8 parts, 0 to 69 bones and up to 255 vertices, normals and faces, so empty
    // arrays occur too.
    const uint32_t np = counts[0] % 9, nv = counts[1], nn = counts[2], nf = counts[3], nb = counts[4] % 70;

    // The spare byte keeps data() pointing at real storage when the count is zero; the other
    // arrays below have one for the same reason.
    std::vector<uint8_t> parts(np * kModelCollisionItemSize[kCollParts] + 1, 0);
    for (uint32_t p = 0; p < np; ++p) {
        // Each run word is 0 to 65535 and is not matched to the real counts. A part may claim
        // first vertex 65535 where at most 255 exist, and the hit tests have to cope with that.
        uint8_t runs[12];
        in.Take(runs, sizeof runs);
        static constexpr uint32_t kAt[6] = {kPartVertexCount, kPartFirstVertex, kPartNormalCount,
                                            kPartFirstNormal, kPartFaceCount,   kPartFirstFace};
        for (int k = 0; k < 6; ++k)
            gpm_WriteU32(parts.data() + p * kModelCollisionItemSize[kCollParts] + kAt[k],
                         static_cast<uint32_t>(runs[2 * k] | runs[2 * k + 1] << 8));
    }
    std::vector<uint8_t> vertices(nv * 8 + 1), normals(nn * 8 + 1), faces(nf * kFaceSize + 1);
    in.Take(vertices.data(), nv * 8);
    in.Take(normals.data(), nn * 8);
    in.Take(faces.data(), nf * kFaceSize);
    // The model only borrows the vectors' storage, so it is valid for this call alone.
    ModelRecord model{};
    ModelCollision collision{};
    collision.arrays[kCollA] = vertices.data();
    collision.arrays[kCollB] = normals.data();
    collision.arrays[kCollC] = faces.data();
    collision.arrays[kCollParts] = parts.data();
    collision.counts[kCollA] = nv;
    collision.counts[kCollB] = nn;
    collision.counts[kCollC] = nf;
    collision.counts[kCollParts] = np;
    model.header.blocks.collision = &collision;

    // The person's skeleton: one segment record per bone.
    std::vector<uint8_t> boneBytes(nb * kModelSegmentSize + 1, 0);
    // Each segment points into boneBytes, which therefore must not be resized after this loop
    // starts. Only the pivot and hit radius come from the input; the rest of each record stays
    // zero.
    std::vector<ModelSegment> segments(nb + 1);
    for (uint32_t b = 0; b < nb; ++b) {
        uint8_t* s = boneBytes.data() + b * kModelSegmentSize;
        in.Take(s + kSegPivot, 12);
        in.Take(s + kSegHitRadius, 4);
        segments[b].bytes = s;
    }
    ModelRModel rmodel{};
    rmodel.segments = segments.data();
    rmodel.segmentCount = static_cast<int32_t>(nb);
    ModelRecord body{};
    body.header.blocks.rmodels[0] = &rmodel;

    // One word serves several uses: bit 0 goes to round_TraceObjects, bit 1 excludes the person
    // from the sight query, 0x100 gives the object a husk model, and masks pick the record flags.
    const uint32_t flags = static_cast<uint32_t>(gpm_ReadI32(w + 4 * 0));
    DCB* object = &dcb_Decorations[0];
    object->defIndex = 1;
    object->def = &itemdef_Table[1];
    object->model = &model;
    object->huskModel = flags & 0x100 ? &model : nullptr;
    object->flags = flags & (DCB_HUSK | DCB_CARRIED);
    object->yaw = static_cast<BinAngle>(gpm_ReadI32(w + 4 * 1));
    object->pitch = static_cast<BinAngle>(gpm_ReadI32(w + 4 * 2));
    object->roll = static_cast<BinAngle>(gpm_ReadI32(w + 4 * 3));
    object->scale = gpm_ReadI32(w + 4 * 4);
    object->pos = FixVec{gpm_ReadI32(w + 4 * 5), gpm_ReadI32(w + 4 * 6), gpm_ReadI32(w + 4 * 7)};
    object->radius = gpm_ReadI32(w + 4 * 8);
    object->hiddenParts = static_cast<uint32_t>(gpm_ReadI32(w + 4 * 9));
    dcb_DecorationCount = 1;
    DCB* person = &dcb_People[0];
    person->defIndex = 2;
    person->def = &itemdef_Table[2];
    person->model = &body;
    // The person has its own x and y but shares z, radius and hidden parts with the object.
    person->pos = FixVec{gpm_ReadI32(w + 4 * 22), gpm_ReadI32(w + 4 * 23), gpm_ReadI32(w + 4 * 7)};
    person->radius = gpm_ReadI32(w + 4 * 8);
    // The shift gives the person a different mask from the same word: 0x18 hides parts 3 and 4 of
    // the object but becomes 3 here.
    person->hiddenParts = static_cast<uint32_t>(gpm_ReadI32(w + 4 * 9)) >> 3;
    dcb_PeopleCount = 1;

    RoundQuery q{};
    q.start = FixVec{gpm_ReadI32(w + 4 * 10), gpm_ReadI32(w + 4 * 11), gpm_ReadI32(w + 4 * 12)};
    q.end = FixVec{gpm_ReadI32(w + 4 * 13), gpm_ReadI32(w + 4 * 14), gpm_ReadI32(w + 4 * 15)};
    // Direction and length are read on their own, so they need not agree with start and end.
    q.direction = FixVec{gpm_ReadI32(w + 4 * 16), gpm_ReadI32(w + 4 * 17), gpm_ReadI32(w + 4 * 18)};
    q.length = gpm_ReadI32(w + 4 * 19);
    const int32_t s[3] = {q.start.x, q.start.y, q.start.z}, e[3] = {q.end.x, q.end.y, q.end.z};
    const int32_t pad = gpm_ReadI32(w + 4 * 20);
    for (int a = 0; a < 3; ++a) {
        // The box spans both ends, widened by the low 24 bits of word 20: ends 100 and -50 with a
        // pad of 10 give -60 to 110. The sum is done in 64 bits and clamped, since an end near the
        // limits of int32_t would overflow.
        q.box[a] = static_cast<int32_t>(
            std::max<int64_t>(int64_t{std::min(s[a], e[a])} - (pad & 0xFFFFFF), INT32_MIN));
        q.box[3 + a] = static_cast<int32_t>(
            std::min<int64_t>(int64_t{std::max(s[a], e[a])} + (pad & 0xFFFFFF), INT32_MAX));
    }
    const int32_t partLimit = static_cast<int32_t>(np);
    // The tests write their hit into the query, so each one starts from this untouched copy;
    // otherwise an earlier hit could pass for a later one.
    const RoundQuery start = q;
    checkRound(q, round_TraceObjects(dcb_Decorations, 1, &q, flags & 1), 1, partLimit);
    q = start;
    checkRound(q, round_PredictTraceObjects(dcb_Decorations, 1, &q), 1, partLimit);
    q = start;
    checkRound(q, round_PredictTraceObjectsTwoSided(dcb_Decorations, 1, &q), 1, partLimit);
    q = start;
    checkRound(q, round_TraceObjectsWide(dcb_Decorations, 1, &q), 1, partLimit);
    q = start;
    // Without bones the limit is 1, so a hit on the person can then only report part 0.
    checkRound(q, round_TracePeople(&q, gpm_ReadI32(w + 4 * 21) & 0xFFFFF), 1,
               nb > 0 ? static_cast<int32_t>(nb) : 1);

    SegmentQuery sight{};
    sight.start = start.start;
    sight.end = start.end;
    for (int a = 0; a < 3; ++a) {
        sight.boxMin[a] = start.box[a];
        sight.boxMax[a] = start.box[3 + a];
    }
    sight.dir[0] = start.direction.x;
    sight.dir[1] = start.direction.y;
    sight.dir[2] = start.direction.z;
    sight.length = start.length;
    if (flags & 2) sight.exclude[1] = person;
    const int32_t nearest = los_SegmentNearestObjectHit(dcb_Decorations, 1, &sight);
    // There is a single object, so a hit must name index 0; without a hit the function must answer
    // 0.
    fuzz_Check((nearest == 0 && sight.hitFlag == 0) || (sight.hitFlag == 1 && sight.hitIndex == 0));
    if (los_SegmentAnyObjectHit(dcb_Decorations, 1, &sight) == 0)
        fuzz_Check(sight.hitFlag == 1 && sight.hitPart >= 0 && sight.hitPart < partLimit);

    // These globals hold raw words, the water level being the same word as the box pad. They are
    // put back to 0 at the end.
    env_WaterLevel = gpm_ReadI32(w + 4 * 20);
    env_ViewDistance = gpm_ReadI32(w + 4 * 21);
    person->flags = flags & DCB_ON_FLOOR;
    const int32_t fire = los_CheckLineOfFireNoTerrain(person, &start.start, nullptr, &start.end);
    // Only the upper bound is checked: 2 is the highest answer without terrain and 3 with it.
    fuzz_Check(fire <= 2);
    const int32_t fire2 = los_CheckLineOfFire(person, &start.start, nullptr, &start.end);
    fuzz_Check(fire2 <= 3);

    *person = DCB{};
    *object = DCB{};
    // The records just cleared pointed at this call's local models. With the counts at 0 as well,
    // nothing is carried into the next input.
    dcb_PeopleCount = dcb_DecorationCount = 0;
    env_WaterLevel = 0;
    env_ViewDistance = 0;
    return 0;
}
