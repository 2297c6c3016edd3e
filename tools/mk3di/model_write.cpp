// The .3DI writer: statements collected into a model, then the blocks
// written in file order.
#include "mk3di/model_write.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace {

using Bytes = std::vector<uint8_t>;

// Writes n bytes at an offset, growing the buffer with zeros when it is too short. Passing
// b.size() as the offset therefore appends, which the code below uses throughout. A write beyond a
// fixed-size record would lengthen it silently and shift what follows in the file, so offsets from
// a description need a check first.
void put(Bytes& b, size_t at, const void* v, size_t n) {
    if (b.size() < at + n) b.resize(at + n);
    std::memcpy(b.data() + at, v, n);
}
// The integer writers take int64_t and keep the low bits, so -1 becomes FF here and FFFFFFFF in
// put32. Descriptions can thus store out-of-range values on purpose or by sign.
void put8(Bytes& b, size_t at, int64_t v) {
    const uint8_t x = static_cast<uint8_t>(v);
    put(b, at, &x, 1);
}
void put16(Bytes& b, size_t at, int64_t v) {
    const uint16_t x = static_cast<uint16_t>(v);
    put(b, at, &x, 2);
}
void put32(Bytes& b, size_t at, int64_t v) {
    const uint32_t x = static_cast<uint32_t>(v);
    put(b, at, &x, 4);
}
void putF(Bytes& b, size_t at, float v) { put(b, at, &v, 4); }
void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// One draw group: its header bytes, already complete, and the indices that follow it directly in
// the file.
struct Group {
    Bytes header;
    std::vector<uint16_t> indices;
};
// List 1 takes the groups marked translucent, list 0 the others. The item record stores just the
// two counts.
struct Item {
    std::vector<Group> lists[2];
};
// The 72 bytes are filled when the statement is read; the items gather groups from later lines.
struct Segment {
    Bytes bytes = Bytes(72);
    std::vector<Item> items;
};
// skinned decides where groups go and what is written: skinItems when set, otherwise the items
// inside the segments. blobSize changes the size stated in the header, not the bytes written.
struct RModel {
    bool skinned = false, nodes = false;
    int64_t blobSize = -1;  // -1: the real size
    std::vector<Segment> segments;
    std::vector<Item> skinItems;
    bool hasSkin = false;
    std::vector<Bytes> materials, nodeRecords, specials, projectors;
};
// A collision part's faces with their vertices and normals, as the hit
// tests read them (hull.h): vertices i16 in 1/256 units, normals i16 with
// 16384 = 1.0 and the projection code, faces of 44 bytes.
struct HullPart {
    std::vector<std::array<int16_t, 3>> vertices;
    std::vector<std::array<int16_t, 4>> normals;
    std::vector<Bytes> faces;
};
// What the statements have gathered so far. The defaults alone make a writable model: kind M with
// one collision part and one volume, and no vertices. Sizes of -1 mean that the writer works them
// out.
struct Model {
    char kind = 'M';
    int64_t version = 2, revision = 0x103;
    std::vector<Bytes> vertices, attaches, textures, ctrlRegs;
    int64_t parts = 1, volumes = 1, ladders = 0, floors = 0, planes = 0;
    // The ordered map matters: the writer walks it three times and needs the parts in the same
    // rising order each time. A part without hull statements has no entry.
    std::map<int64_t, HullPart> hulls;  // by collision part
    std::vector<RModel> rmodels;
    int64_t matrices = 0;
    bool light = false, stream = false;
    int64_t lightVersion = 256, lightEntries = 0, lightSize = -1, lightKind = 0, lightParam = 0;
    int64_t streamSize = -1;
    std::vector<Bytes> occluders;
};

// M holds 44 bytes, S adds one float weight for 48, and P adds three weights and four bone bytes
// for 60.
uint32_t vertexSize(char kind) { return kind == 'M' ? 44 : kind == 'S' ? 48 : 60; }

// One line split into its verb, its plain words and its key=value options. Options are a multimap
// because a line may carry several channel options.
struct Line {
    std::string verb;
    std::vector<std::string> words;
    std::multimap<std::string, std::string> options;
    bool Has(const std::string& flag) const {
        for (const std::string& w : words)
            if (w == flag) return true;
        return false;
    }
};

// Base 0, so 0x20 and 32 are the same and a leading zero means octal. On failure out is not
// written, which lets callers keep a default there.
bool number(const std::string& text, int64_t* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 0);
    if (*end != '\0') {
        const unsigned long long u = std::strtoull(text.c_str(), &end, 0);
        if (*end != '\0') return false;
        *out = static_cast<int64_t>(u);
        return true;
    }
    *out = v;
    return true;
}

// An empty field between separators fails, as in "1,,2", and so does empty text. After a failure
// out may hold the fields read before the bad one.
bool numbers(const std::string& text, char sep, std::vector<int64_t>* out) {
    out->clear();
    std::stringstream s(text);
    std::string part;
    while (std::getline(s, part, sep)) {
        int64_t v;
        if (!number(part, &v)) return false;
        out->push_back(v);
    }
    return !out->empty();
}

// Decimal fractions like 0.25, sep-separated.
bool fractions(const std::string& text, char sep, std::vector<float>* out) {
    out->clear();
    std::stringstream s(text);
    std::string part;
    while (std::getline(s, part, sep)) {
        if (part.empty()) return false;
        char* end = nullptr;
        const float v = std::strtof(part.c_str(), &end);
        if (*end != '\0') return false;
        out->push_back(v);
    }
    return !out->empty();
}

// Applies statements one at a time to the model m. Methods report trouble by setting error, which
// nothing here clears, and may leave a half-made record behind; modelwrite_Build stops at the
// first line that sets it and discards the model. Order in the description matters, since records
// are made as their lines are read, from what came before.
class Builder {
public:
    std::string error;
    Model m;

