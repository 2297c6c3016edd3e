/*
 * Turns a line-based description of an animation into the bytes of a binary file, optionally
 * damaged in one named way, and prints such bytes back as text. badwrite_Build feeds each line to
 * statement, which fills one Anim; hostile then edits that Anim, layout sizes and writes the
 * bytes, and a last step in badwrite_Build overwrites single fields. Damage that changes sizes or
 * counts belongs before layout, damage to finished offsets or values after it. badwrite_Dump
 * shares only the byte layout with the writer, so a change to an offset in layout must be repeated
 * there.
 */
#include "mkbad/bad_write.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "runtime/tokenize.h"

// The names badwrite_Build accepts besides the empty form. A new one also needs a branch in
// hostile. If the bytes are patched after layout, that branch is the early return there, since a
// name hostile doesn't list is refused as unknown.
const char* const kBadWriteHostileForms[] = {
    "short-header", "past-end",    "wrapping-offset",  "optional-past-end", "unterminated-name", "nan",
    "few-root-keys", "zero-frames", "zero-root-period", "zero-sample-period", "tracks65",
};
const int kBadWriteHostileFormCount = static_cast<int>(sizeof kBadWriteHostileForms / sizeof *kBadWriteHostileForms);

namespace {

// Defaults give an identity rest matrix on bone 0. The numbers of intervals and keys are not
// checked against each other, though badwrite_Dump expects one key more than there are intervals.
struct Track {
    std::string name;
    uint32_t bone = 0;
    float rest[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::vector<uint16_t> intervals;
    std::vector<float> keys;  // 4 a key
    uint32_t optional[2] = {0, 0};
};

struct Translation {
    uint32_t frame, track;
    float v[3];
};

struct Anim {
    uint32_t fps = 62, frames = 1, flags = 0, rootPeriod = 1, samplePeriod = 1, extra = 0;
    std::vector<Track> tracks;
    std::vector<Translation> translations;
    // Flat floats, so that layout can copy them word by word; the events word must pass through
    // bitsToFloat and floatToBits and never be converted as a number.
    std::vector<float> roots;  // 5 a key; the events word as its bits
    std::vector<uint32_t> samples;  // 2 an entry
};

// Base 0 lets strtoll take decimal, 0x hex and, after a leading zero, octal: "010" is 8. Trailing
// characters make it fail, and out is then left as it was.
bool number(const char* text, int64_t* out) {
    if (*text == '\0') return false;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 0);
    if (*end != '\0') return false;
    *out = v;
    return true;
}

// Parsing in 64 bits first lets the range test see negatives and values above 32 bits. Text too
// large even for 64 bits is clamped by strtoll and still fails that test.
bool word(const char* text, uint32_t* out) {
    int64_t v;
    if (!number(text, &v) || v < 0 || v > 0xFFFFFFFFll) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

// strtof also accepts "nan" and "inf", so a description can put these into any float. Unlike
// number, this writes out even when trailing characters make it fail.
bool real(const char* text, float* out) {
    if (*text == '\0') return false;
    char* end = nullptr;
    *out = std::strtof(text, &end);
    return *end == '\0';
}

// memcpy keeps the bit pattern: an events word of 1 stays 0x00000001, where a conversion to float
// would store 0x3F800000.
float bitsToFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
uint32_t floatToBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// One statement into the animation; "" or what is wrong.
std::string statement(const TokenList& t, Anim* a) {
    const std::string op = t.token[0];
    const int args = t.count - 1;
    auto needTrack = [&]() -> Track* { return a->tracks.empty() ? nullptr : &a->tracks.back(); };
    auto headerWord = [&](uint32_t* field) -> std::string {
        if (args != 1 || !word(t.token[1], field)) return op + " needs one number";
        return "";
    };
    if (op == "fps") return headerWord(&a->fps);
    if (op == "frames") return headerWord(&a->frames);
    if (op == "flags") return headerWord(&a->flags);
    if (op == "rootperiod") return headerWord(&a->rootPeriod);
    if (op == "sampleperiod") return headerWord(&a->samplePeriod);
    if (op == "extra") return headerWord(&a->extra);
    if (op == "track") {
        Track tr;
        if (args != 2 || !word(t.token[2], &tr.bone) || tr.bone > 255) return "track needs a name and a bone 0..255";
        tr.name = t.token[1];
        // 32 is the size of the name field in the file. A name of exactly 32 characters is let
        // through and leaves no zero byte after it; a longer one would run into the bone word when
        // layout copies it.
        if (tr.name.size() > static_cast<size_t>(32)) return "a track name of more than 32 characters";
        a->tracks.push_back(tr);
        return "";
    }
    if (op == "translations") {
        // Bit 2 alone makes layout reserve the translation table, so this statement gives a table
        // of zeros even with no translate line.
        a->flags |= 2;
        return "";
    }
    if (op == "translate") {
        Translation tr;
        if (args != 5 || !word(t.token[1], &tr.frame) || !word(t.token[2], &tr.track) || !real(t.token[3], &tr.v[0]) ||
            !real(t.token[4], &tr.v[1]) || !real(t.token[5], &tr.v[2]))
            return "translate needs a frame, a track and x y z";
        a->flags |= 2;
        // Frame and track are not checked here, because later lines may still add tracks or change
        // the frame count; layout drops entries that don't fit in the end.
        a->translations.push_back(tr);
        return "";
    }
    if (op == "root") {
        float c[5];
        uint32_t events;
        if (args != 5 || !real(t.token[1], &c[0]) || !word(t.token[2], &events) || !real(t.token[3], &c[2]) ||
            !real(t.token[4], &c[3]) || !real(t.token[5], &c[4]))
            return "root needs channel 0, the event bits and channels 2, 3, 4";
        c[1] = bitsToFloat(events);
        a->roots.insert(a->roots.end(), c, c + 5);
        return "";
    }
    if (op == "sample") {
        uint32_t w, o;
        if (args != 2 || !word(t.token[1], &w) || !word(t.token[2], &o)) return "sample needs a word and an offset";
        a->samples.push_back(w);
        a->samples.push_back(o);
        return "";
    }
    // Taken once for all the statements below. The check that follows must name each of them, as
    // they use the pointer without testing it again.
    Track* tr = needTrack();
    if (op == "rest" || op == "intervals" || op == "key" || op == "keyz" || op == "optional") {
        if (tr == nullptr) return op + " before any track";
    }
    if (op == "rest") {
        if (args != 9) return "rest needs 9 floats";
        for (int i = 0; i < 9; ++i)
            if (!real(t.token[1 + i], &tr->rest[i])) return "rest needs 9 floats";
        return "";
    }
    if (op == "intervals") {
        // A second intervals line replaces the first, whereas key and keyz lines add to the keys
        // already there.
        tr->intervals.clear();
        for (int i = 1; i <= args; ++i) {
            uint32_t v;
            if (!word(t.token[i], &v) || v > 0xFFFF) return "an interval length of 0..65535";
            tr->intervals.push_back(static_cast<uint16_t>(v));
        }
        return "";
    }
    if (op == "key") {
        float q[4];
        if (args != 4) return "key needs x y z w";
        for (int i = 0; i < 4; ++i)
            if (!real(t.token[1 + i], &q[i])) return "key needs x y z w";
        tr->keys.insert(tr->keys.end(), q, q + 4);
        return "";
    }
    if (op == "keyz") {
        float deg;
        if (args != 1 || !real(t.token[1], &deg)) return "keyz needs degrees";
        // A quaternion holds half the angle, hence 360 and not 180. keyz 90 gives half = pi/4 and
        // the key (0, 0, 0.7071, 0.7071), a quarter turn about z.
        const double half = static_cast<double>(deg) * 3.14159265358979323846 / 360.0;
        const float q[4] = {0.0f, 0.0f, static_cast<float>(std::sin(half)), static_cast<float>(std::cos(half))};
        tr->keys.insert(tr->keys.end(), q, q + 4);
        return "";
    }
    if (op == "optional") {
        if (args != 2 || !word(t.token[1], &tr->optional[0]) || !word(t.token[2], &tr->optional[1]))
            return "optional needs two offsets";
        return "";
    }
    return "unknown statement " + op;
}

// Writes the low byte first whatever the host's byte order. The caller must have sized the buffer,
// as nothing is checked here or in get32.
void put32(std::vector<uint8_t>* out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*out)[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
void putFloat(std::vector<uint8_t>* out, size_t at, float f) { put32(out, at, floatToBits(f)); }
uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
    return v;
}

// Offsets of one track's intervals and keys.
struct TrackPlace {
    size_t intervals, keys;
};

// Works in two passes: the first adds up block sizes to fix every offset, the second fills a
// zeroed buffer. The blocks are header, tracks, translations, key headers, each track's intervals
// and keys, samples, roots. One track with one interval, two keys and no translations puts the key
// headers at 180, the intervals at 192, the keys at 196 and the end at 228. places must come in
// empty, since it is indexed by track.
std::vector<uint8_t> layout(const Anim& a, std::vector<TrackPlace>* places, size_t* rootAt, size_t* keyHeadersAt) {
    const size_t t = a.tracks.size();
    size_t at = 80 + 100 * t;
    const size_t translationsAt = at;
    // One row for each frame from 0 to frames inclusive, each with 12 bytes a track.
    if (a.flags & 2) at += (size_t{a.frames} + 1) * t * 12;
    *keyHeadersAt = at;
    at += 12 * t;
    for (const Track& tr : a.tracks) {
        TrackPlace p;
        p.intervals = at;
        // Rounds up to a multiple of 4, so the floats behind stay aligned: three intervals take 6
        // bytes and reserve 8. The other blocks are multiples of 4 already.
        at += (2 * tr.intervals.size() + 3) & ~size_t{3};
        p.keys = at;
        at += 4 * tr.keys.size();
        places->push_back(p);
    }
    const size_t samplesAt = at;
    at += 4 * a.samples.size();
    *rootAt = at;
    at += 4 * a.roots.size();

    std::vector<uint8_t> out(at, 0);
    put32(&out, 8, a.fps);
    put32(&out, 12, a.frames);
    put32(&out, 16, a.flags);
    put32(&out, 20, static_cast<uint32_t>(t));
    // Offsets of empty blocks are written as 0, not as the place where the block would have been.
    put32(&out, 24, t ? 80u : 0u);
    put32(&out, 28, t ? static_cast<uint32_t>(*keyHeadersAt) : 0u);
    put32(&out, 32, a.samples.empty() ? 0u : static_cast<uint32_t>(samplesAt));
    put32(&out, 36, static_cast<uint32_t>(a.samples.size() / 2));
    put32(&out, 56, a.rootPeriod);
    put32(&out, 64, a.roots.empty() ? 0u : static_cast<uint32_t>(*rootAt));
    put32(&out, 68, a.samplePeriod);
    put32(&out, 76, a.extra);
    for (size_t i = 0; i < t; ++i) {
        const Track& tr = a.tracks[i];
        const size_t r = 80 + 100 * i;
        std::memcpy(&out[r], tr.name.data(), tr.name.size());
        // The bone sits in the top byte of its word, so bone 5 is stored as 0x05000000; this is
        // why track refuses numbers above 255.
        put32(&out, r + 32, tr.bone << 24);
        put32(&out, r + 40, tr.optional[0]);
        put32(&out, r + 44, tr.optional[1]);
        for (int k = 0; k < 9; ++k) putFloat(&out, r + 64 + 4 * static_cast<size_t>(k), tr.rest[k]);
        // A key header holds a 16-bit interval count, two zero bytes and the two offsets. The
        // number of keys is not stored.
        const size_t h = *keyHeadersAt + 12 * i;
        out[h] = static_cast<uint8_t>(tr.intervals.size());
        out[h + 1] = static_cast<uint8_t>(tr.intervals.size() >> 8);
        put32(&out, h + 4, static_cast<uint32_t>((*places)[i].intervals));
        put32(&out, h + 8, static_cast<uint32_t>((*places)[i].keys));
        for (size_t k = 0; k < tr.intervals.size(); ++k) {
            out[(*places)[i].intervals + 2 * k] = static_cast<uint8_t>(tr.intervals[k]);
            out[(*places)[i].intervals + 2 * k + 1] = static_cast<uint8_t>(tr.intervals[k] >> 8);
        }
        for (size_t k = 0; k < tr.keys.size(); ++k) putFloat(&out, (*places)[i].keys + 4 * k, tr.keys[k]);
    }
    for (const Translation& tr : a.translations) {
        // Frame a.frames itself is valid because of the extra row. With 3 tracks, frame 1 and
        // track 2 go to entry 1 * 3 + 2 = 5, 60 bytes into the table; a repeated pair overwrites
        // the earlier one.
        if (tr.frame > a.frames || tr.track >= t) continue;
        const size_t e = translationsAt + (size_t{tr.frame} * t + tr.track) * 12;
        for (int k = 0; k < 3; ++k) putFloat(&out, e + 4 * static_cast<size_t>(k), tr.v[k]);
    }
    for (size_t k = 0; k < a.samples.size(); ++k) put32(&out, samplesAt + 4 * k, a.samples[k]);
    for (size_t k = 0; k < a.roots.size(); ++k) putFloat(&out, *rootAt + 4 * k, a.roots[k]);
    return out;
}

// Makes the changes that layout must see. The forms named first are accepted here without any
// effect, because badwrite_Build applies them to the finished bytes.
std::string hostile(const std::string& form, Anim* a) {
    if (form.empty() || form == "short-header" || form == "past-end" || form == "wrapping-offset" ||
        form == "optional-past-end" || form == "nan")
        return "";
    if (form == "unterminated-name") {
        if (a->tracks.empty()) return "unterminated-name needs a track";
        // Exactly 32 characters, filling the name field to its last byte.
        a->tracks[0].name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    } else if (form == "few-root-keys") {
        if (a->roots.empty()) return "few-root-keys needs a root key";
        // Drops the last key, five floats. Roots are the last block, so a reader that works out
        // the count from frames and period runs past the end of the file.
        a->roots.resize(a->roots.size() - 5);
    } else if (form == "zero-frames") {
        // Set before layout, so a translation table shrinks to a single row and entries for later
        // frames are dropped.
        a->frames = 0;
    } else if (form == "zero-root-period") {
        a->rootPeriod = 0;
    } else if (form == "zero-sample-period") {
        a->samplePeriod = 0;
        // Without an entry the samples offset would be written as 0; one zero entry gives the zero
        // period a table to apply to.
        if (a->samples.empty()) a->samples = {0, 0};
    } else if (form == "tracks65") {
        Track tr;
        tr.intervals = {1};
        tr.keys = {0, 0, 0, 1, 0, 0, 0, 1};
        // Tops the description's own tracks up to 65, each added one with a single interval and
        // two identity keys. A description with 65 or more is left alone.
        while (a->tracks.size() < 65) {
            tr.name = "T" + std::to_string(a->tracks.size());
            a->tracks.push_back(tr);
        }
    } else {
        return "unknown hostile form " + form;
    }
    return "";
}

}  // namespace

// Returns an empty string on success. The forms that need a track or a key are tested after
// layout, so out already holds the undamaged bytes when they fail.
std::string badwrite_Build(const std::string& description, const std::string& form, std::vector<uint8_t>* out) {
    Anim a;
    size_t start = 0;
    int lineNumber = 0;
    while (start < description.size()) {
        size_t end = description.find('\n', start);
        if (end == std::string::npos) end = description.size();
        std::string line = description.substr(start, end - start);
        start = end + 1;
        // Blank lines count too, so the number in a message matches the line in the text.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        TokenList t;
        text_Tokenize(&t, line.c_str());
        if (t.count == 0) continue;
        if (const std::string e = statement(t, &a); !e.empty()) return "line " + std::to_string(lineNumber) + ": " + e;
    }
    if (const std::string e = hostile(form, &a); !e.empty()) return e;
    std::vector<TrackPlace> places;
    size_t rootAt = 0, keyHeadersAt = 0;
    *out = layout(a, &places, &rootAt, &keyHeadersAt);
    if (form == "short-header") {
        // One byte less than the header, the largest size badwrite_Dump still refuses.
        out->resize(79);
    } else if (form == "past-end") {
        // Points the root keys 8 bytes before the end, where a 20-byte key can't fit.
        put32(out, 64, static_cast<uint32_t>(out->size() - 8));
    } else if (form == "wrapping-offset") {
        // Added in 32 bits, this offset plus a 12-byte key header wraps round to 4 and would pass
        // a plain comparison with the file size.
        put32(out, 28, 0xFFFFFFF8u);
    } else if (form == "optional-past-end") {
        if (a.tracks.empty()) return "optional-past-end needs a track";
        // The first track's first optional offset: tracks start at 80 and the field is 40 bytes
        // in.
        put32(out, 80 + 40, static_cast<uint32_t>(out->size() + 4));
    } else if (form == "nan") {
        if (a.tracks.empty() || a.tracks[0].keys.empty()) return "nan needs a key";
        putFloat(out, places[0].keys, std::numeric_limits<float>::quiet_NaN());
    }
    return "";
}

// Reads damaged files as well: offsets are widened to 64 bits before adding, and a block that
// leaves the buffer is cut short or skipped. Only a buffer shorter than the header is an error;
// error is not touched otherwise.
std::string badwrite_Dump(const std::vector<uint8_t>& b, std::string* error) {
    if (b.size() < 80) {
        *error = "shorter than the 80-byte header";
        return "";
    }
    std::string s;
    char line[160];
    auto add = [&](const char* format, auto... v) {
        std::snprintf(line, sizeof line, format, v...);
        s += line;
    };
    const uint32_t frames = get32(b, 12), flags = get32(b, 16), tracks = get32(b, 20);
    add("fps %u frames %u flags 0x%X tracks %u\n", get32(b, 8), frames, flags, tracks);
    add("tracks at %u, key headers at %u, samples at %u (%u), root keys at %u\n", get32(b, 24), get32(b, 28),
        get32(b, 32), get32(b, 36), get32(b, 64));
    add("root period %u, sample period %u, extra %u, size %zu\n", get32(b, 56), get32(b, 68), get32(b, 76), b.size());
    const uint64_t tracksAt = get32(b, 24), headersAt = get32(b, 28);
    // The cap keeps a huge track count from flooding the output.
    for (uint32_t i = 0; i < tracks && i < 256; ++i) {
        const uint64_t r = tracksAt + 100ull * i;
        if (r + 100 > b.size()) {
            add("track %u past the end\n", i);
            break;
        }
        // One byte more than the field and zeroed, so a name without a terminator still ends.
        char name[33] = {};
        std::memcpy(name, &b[r], 32);
        add("track %u \"%s\" bone %u optional %u %u\n", i, name, get32(b, r + 32) >> 24, get32(b, r + 40),
            get32(b, r + 44));
        const uint64_t h = headersAt + 12ull * i;
        if (h + 12 > b.size()) continue;
        const uint32_t n = b[h] | (uint32_t{b[h + 1]} << 8);
        add("  %u intervals at %u, keys at %u:", n, get32(b, h + 4), get32(b, h + 8));
        for (uint32_t k = 0; k < n && uint64_t{get32(b, h + 4)} + 2 * k + 2 <= b.size(); ++k) {
            const size_t at = get32(b, h + 4) + 2 * size_t{k};
            add(" %u", b[at] | (uint32_t{b[at + 1]} << 8));
        }
        s += "\n";
        // Runs to n inclusive, since n intervals lie between n + 1 keys.
        for (uint32_t k = 0; k <= n && uint64_t{get32(b, h + 8)} + 16 * k + 16 <= b.size(); ++k) {
            const size_t at = get32(b, h + 8) + 16 * size_t{k};
            add("  key %u (%g %g %g %g)\n", k, static_cast<double>(bitsToFloat(get32(b, at))),
                static_cast<double>(bitsToFloat(get32(b, at + 4))), static_cast<double>(bitsToFloat(get32(b, at + 8))),
                static_cast<double>(bitsToFloat(get32(b, at + 12))));
        }
    }
    const uint32_t period = get32(b, 56);
    // Rounds frames / period up and adds one for the closing key: 10 frames at period 4 give 3 + 1
    // = 4 keys. A zero period gives none and avoids the division.
    const uint64_t roots = period ? (uint64_t{frames} + period - 1) / period + 1 : 0;
    for (uint64_t k = 0; k < roots && uint64_t{get32(b, 64)} + 20 * k + 20 <= b.size(); ++k) {
        const size_t at = get32(b, 64) + 20 * static_cast<size_t>(k);
        add("root %u (%g 0x%X %g %g %g)\n", static_cast<unsigned>(k), static_cast<double>(bitsToFloat(get32(b, at))),
            get32(b, at + 4), static_cast<double>(bitsToFloat(get32(b, at + 8))),
            static_cast<double>(bitsToFloat(get32(b, at + 12))), static_cast<double>(bitsToFloat(get32(b, at + 16))));
    }
    return s;
}
