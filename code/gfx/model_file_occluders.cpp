// The occluder block of a .3DI file and the planes an occluder casts. The
// block: the records (60 bytes each), then record by record its points (12
// bytes), face planes (16) and faces (12: a point index, two carried bytes,
// a plane index, three u16 edges of first point in bits 0-7, second point
// in bits 8-14 and the edge's direction in bit 15). Every index is checked
// against its record's arrays.
#include <cmath>

#include "gfx/model_file.h"
#include "gfx/model_file_local.h"

namespace {

struct Vec {
    float x, y, z;
};
Vec sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec load(const uint8_t* p) { return {gpm_ReadFloat(p), gpm_ReadFloat(p + 4), gpm_ReadFloat(p + 8)}; }
// Row vector times a 4x4 matrix stored row by row, so the translation sits in m[12] to m[14].
Vec transformPoint(Vec p, const float* m) {
    return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
            p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
}
// Leaves out the translation, since a normal is a direction. The result is not brought back to
// length 1, so a scale in the matrix shows in it.
Vec transformNormal(Vec n, const float* m) {
    return {n.x * m[0] + n.y * m[4] + n.z * m[8], n.x * m[1] + n.y * m[5] + n.z * m[9],
            n.x * m[2] + n.y * m[6] + n.z * m[10]};
}
// Four floats with n·x + d = 0 on the plane. A normal of (0, 0, 1) through (0, 0, 5) gives d = -5.
void writePlane(float* out, Vec n, Vec p) {
    out[0] = n.x;
    out[1] = n.y;
    out[2] = n.z;
    out[3] = -dot(n, p);
}

// gpm_OccluderPlanes indexes points and planes without checks of its own and relies on this having
// passed. An occluder with faces but no planes fails here, as even plane index 0 is then out of
// range.
bool facesWithin(const ModelOccluder& o) {
    const auto point = [&o](uint32_t i) { return i < static_cast<uint32_t>(o.pointCount); };
    for (int32_t f = 0; f < o.faceCount; ++f) {
        const uint8_t* face = o.faces + int64_t{f} * 12;
        if (!point(face[0]) || face[3] >= o.planeCount) return false;
        for (int e = 0; e < 3; ++e) {
            const uint16_t edge = gpm_ReadU16(face + 4 + 2 * e);
            if (!point(edge & 0xFF) || !point((edge >> 8) & 0x7F)) return false;
        }
    }
    return true;
}

// Centre (mean of the points), radius, and the thinness: the smallest of
// the largest distances from the three axes through the centre, over the
// radius.
void measure(ModelOccluder& o) {
    Vec c{0, 0, 0};
    for (int32_t i = 0; i < o.pointCount; ++i) {
        const Vec p = load(o.points + int64_t{i} * 12);
        c = {c.x + p.x, c.y + p.y, c.z + p.z};
    }
    const float n = static_cast<float>(o.pointCount);
    // n is at least 1, because gpm_ReadOccluders turns away a record with fewer points.
    c = {c.x / n, c.y / n, c.z / n};
    float r = 0, ax = 0, ay = 0, az = 0;
    for (int32_t i = 0; i < o.pointCount; ++i) {
        const Vec d = sub(load(o.points + int64_t{i} * 12), c);
        const float dist = std::sqrt(dot(d, d));
        // The distance from an axis leaves out that axis's own coordinate. Points (-3, 0, 0) and
        // (3, 0, 0) give ax = 0, ay = az = 3 and a radius of 3, so the thinness is 0 / 3 = 0.
        const float dx = std::sqrt(d.y * d.y + d.z * d.z), dy = std::sqrt(d.x * d.x + d.z * d.z),
                    dz = std::sqrt(d.x * d.x + d.y * d.y);
        if (dist > r) r = dist;
        if (dx > ax) ax = dx;
        if (dy > ay) ay = dy;
        if (dz > az) az = dz;
    }
    float smallest = ax;
    if (ay < smallest) smallest = ay;
    if (az < smallest) smallest = az;
    gpm_WriteFloat(o.bytes + kOccCentre, c.x);
    gpm_WriteFloat(o.bytes + kOccCentre + 4, c.y);
    gpm_WriteFloat(o.bytes + kOccCentre + 8, c.z);
    gpm_WriteFloat(o.bytes + kOccRadius, r);
    // Points all in one place have no shape to be thin by.
    gpm_WriteFloat(o.bytes + kOccThinness, r > 0 ? smallest / r : 0.0f);
}

}  // namespace