    // True only when the key is present and its number is good. An absent key leaves v alone, so
    // callers put the default there first; a bad number sets error and also returns false.
    bool Option(const Line& l, const char* key, int64_t* v) {
        auto it = l.options.find(key);
        if (it == l.options.end()) return false;
        if (!number(it->second, v)) error = std::string("a number for ") + key;
        return error.empty();
    }
    // Like Option, an absent key leaves v as it was. The number of values is the caller's to
    // check, and several callers ignore a list of the wrong length.
    bool List(const Line& l, const char* key, char sep, std::vector<int64_t>* v) {
        auto it = l.options.find(key);
        if (it == l.options.end()) return false;
        if (!numbers(it->second, sep, v)) error = std::string("numbers for ") + key;
        return error.empty();
    }
    // A skinned vertex's stored weights: one (S) or three (P), the first 1
    // by default; the rest of the vertex's weight is implied.
    bool Weights(const Line& l, std::vector<float>* w) {
        *w = {1.0f, 0.0f, 0.0f};
        auto it = l.options.find("weights");
        if (it == l.options.end()) return true;
        // Uses the kind in force at this line, so the kind statement has to come before the
        // vertices. Kind M refuses any weights in the test below, whatever their number.
        const size_t want = m.kind == 'S' ? 1 : 3;
        std::vector<float> given;
        if (!fractions(it->second, ',', &given) || given.size() != want || m.kind == 'M') {
            error = m.kind == 'S' ? "one weight" : m.kind == 'P' ? "three weights" : "weights of a skinned kind";
            return false;
        }
        for (size_t k = 0; k < want; ++k) (*w)[k] = given[k];
        return true;
    }
    // A vertex statement's colour, bones and weights, their defaults where
    // not given.
    struct Looks {
        int64_t colour = 0xFFFFFFFF;
        std::vector<int64_t> bones = {0, 0, 0, 0};
        std::vector<float> weights;
    };
    // Errors are left in error and the looks are returned regardless, so a caller must look at
    // error before it adds a vertex. PlacedVertex reads four bones for kind P, hence the length
    // check.
    Looks VertexLooks(const Line& l) {
        Looks k;
        Option(l, "colour", &k.colour);
        if (List(l, "bones", ',', &k.bones) && k.bones.size() != 4) error = "four bones";
        Weights(l, &k.weights);
        return k;
    }
    // OFFSET:KIND:PARAM channels poked into a record.
    void Channels(const Line& l, Bytes& record) {
        auto [a, b] = l.options.equal_range("channel");
        for (auto it = a; it != b; ++it) {
            std::vector<int64_t> c;
            // A channel writes two bytes, so its last valid offset is the record size less 2: 90
            // in a 92-byte node. Without the check put8 would lengthen the record.
            if (!numbers(it->second, ':', &c) || c.size() != 3 || c[0] < 0 || c[0] + 2 > int64_t(record.size())) {
                error = "a channel OFFSET:KIND:PARAM inside its record";
                return;
            }
            put8(record, size_t(c[0]), c[1]);
            put8(record, size_t(c[0] + 1), c[2]);
        }
    }
    // The rmodel that the statement belongs to is the latest one. The pointer is good until
    // another rmodel is pushed, so it is not kept between statements.
    RModel* Current() {
        if (m.rmodels.empty()) error = "no rmodel before this";
        return m.rmodels.empty() ? nullptr : &m.rmodels.back();
    }

    // Handles one statement by its verb. A kind comes before the vertices and groups that depend
    // on it, an rmodel before its materials, segments, nodes and groups, and the vertices before a
    // group that spans them.
    void Statement(const Line& l) {
        const std::string& v = l.verb;
        int64_t n = 0;
        std::vector<int64_t> list;
        if (v == "kind") {
            if (l.words.size() != 1 || l.words[0].size() != 1 || !std::strchr("MSP", l.words[0][0]))
                error = "kind M, S or P";
            else
                m.kind = l.words[0][0];
        } else if (v == "version" || v == "revision") {
            if (l.words.size() != 1 || !number(l.words[0], &n)) error = "a number";
            (v == "version" ? m.version : m.revision) = n;
        } else if (v == "vertices") {
            if (l.words.size() != 1 || !number(l.words[0], &n) || n < 0 || n > 1000000) {
                error = "a vertex count";
                return;
            }
            const Looks k = VertexLooks(l);
            for (int64_t i = 0; i < n && error.empty(); ++i) Vertex(k.colour, k.bones, k.weights);
        } else if (v == "vertex") {
            Placed(l);
        } else if (v == "box") {
            Box(l);
        } else if (v == "attach") {
            if (l.words.size() != 1 || l.words[0].size() > 15) {
                error = "a name of at most 15 characters";
                return;
            }
            // The name starts at 32 in a 48-byte record, so the limit of 15 characters leaves at
            // least one zero byte after it. Without a node the field holds -1.
            Bytes a(48);
            int64_t node = -1;
            Option(l, "node", &node);
            put32(a, 24, node);
            put(a, 32, l.words[0].data(), l.words[0].size());
            m.attaches.push_back(a);
        } else if (v == "texture") {
            if (l.words.size() != 2 || !number(l.words[0], &n) || l.words[1].size() > 16) {
                error = "an id and a name of at most 16 characters";
                return;
            }
            // A 16-character name fills its field with no zero after it. The name "-" leaves the
            // first field zero, and a second name longer than 16 is cut rather than refused.
            Bytes t(60);
            if (l.words[1] != "-") put(t, 0, l.words[1].data(), l.words[1].size());
            auto second = l.options.find("second");
            if (second != l.options.end()) put(t, 16, second->second.data(), std::min<size_t>(16, second->second.size()));
            put16(t, 36, n);
            int64_t flags = 0;
            Option(l, "flags", &flags);
            put16(t, 38, flags);
            if (List(l, "fallback", ',', &list) && list.size() == 2) {
                put16(t, 40, list[0]);
                put16(t, 42, list[1]);
            }
            m.textures.push_back(t);
        } else if (v == "collision") {
            // The options write straight into the model, so a repeated collision statement changes
            // just the values that it names.
            Option(l, "parts", &m.parts);
            Option(l, "volumes", &m.volumes);
            Option(l, "ladders", &m.ladders);
            Option(l, "floors", &m.floors);
            Option(l, "planes", &m.planes);
        } else if (v == "hullvertex" || v == "hullnormal" || v == "hullface" || v == "hullbox") {
            HullStatement(l);
        } else if (v == "rmodel") {
            // Becomes the current rmodel for the lines that follow, until the next rmodel
            // statement.
            RModel r;
            r.skinned = l.Has("skinned");
            r.nodes = l.Has("nodes");
            Option(l, "blob", &r.blobSize);
            m.rmodels.push_back(r);
        } else if (v == "material") {
            Material(l);
        } else if (v == "segment") {
            RModel* r = Current();
            if (!r) return;
            Segment s;
            int64_t items = 1;
            Option(l, "items", &items);
            // A negative count makes no items, yet the record below stores the number as given.
            s.items.resize(size_t(items < 0 ? 0 : items));
            put32(s.bytes, 4, items);
            if (List(l, "pivot", ',', &list) && list.size() == 3)
                for (int k = 0; k < 3; ++k) putF(s.bytes, 28 + 4 * k, float(list[k]));
            int64_t repeat = 1;
            Option(l, "repeat", &repeat);
            // Pushes equal copies, at most 1000, and none for a repeat of 0 or less. A group
            // statement afterwards reaches the last copy alone.
            for (int64_t i = 0; i < repeat && i < 1000; ++i) r->segments.push_back(s);
        } else if (v == "skin") {
            RModel* r = Current();
            if (!r) return;
            int64_t items = 1;
            Option(l, "items", &items);
            r->hasSkin = true;
            // Groups need these items to exist, so skin comes before the groups of a skinned
            // rmodel. A second skin statement resizes the same list and keeps the groups of the
            // items that remain.
            r->skinItems.resize(size_t(items < 0 ? 0 : items));
        } else if (v == "group") {
            GroupStatement(l);
        } else if (v == "node") {
            RModel* r = Current();
            if (!r) return;
            Bytes b(92);
            int64_t x = 0;
            if (Option(l, "flags", &x)) put32(b, 0, x);
            x = 0;
            Option(l, "parent", &x);
            put8(b, 4, x);
            // By default a node names the segment at its own position: the third node gets 2.
            x = int64_t(r->nodeRecords.size());
            Option(l, "segment", &x);
            put8(b, 5, x);
            x = 0;
            Option(l, "frame", &x);
            put32(b, 8, x);
            // Runs after the named options, so a channel that covers one of their bytes overrides
            // it.
            Channels(l, b);
            r->nodeRecords.push_back(b);
        } else if (v == "special") {
            RModel* r = Current();
            if (!r) return;
            int64_t material = 0, count = 0, index = -1;
            Option(l, "material", &material);
            Option(l, "count", &count);
            Option(l, "index", &index);
            Bytes b(88);
            put32(b, 48, material);
            put16(b, 56, count);
            // The indices follow the 88-byte record directly, two bytes each. Without index= they
            // cycle through 0 1 2, so a count of 5 gives 0 1 2 0 1; a given index is repeated
            // count times.
            for (int64_t i = 0; i < count; ++i) put16(b, b.size(), index >= 0 ? index : i % 3);
            r->specials.push_back(b);
        } else if (v == "projector") {
            RModel* r = Current();
            if (!r) return;
            int64_t material = 0;
            Option(l, "material", &material);
            Bytes b(232);
            put32(b, 128, material);
            r->projectors.push_back(b);
        } else if (v == "ctrlreg") {
            if (l.words.size() != 1 || l.words[0].size() > 16) {
                error = "a register name of at most 16 characters";
                return;
            }
            Bytes b(44);
            // The register name may fill its 16 bytes, which leaves no zero before the next field.
            put(b, 0, l.words[0].data(), l.words[0].size());
            m.ctrlRegs.push_back(b);
        } else if (v == "matrices") {
            if (l.words.size() != 1 || !number(l.words[0], &m.matrices) || m.matrices < 0) error = "a count";
        } else if (v == "light") {
            m.light = true;
            Option(l, "version", &m.lightVersion);
            Option(l, "entries", &m.lightEntries);
            Option(l, "size", &m.lightSize);
            // Here a channel is KIND:PARAM with no offset, because the writer puts the pair at the
            // start of each light entry that fits in the data.
            if (List(l, "channel", ':', &list) && list.size() == 2) {
                m.lightKind = list[0];
                m.lightParam = list[1];
            }
        } else if (v == "stream") {
            m.stream = true;
            Option(l, "size", &m.streamSize);
        } else if (v == "occluder") {
            Occluder(l);
        } else {
            error = "unknown statement '" + v + "'";
        }
    }

    // A vertex on the grid: vertex i at (i % 64, i / 64, 0), normal +z.
    void Vertex(int64_t colour, const std::vector<int64_t>& bones, const std::vector<float>& weights) {
        // Counts the vertices from earlier statements too, so a second batch continues the grid.
        // Vertex 70 lies at (6, 1) with uv (6/64, 1/64).
        const size_t i = m.vertices.size();
        const float x = float(i % 64), y = float(i / 64);
        const float at[3] = {x, y, 0}, normal[3] = {0, 0, 1}, uv[2] = {x / 64, y / 64};
        PlacedVertex(at, normal, uv, colour, bones, weights);
    }

    // Appends one vertex in the layout of the current kind. After the position at 0, kind M has
    // its normal at 12, colour at 24 and uv at 28. S puts one weight at 12 and shifts the rest by
    // 4; P puts three weights and four bone bytes there and shifts the rest by 16. The last 8
    // bytes stay zero in each kind, and bones are stored for P alone.
    void PlacedVertex(const float at[3], const float normal[3], const float uvAt[2], int64_t colour,
                      const std::vector<int64_t>& bones, const std::vector<float>& weights) {
        Bytes b(vertexSize(m.kind));
        for (int k = 0; k < 3; ++k) putF(b, size_t(4 * k), at[k]);
        size_t normalAt = 12, colourAt = 24, uv = 28;
        if (m.kind == 'S') {
            putF(b, 12, weights[0]);
            normalAt = 16, colourAt = 28, uv = 32;
        } else if (m.kind == 'P') {
            for (int k = 0; k < 3; ++k) putF(b, size_t(12 + 4 * k), weights[size_t(k)]);
            for (int k = 0; k < 4; ++k) put8(b, 24 + k, bones[size_t(k)]);
            normalAt = 28, colourAt = 40, uv = 44;
        }
        for (int k = 0; k < 3; ++k) putF(b, normalAt + size_t(4 * k), normal[k]);
        put32(b, colourAt, colour);
        putF(b, uv, uvAt[0]);
        putF(b, uv + 4, uvAt[1]);
        m.vertices.push_back(b);
    }