int32_t gpm_ReadOccluders(ModelHeader* h, ModelIn* in) {
    const int32_t count = gpm_OccluderCount(h);
    const int64_t recordBytes = int64_t{count} * kModelOccluderSize;
    // Checked against the bytes left before allocating, so a damaged count cannot ask for a huge
    // block.
    if (count < 0 || !in->Fits(recordBytes)) return -1;
    if (count == 0) return 0;
    auto* records = static_cast<uint8_t*>(gpm_PlainBlock(recordBytes));
    if (records == nullptr || !in->Read(records, recordBytes)) {
        gpm_FreeBlock(records);
        return -1;
    }
    int64_t rest = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* r = records + int64_t{i} * kModelOccluderSize;
        const int32_t p = gpm_ReadI32(r + 20), q = gpm_ReadI32(r + 28), f = gpm_ReadI32(r + 36);
        // Demands at least one point, which measure divides by; planes and faces may be missing.
        if (p < 1 || q < 0 || f < 0) rest = -1;
        // 8 points, 6 planes and 12 faces add 96 + 96 + 144 = 336 bytes. Testing the sum after
        // each record keeps it no larger than the file, so it cannot overflow.
        if (rest >= 0) rest += int64_t{p} * 12 + int64_t{q} * 16 + int64_t{f} * 12;
        if (rest < 0 || !in->Fits(rest)) {
            gpm_FreeBlock(records);
            return -1;
        }
    }
    // The size of the rest is known only once the records are read, hence the temporary block.
    // Records and rest then share this one, and the views point into it.
    auto* data = static_cast<uint8_t*>(gpm_NamedBlock(recordBytes + rest, "GPM OccData"));
    auto* views = static_cast<ModelOccluder*>(gpm_PlainBlock(int64_t{count} * sizeof(ModelOccluder)));
    if (data == nullptr || views == nullptr) {
        gpm_FreeBlock(records);
        gpm_FreeBlock(data);
        gpm_FreeBlock(views);
        // Without room the model goes on without occluders, and the reader still stands at the
        // block's end for whatever follows.
        return in->Skip(rest) ? 0 : -1;
    }
    std::memcpy(data, records, static_cast<size_t>(recordBytes));
    gpm_FreeBlock(records);
    // Handed to the header before the remaining checks, so that a failure below leaves both blocks
    // for gpm_FreeModelData to release.
    h->blocks.occluderData = data;
    h->blocks.occluders = views;
    if (!in->Read(data + recordBytes, rest)) return -1;
    const uint8_t* at = data + recordBytes;
    for (int32_t i = 0; i < count; ++i) {
        ModelOccluder& o = views[i];
        o.bytes = data + int64_t{i} * kModelOccluderSize;
        o.pointCount = gpm_ReadI32(o.bytes + 20);
        o.planeCount = gpm_ReadI32(o.bytes + 28);
        o.faceCount = gpm_ReadI32(o.bytes + 36);
        o.points = at;
        at += int64_t{o.pointCount} * 12;
        o.planes = at;
        at += int64_t{o.planeCount} * 16;
        o.faces = at;
        at += int64_t{o.faceCount} * 12;
        // Must come after the view's pointers and counts are set. measure then writes its results
        // into the record's own bytes in data.
        if (!facesWithin(o)) return -1;
        measure(o);
    }
    return 0;
}