    // One vertex where the line puts it: position, normal and uv.
    void Placed(const Line& l) {
        float f[8];
        for (size_t k = 0; k < 8; ++k) {
            char* end = nullptr;
            // With a word count other than 8 end stays null, so the first turn reports the error.
            // A word must be a number to its last character.
            f[k] = l.words.size() == 8 ? std::strtof(l.words[k].c_str(), &end) : 0.0f;
            if (end == nullptr || end == l.words[k].c_str() || *end != '\0') {
                error = "a vertex needs X Y Z NX NY NZ U V";
                return;
            }
        }
        const Looks k = VertexLooks(l);
        if (error.empty()) PlacedVertex(f, f + 3, f + 6, k.colour, k.bones, k.weights);
    }

    // An axis-aligned box of 24 vertices, four a face in the order -x, +x,
    // -y, -z, +z, +y (the top last, so a lid is one span), each face wound
    // clockwise seen from outside with uv 0..1 across it.
    void Box(const Line& l) {
        std::vector<int64_t> lo, hi;
        if (!List(l, "min", ',', &lo) || lo.size() != 3 || !List(l, "max", ',', &hi) || hi.size() != 3) {
            // A bad number has already set a message that names the option, which this general one
            // must not replace.
            if (error.empty()) error = "a box needs min=X,Y,Z and max=X,Y,Z";
            return;
        }
        const Looks k = VertexLooks(l);
        if (!error.empty()) return;
        // Each face: its axis, its side, and the two axes its u and v run along.
        static const int kFaces[6][4] = {{0, 0, 2, 1}, {0, 1, 2, 1}, {1, 0, 0, 2},
                                         {2, 0, 0, 1}, {2, 1, 0, 1}, {1, 1, 0, 2}};
        static const float kCorners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        // Corners are not shared between faces, since each face needs its own normal and uv. The
        // order of four vertices a face is what the quads flag of a group relies on.
        for (const auto& f : kFaces) {
            const int axis = f[0], side = f[1], ua = f[2], va = f[3];
            // The corners run clockwise seen from outside in a left-handed
            // frame: reversed where u, v and the outward normal make a
            // right-handed triple.
            const bool flip = ((ua + 1) % 3 == va) == (side == 1);
            for (int c = 0; c < 4; ++c) {
                // On the +z face u is x and v is y, which with +z is a right-handed triple, so its
                // corners go in the order 3 2 1 0. The +x face has u along z and v along y and
                // keeps 0 1 2 3.
                const float* corner = kCorners[flip ? 3 - c : c];
                float at[3], normal[3] = {0, 0, 0};
                at[axis] = float(side ? hi[size_t(axis)] : lo[size_t(axis)]);
                at[ua] = float(corner[0] > 0 ? hi[size_t(ua)] : lo[size_t(ua)]);
                at[va] = float(corner[1] > 0 ? hi[size_t(va)] : lo[size_t(va)]);
                normal[axis] = side ? 1.0f : -1.0f;
                // The texture's v runs against the axis: the corner at the high end of va gets 0
                // and the one at the low end gets 1.
                const float uv[2] = {corner[0], 1.0f - corner[1]};
                PlacedVertex(at, normal, uv, k.colour, k.bones, k.weights);
            }
        }
    }

    // Fills a 152-byte record for the current rmodel; options that are not given leave zeros.
    void Material(const Line& l) {
        RModel* r = Current();
        if (!r) return;
        Bytes b(152);
        std::vector<int64_t> list;
        int64_t x = 0;
        if (Option(l, "flags", &x)) put32(b, 16, x);
        if (Option(l, "frame", &x)) put16(b, 20, x);
        // Nine colour bytes fill 31 to 39 and three texture bytes fill 40 to 42, right up to the
        // alphatex byte at 43. The limits keep a longer list from running into the next field, and
        // extra values are dropped.
        if (List(l, "colours", ',', &list))
            for (size_t k = 0; k < list.size() && k < 9; ++k) put8(b, 31 + k, list[k]);
        if (List(l, "textures", ',', &list))
            for (size_t k = 0; k < list.size() && k < 3; ++k) put8(b, 40 + k, list[k]);
        if (Option(l, "alphatex", &x)) put8(b, 43, x);
        if (Option(l, "shader", &x)) put8(b, 50, x);
        if (List(l, "source", ',', &list) && list.size() == 2) {
            put8(b, 56, list[0]);
            put8(b, 57, list[1]);
        }
        if (Option(l, "blend", &x)) put8(b, 60, x);
        if (Option(l, "second", &x)) put8(b, 61, x);
        Channels(l, b);
        r->materials.push_back(b);
    }

    void GroupStatement(const Line& l) {
        RModel* r = Current();
        if (!r) return;
        // A skinned rmodel collects groups in its skin items. Otherwise they go to the latest
        // segment, and with no segment yet there is no place for them, which the check below
        // reports.
        std::vector<Item>* items = r->skinned            ? &r->skinItems
                                   : r->segments.empty() ? nullptr
                                                         : &r->segments.back().items;
        int64_t item = 0;
        Option(l, "item", &item);
        if (items == nullptr || item < 0 || item >= int64_t(items->size())) {
            error = "a group needs an item of a segment or skin";
            return;
        }
        const bool skinnedKind = m.kind != 'M';
        Group g;
        // The header size follows the model's kind, not the rmodel's skinned flag, so kind S and P
        // groups take 48 bytes in a plain segment too.
        g.header.resize(skinnedKind ? 48 : 40);
        int64_t material = 0, count = 3, first = 0, index = -1;
        Option(l, "material", &material);
        Option(l, "count", &count);
        Option(l, "first", &first);
        Option(l, "index", &index);
        const int64_t vertices = int64_t(m.vertices.size());
        // Every kind stores the span as its highest vertex index (S as the
        // count less one, which comes to the same).
        int64_t natural = vertices - first;
        // With 100 vertices so far and first=20, natural is 80 and the span is 79. Vertices added
        // by later lines are not counted, so the vertex statements come before the group.
        int64_t span = natural - 1;
        Option(l, "span", &span);
        put32(g.header, 0, material);
        put16(g.header, 8, count);
        put32(g.header, 12, l.Has("strip") ? 1 : 0);
        put32(g.header, 16, first);
        put32(g.header, 20, span);
        std::vector<int64_t> bones = {0};
        if (m.kind == 'S') bones = {0, 0};
        List(l, "bones", ',', &bones);
        if (m.kind == 'S') {
            put32(g.header, 24, bones.size() > 0 ? bones[0] : 0);
            put32(g.header, 28, bones.size() > 1 ? bones[1] : 0);
        } else if (m.kind == 'P') {
            // Bone bytes can fill 24 to 46 at most, because byte 47 holds the number of bones.
            for (size_t k = 0; k < bones.size() && k < 23; ++k) put8(g.header, 24 + k, bones[k]);
            put8(g.header, 47, int64_t(bones.size()));
        }
        // Keeps the modulo below from dividing by zero when no vertex lies at or after first.
        const int64_t modulo = natural > 0 ? natural : 1;
        // quads: two triangles (0 1 2, 0 2 3) over each four vertices, as a box's faces lie.
        static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
        const bool quads = l.Has("quads");
        for (int64_t i = 0; i < count; ++i) {
            // Indices count from first, not from the start of the vertices. With quads, i = 7
            // gives 4 * 1 + 1 = 5, so a count of 12 runs 0 1 2 0 2 3 4 5 6 4 6 7. Without it they
            // run 0 1 2 and on, wrapping at natural.
            const int64_t at = quads ? 4 * (i / 6) + kQuad[i % 6] : i;
            g.indices.push_back(uint16_t(index >= 0 ? index : at % modulo));
        }
        (*items)[size_t(item)].lists[l.Has("translucent") ? 1 : 0].push_back(g);
    }

    // The collision part a hull statement adds to: part=P, below the
    // collision statement's part count.
    HullPart* HullOf(const Line& l) {
        int64_t part = 0;
        Option(l, "part", &part);
        if (!error.empty()) return nullptr;
        // The part count starts at 1, so a hull for part 1 or above needs a collision statement
        // with enough parts before it.
        if (part < 0 || part >= m.parts) {
            error = "a hull part below the collision's part count";
            return nullptr;
        }
        // Makes the part on first use. Map entries do not move, so the pointer stays good while
        // other parts are added.
        return &m.hulls[part];
    }
    // Three numbers (floats), each times scale and rounded, within i16.
    static bool Scaled(const std::vector<float>& v, double scale, int16_t out[3]) {
        if (v.size() != 3) return false;
        for (size_t k = 0; k < 3; ++k) {
            const double r = std::round(double(v[k]) * scale);
            // Written as a negated range so that a NaN, which strtof accepts, fails as well. With
            // scale 256, 1.5 becomes 384, and 128 becomes 32768 and is refused.
            if (!(r >= -32768 && r <= 32767)) return false;
            out[k] = int16_t(r);
        }
        return true;
    }
    // Puts the words back into one comma-separated text, so that fractions can check and read
    // them.
    static std::string Joined(const std::vector<std::string>& words) {
        std::string s;
        for (const std::string& w : words) s += (s.empty() ? "" : ",") + w;
        return s;
    }
    // The code names the axis on which the normal is largest: 4 for x, 2 for y, 1 for z. A tie
    // goes to x before y and y before z, so (11585, 11585, 0) gives 4. Working in int keeps the
    // absolute value of -32768 in range.
    static int16_t ProjectionOf(const int16_t n[3]) {
        const int ax = std::abs(n[0]), ay = std::abs(n[1]), az = std::abs(n[2]);
        if (ax >= ay && ax >= az) return 4;
        return ay >= az ? 2 : 1;
    }
    // A face of the part's vertices a, b, c and normal: its plane through
    // the first vertex and the box of the three, as far as the indices
    // reach (an index outside the part leaves them 0).
    static Bytes Face(const HullPart& h, const int64_t v[3], int64_t normal, int64_t flags, int64_t surface) {
        Bytes f(44);
        // The indices are stored as given, even outside the part, so a description can make a face
        // that points nowhere.
        for (int k = 0; k < 3; ++k) put16(f, size_t(2 * k), v[k]);
        put16(f, 6, normal);
        const auto inPart = [&](int64_t i) { return i >= 0 && i < int64_t(h.vertices.size()); };
        if (normal >= 0 && normal < int64_t(h.normals.size()) && inPart(v[0])) {
            const auto& n = h.normals[size_t(normal)];
            const auto& p = h.vertices[size_t(v[0])];
            // Times 256 turns 1/256 units into 16.16, and the shift by 14 takes out the normal's
            // scale. A vertex at x = 2 units (512) with normal 16384 gives 2^31, which needs 64
            // bits, and after the shift 131072, so d is -2.0 in 16.16.
            const int64_t dot = (int64_t{n[0]} * p[0] + int64_t{n[1]} * p[1] + int64_t{n[2]} * p[2]) * 256;
            put32(f, 8, -(dot >> 14));
        }
        for (int a = 0; a < 3; ++a) {
            int64_t lo = INT64_MAX, hi = INT64_MIN;
            for (int k = 0; k < 3; ++k) {
                if (!inPart(v[k])) continue;
                const int64_t c = int64_t{h.vertices[size_t(v[k])][size_t(a)]} * 256;
                lo = c < lo ? c : lo;
                hi = c > hi ? c : hi;
            }
            // The range is still inverted when none of the three indices lies in the part; zeros
            // are stored then.
            if (lo > hi) lo = hi = 0;
            // Low and high alternate by axis: x at 12 and 16, y at 20 and 24, z at 28 and 32.
            put32(f, size_t(12 + 8 * a), lo);
            put32(f, size_t(16 + 8 * a), hi);
        }
        put32(f, 36, flags);
        put8(f, 40, surface);
        return f;
    }