// Faces turned to the eye toggle their edges in a list, so an edge shared by two of them cancels
// and the outline remains. Faces turned away give the back planes. Both outputs take four floats
// per plane, and each needs room for kModelOccluderListMax planes.
void gpm_OccluderPlanes(const ModelOccluder* occ, const float* matrix, const float* eye, float* edgePlanes,
                        int32_t* edgePlaneCount, float* backPlanes, int32_t* backPlaneCount) {
    uint16_t silhouette[kModelOccluderListMax], back[kModelOccluderListMax];
    int32_t s = 0, b = 0;
    const Vec e{eye[0], eye[1], eye[2]};
    auto pointOf = [occ, matrix](uint32_t i) { return transformPoint(load(occ->points + int64_t{i} * 12), matrix); };
    auto normalOf = [occ, matrix](uint32_t i) { return transformNormal(load(occ->planes + int64_t{i} * 16), matrix); };
    for (int32_t f = 0; f < occ->faceCount; ++f) {
        const uint8_t* face = occ->faces + int64_t{f} * 12;
        const Vec p = pointOf(face[0]);
        const Vec n = normalOf(face[3]);
        // Eye (0, 0, 10), face point (0, 0, 1) and normal (0, 0, 1) give (0, 0, -9)·n = -9, a face
        // turned to the eye. An eye exactly in the plane counts as facing too.
        if (dot(sub(p, e), n) <= 0) {
            for (int k = 0; k < 3; ++k) {
                const uint16_t edge = gpm_ReadU16(face + 4 + 2 * k);
                int32_t found = -1;
                // The direction bit is left out of the comparison, so 0x8201 and 0x0201 are the
                // same edge from point 1 to point 2. The two points must be stored in the same
                // order to match.
                for (int32_t i = 0; i < s && found < 0; ++i)
                    if (((silhouette[i] ^ edge) & 0x7FFF) == 0) found = i;
                // The last entry fills the gap, as the list's order does not matter. When the list
                // is full, a new edge is dropped.
                if (found >= 0)
                    silhouette[found] = silhouette[--s];
                else if (s < kModelOccluderListMax)
                    silhouette[s++] = edge;
            }
        } else {
            // Point in the high byte, plane in the low: point 3 and plane 5 make 0x0305.
            const uint16_t key = static_cast<uint16_t>(face[0] << 8 | face[3]);
            bool seen = false;
            // Compares the plane alone, so two triangles on one plane record give a single back
            // plane.
            for (int32_t i = 0; i < b && !seen; ++i) seen = (back[i] & 0xFF) == face[3];
            if (!seen && b < kModelOccluderListMax) back[b++] = key;
        }
    }
    for (int32_t i = 0; i < s; ++i) {
        const Vec p0 = pointOf(silhouette[i] & 0xFF), p1 = pointOf((silhouette[i] >> 8) & 0x7F);
        const Vec a = sub(p1, p0), bv = sub(e, p0);
        // Perpendicular to the edge and to the line to the eye, so the plane holds the eye and
        // both points. Swapping the operands negates the normal; the direction bit of the facing
        // face that left the edge chooses the side.
        Vec n = (silhouette[i] & 0x8000) ? cross(a, bv) : cross(bv, a);
        const float length = std::sqrt(dot(n, n));
        // An eye in line with the edge, or an edge of no length, gives a zero normal instead of a
        // division by zero.
        n = length > 0 ? Vec{n.x / length, n.y / length, n.z / length} : Vec{0, 0, 0};
        writePlane(edgePlanes + 4 * i, n, p0);
    }
    // Unlike the edge normals, these keep whatever length the matrix gave them.
    for (int32_t i = 0; i < b; ++i) writePlane(backPlanes + 4 * i, normalOf(back[i] & 0xFF), pointOf(back[i] >> 8));
    *edgePlaneCount = s;
    *backPlaneCount = b;
}