    void HullStatement(const Line& l) {
        const std::string& v = l.verb;
        HullPart* h = HullOf(l);
        if (h == nullptr) return;
        int64_t flags = 0, surface = 0;
        Option(l, "flags", &flags);
        Option(l, "surface", &surface);
        // Stops before anything is added if flags or surface was not a number.
        if (!error.empty()) return;
        std::vector<float> f;
        int16_t x[3];
        if (v == "hullvertex") {
            if (l.words.size() != 3 || !fractions(Joined(l.words), ',', &f) || !Scaled(f, 256.0, x)) {
                error = "a hull vertex needs X Y Z within 128 units";
                return;
            }
            h->vertices.push_back({x[0], x[1], x[2]});
        } else if (v == "hullnormal") {
            if (l.words.size() != 3 || !fractions(Joined(l.words), ',', &f) || !Scaled(f, 16384.0, x)) {
                error = "a hull normal needs NX NY NZ below 2";
                return;
            }
            // The code follows from the normal unless the line gives its own, which can then
            // disagree with the normal.
            int64_t code = ProjectionOf(x);
            Option(l, "code", &code);
            h->normals.push_back({x[0], x[1], x[2], int16_t(code)});
        } else if (v == "hullface") {
            std::vector<int64_t> idx;
            int64_t normal = -1;
            for (const std::string& w : l.words) {
                int64_t i;
                // Stopping at a bad word leaves fewer than three indices, so the count check below
                // reports it.
                if (!number(w, &i)) break;
                idx.push_back(i);
            }
            if (idx.size() != 3 || l.words.size() != 3 || !Option(l, "normal", &normal)) {
                if (error.empty()) error = "a hull face needs A B C normal=N";
                return;
            }
            // The plane and box are worked out now from the vertices and normals read so far. A
            // vertex or normal added later does not update them, so faces come last in a part.
            h->faces.push_back(Face(*h, idx.data(), normal, flags, surface));
        } else {
            HullBox(l, h, flags, surface);
        }
    }

    // A closed box: corner i at (i & 1 ? max : min) in x, (i & 2) in y,
    // (i & 4) in z; per side an outward normal and two faces.
    void HullBox(const Line& l, HullPart* h, int64_t flags, int64_t surface) {
        std::vector<float> lo, hi;
        auto a = l.options.find("min"), b = l.options.find("max");
        if (a == l.options.end() || b == l.options.end() || !fractions(a->second, ',', &lo) || lo.size() != 3 ||
            !fractions(b->second, ',', &hi) || hi.size() != 3) {
            error = "a hull box needs min=X,Y,Z and max=X,Y,Z";
            return;
        }
        int16_t p0[3], p1[3];
        if (!Scaled(lo, 256.0, p0) || !Scaled(hi, 256.0, p1)) {
            error = "a hull box within 128 units";
            return;
        }
        // The counts before this box are its base, so several boxes and loose vertices can share
        // one part.
        const int64_t v0 = int64_t(h->vertices.size()), n0 = int64_t(h->normals.size());
        // All eight corners must be in place before the sides, because Face reads them. Corner 6
        // has bits 2 and 4 set and so lies at min x, max y, max z.
        for (int i = 0; i < 8; ++i)
            h->vertices.push_back({i & 1 ? p1[0] : p0[0], i & 2 ? p1[1] : p0[1], i & 4 ? p1[2] : p0[2]});
        static const struct {
            int axis, sign;
            int corners[4];
        } kSides[6] = {{0, -1, {0, 2, 6, 4}}, {0, 1, {1, 3, 7, 5}}, {1, -1, {0, 1, 5, 4}},
                       {1, 1, {2, 3, 7, 6}},  {2, -1, {0, 1, 3, 2}}, {2, 1, {4, 5, 7, 6}}};
        // The same codes by axis as ProjectionOf gives for a normal along that axis.
        static const int16_t kProjection[3] = {4, 2, 1};
        for (int s = 0; s < 6; ++s) {
            std::array<int16_t, 4> n{0, 0, 0, kProjection[kSides[s].axis]};
            n[size_t(kSides[s].axis)] = int16_t(16384 * kSides[s].sign);
            h->normals.push_back(n);
            const int* c = kSides[s].corners;
            // Splits the side's four corners along the diagonal from the first to the third. The
            // +x side of a first box, 1 3 7 5, gives the faces 1 3 7 and 1 7 5, both with that
            // side's normal.
            const int64_t first[3] = {v0 + c[0], v0 + c[1], v0 + c[2]}, second[3] = {v0 + c[0], v0 + c[2], v0 + c[3]};
            h->faces.push_back(Face(*h, first, n0 + s, flags, surface));
            h->faces.push_back(Face(*h, second, n0 + s, flags, surface));
        }
    }

    void Occluder(const Line& l) {
        // The defaults give a complete unit cube. The facepoint, faceplane and edge values replace
        // one field each in the first face, and -1 leaves the cube's own value.
        int64_t points = 8, facePoint = -1, facePlane = -1, edge = -1;
        Option(l, "points", &points);
        Option(l, "facepoint", &facePoint);
        Option(l, "faceplane", &facePlane);
        Option(l, "edge", &edge);
        if (points < 0 || points > 8) {
            error = "at most 8 points";
            return;
        }
        // The unit cube: point i at (i & 1, i >> 1 & 1, i >> 2 & 1); faces
        // -x, +x, -y, +y, -z, +z.
        static const int kFacePoints[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                              {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
        static const float kNormals[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
        Bytes rec(60);
        put32(rec, 20, points);
        put32(rec, 28, 6);
        put32(rec, 36, 6);
        Bytes data;
        // Fewer points shorten this list and the stored count alone; the faces still name the
        // corners of the full cube.
        for (int64_t i = 0; i < points; ++i) {
            putF(data, data.size(), float(i & 1));
            putF(data, data.size(), float(i >> 1 & 1));
            putF(data, data.size(), float(i >> 2 & 1));
        }
        for (int f = 0; f < 6; ++f) {
            for (int k = 0; k < 3; ++k) putF(data, data.size(), kNormals[f][k]);
            // A face on the far side lies at 1 along its normal, so d is -1; a face on the near
            // side passes through the origin, so d is 0.
            const float d = kNormals[f][0] + kNormals[f][1] + kNormals[f][2] > 0 ? -1.0f : 0.0f;
            putF(data, data.size(), d);
        }
        for (int f = 0; f < 6; ++f) {
            Bytes face(12);
            put8(face, 0, f == 0 && facePoint >= 0 ? facePoint : kFacePoints[f][0]);
            put8(face, 3, f == 0 && facePlane >= 0 ? facePlane : f);
            // Edges as a face winds them; a shared edge's direction bit
            // differs between its two faces.
            for (int e = 0; e < 3; ++e) {
                // Covers the first three edges of the four-point face; the one back to the first
                // point is not stored. The lower point goes in the low byte and the higher above
                // it, with bit 15 set when the face runs from high to low: 2 to 6 gives 0x0602,
                // and 3 to 2 gives 0x8302.
                int a = kFacePoints[f][e], b = kFacePoints[f][e + 1];
                int64_t key = a < b ? (a | b << 8) : (b | a << 8 | 0x8000);
                if (f == 0 && e == 0 && edge >= 0) key = edge;
                put16(face, 4 + 2 * e, key);
            }
            append(data, face);
        }
        // Record and data travel as one buffer, and write splits it again after byte 60.
        append(rec, data);
        m.occluders.push_back(rec);
    }
};

// Builds the collision block: a 136-byte header, then the hull vertices, normals and faces, the
// part records, the planes and the volumes. The blob is made first because the header states its
// size. Negative counts are taken as 0.
Bytes writeCollision(const Model& m) {
    Bytes blob;
    const int64_t parts = m.parts < 0 ? 0 : m.parts, volumes = m.volumes < 0 ? 0 : m.volumes;
    const int64_t planes = m.planes < 0 ? 0 : m.planes;
    // The hull arrays A (vertices), B (normals), C (faces), each part's run
    // after the one before, as the reader hands them out.
    int64_t counts[3] = {0, 0, 0};
    // One array is finished for all parts before the next begins, hence three walks over the map.
    // A vertex is padded with a zero to 8 bytes, the same size as a normal with its code.
    for (const auto& [p, h] : m.hulls) {
        (void)p;
        for (const auto& v : h.vertices) {
            for (int k = 0; k < 3; ++k) put16(blob, blob.size(), v[size_t(k)]);
            put16(blob, blob.size(), 0);
        }
        counts[0] += int64_t(h.vertices.size());
    }
    for (const auto& [p, h] : m.hulls) {
        (void)p;
        for (const auto& n : h.normals)
            for (int k = 0; k < 4; ++k) put16(blob, blob.size(), n[size_t(k)]);
        counts[1] += int64_t(h.normals.size());
    }
    for (const auto& [p, h] : m.hulls) {
        (void)p;
        for (const Bytes& f : h.faces) append(blob, f);
        counts[2] += int64_t(h.faces.size());
    }
    for (int64_t p = 0; p < parts; ++p) {
        Bytes part(128);
        // All volumes belong to part 0, the one part that gets a volume count.
        if (p == 0) put32(part, 28, volumes);
        const auto h = m.hulls.find(p);
        if (h != m.hulls.end()) {
            // A part stores how many elements it has, not where they start, so its place in each
            // array follows from the sum of the parts before it.
            put32(part, 4, int64_t(h->second.vertices.size()));
            put32(part, 12, int64_t(h->second.faces.size()));
            put32(part, 20, int64_t(h->second.normals.size()));
        }
        append(blob, part);
    }
    for (int64_t i = 0; i < planes; ++i) append(blob, Bytes(16));
    for (int64_t v = 0; v < volumes; ++v) {
        Bytes volume(96);
        // Ladders come first, then floors, then the rest: with ladders=1, floors=2 and volumes=4
        // the values are 4, 8, 8 and 1.
        put32(volume, 0, v < m.ladders ? 4 : v < m.ladders + m.floors ? 8 : 1);
        // The first volume takes all the planes. With volumes=0 they are still written and counted
        // in the header, but no volume refers to them.
        if (v == 0) put32(volume, 72, planes);
        append(blob, volume);
    }
    Bytes h(136);
    // The size of what follows the header, without the header's own 136 bytes.
    put32(h, 4, int64_t(blob.size()));
    put32(h, 48, counts[0]);
    put32(h, 56, counts[1]);
    put32(h, 64, counts[2]);
    put32(h, 72, parts);
    put32(h, 88, planes);
    put32(h, 96, volumes);
    append(h, blob);
    return h;
}

// Groups follow in the order of the items, list 0 before list 1. The item records hold counts and
// no offsets, so this order has to match writeItems.
void writeGroups(Bytes& blob, const std::vector<Item>& items) {
    for (const Item& it : items)
        for (const auto& list : it.lists)
            for (const Group& g : list) {
                append(blob, g.header);
                for (uint16_t i : g.indices) put16(blob, blob.size(), i);
            }
}

Bytes writeItems(const std::vector<Item>& items) {
    Bytes b;
    for (const Item& it : items) {
        Bytes item(32);
        put32(item, 4, int64_t(it.lists[0].size()));
        put32(item, 12, int64_t(it.lists[1].size()));
        append(b, item);
    }
    return b;
}

// Builds one rmodel: a 136-byte header, then segments, items with their groups, materials, nodes,
// specials and projectors. The header's counts are the only guide to where each run ends, so the
// order here is fixed.
Bytes writeRModel(const RModel& r) {
    Bytes blob;
    for (const Segment& s : r.segments) append(blob, s.bytes);
    // Segment records are written for a skinned rmodel as well, but their items are not; the
    // skin's own item list takes their place.
    if (r.skinned) {
        Bytes skin(28);
        put32(skin, 4, int64_t(r.skinItems.size()));
        append(blob, skin);
        append(blob, writeItems(r.skinItems));
        writeGroups(blob, r.skinItems);
    } else {
        // The item records of all segments come before the first group, so this takes two passes.
        for (const Segment& s : r.segments) append(blob, writeItems(s.items));
        for (const Segment& s : r.segments) writeGroups(blob, s.items);
    }
    for (const Bytes& mat : r.materials) append(blob, mat);
    // With the nodes flag there is one record per segment. Missing ones are written as zeros, node
    // statements beyond the segment count are dropped, and without the flag no node is written.
    if (r.nodes)
        for (size_t i = 0; i < r.segments.size(); ++i)
            append(blob, i < r.nodeRecords.size() ? r.nodeRecords[i] : Bytes(92));
    for (const Bytes& s : r.specials) append(blob, s);
    for (const Bytes& p : r.projectors) append(blob, p);
    Bytes h(136);
    // blob= states another size than the real one, while the bytes that follow stay complete.
    put32(h, 0, r.blobSize >= 0 ? r.blobSize : int64_t(blob.size()));
    put32(h, 8, int64_t(r.materials.size()));
    put32(h, 16, int64_t(r.segments.size()));
    put8(h, 80, (r.skinned ? 1 : 0) | (r.nodes ? 2 : 0));
    put32(h, 96, int64_t(r.specials.size()));
    put32(h, 104, int64_t(r.projectors.size()));
    append(h, blob);
    return h;
}

// Puts the whole file together: a 236-byte header with the counts, then the blocks in a fixed
// order. The optional blocks at the end are found through the bits at offset 24, so each bit must
// agree with what is appended below.
Bytes write(const Model& m) {
    Bytes out(236);
    out[0] = 'G';
    out[1] = 'P';
    out[2] = uint8_t(m.kind);
    put8(out, 3, m.version);
    put32(out, 4, m.revision);
    // Bit 1 is for the light block, 2 for the stream and 4 for occluders: light and occluders
    // together give 5.
    put32(out, 24, (m.light ? 1 : 0) | (m.stream ? 2 : 0) | (m.occluders.empty() ? 0 : 4));
    put32(out, 28, int64_t(m.rmodels.size()));
    put32(out, 136, int64_t(m.vertices.size()));
    put32(out, 176, int64_t(m.attaches.size()));
    put32(out, 188, int64_t(m.ctrlRegs.size()));
    put32(out, 196, m.matrices);
    put32(out, 208, int64_t(m.occluders.size()));
    for (const Bytes& a : m.attaches) append(out, a);
    // The texture count is not in the header; it stands here, just before the textures.
    put32(out, out.size(), int64_t(m.textures.size()));
    for (const Bytes& t : m.textures) append(out, t);
    append(out, writeCollision(m));
    for (const Bytes& v : m.vertices) append(out, v);
    for (const RModel& r : m.rmodels) append(out, writeRModel(r));
    for (const Bytes& c : m.ctrlRegs) append(out, c);
    for (int64_t i = 0; i < m.matrices; ++i) {
        Bytes mat(64);
        // Steps of 20 bytes hit the diagonal of a four by four float matrix, at 0, 20, 40 and 60,
        // which makes it the identity.
        for (int k = 0; k < 4; ++k) putF(mat, size_t(20 * k), 1.0f);
        append(out, mat);
    }
    if (m.light) {
        // Without size= the data is 60 bytes and 48 for each entry, so two entries make 156. A
        // given size replaces that without changing the entry count stored at 36.
        const int64_t size = m.lightSize >= 0 ? m.lightSize : 60 + 48 * (m.lightEntries < 0 ? 0 : m.lightEntries);
        Bytes data(static_cast<size_t>(size < 0 ? 0 : size));
        if (data.size() >= 40) put32(data, 36, m.lightEntries);
        // Fills the whole entries that fit in the data, whatever count was given. With size=130
        // the entry at 60 fits and the one at 108 does not.
        for (size_t at = 60; at + 48 <= data.size(); at += 48) {
            data[at] = uint8_t(m.lightKind);
            data[at + 1] = uint8_t(m.lightParam);
        }
        put32(out, out.size(), m.lightVersion);
        put32(out, out.size(), size);
        append(out, data);
    }
    if (m.stream) {
        // By default 24 bytes for each vertex, written as the two vectors (1, 0, 0) and (0, 1, 0).
        // A given size that is no multiple of 24 leaves its tail zero.
        const int64_t size = m.streamSize >= 0 ? m.streamSize : 24 * int64_t(m.vertices.size());
        Bytes data(static_cast<size_t>(size < 0 ? 0 : size));
        for (size_t at = 0; at + 24 <= data.size(); at += 24) {
            putF(data, at, 1.0f);
            putF(data, at + 16, 1.0f);
        }
        put32(out, out.size(), 0);
        put32(out, out.size(), size);
        put32(out, out.size(), 0);
        put32(out, out.size(), 0);
        append(out, data);
    }
    // The 60-byte records of all occluders come first and then their point, plane and face data,
    // in the same order.
    for (const Bytes& o : m.occluders) append(out, Bytes(o.begin(), o.begin() + 60));
    for (const Bytes& o : m.occluders) append(out, Bytes(o.begin() + 60, o.end()));
    return out;
}

}  // namespace

// Reads the description line by line into a Builder and writes the model at the end. Returns an
// empty string on success, otherwise the first faulty line's number and message, with out left
// unchanged.
std::string modelwrite_Build(const std::string& description, std::vector<uint8_t>* out) {
    Builder b;
    std::stringstream in(description);
    std::string text;
    // Blank and comment lines are counted too, so the number in a message matches the text's own
    // lines.
    for (int number = 1; std::getline(in, text); ++number) {
        // A # starts a comment anywhere in the line, even inside a word, so no name or value can
        // contain one.
        const size_t hash = text.find('#');
        if (hash != std::string::npos) text.resize(hash);
        std::stringstream words(text);
        Line l;
        if (!(words >> l.verb)) continue;
        for (std::string w; words >> w;) {
            // Splits at the first equals sign, so a value may contain more of them. A word without
            // one is a plain word or flag.
            const size_t eq = w.find('=');
            if (eq == std::string::npos)
                l.words.push_back(w);
            else
                l.options.emplace(w.substr(0, eq), w.substr(eq + 1));
        }
        b.Statement(l);
        if (!b.error.empty()) return "line " + std::to_string(number) + ": " + b.error;
    }
    *out = write(b.m);
    return "";
}
