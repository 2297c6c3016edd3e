/*
 * Builds a sound bank as one growing byte vector and reads the text list that describes such a
 * bank. The list parser fills an LwfBank line by line, and the writer lays it out: fixed records
 * first, then the parts they point to. Blocks are appended zeroed, and their offsets are patched
 * into records written earlier. A hostile variant alters chosen words, or the final length, while
 * the layout itself is still made from the true counts.
 */
#include "mklwf/lwf_write.h"

#include <cstring>
#include <sstream>

#include "mksound/sound_write.h"
#include "sound/lwf_layout.h"

namespace {

// An entry's layer offsets fill bytes 40 to 71, and its range follows at 72, so a ninth offset
// would overwrite it.
constexpr size_t kMaxSlots = 8;

struct Names {
    LwfHostile hostile;
    const char* name;
};
// None has no row, so the text "none" is refused as a variant name, although it is what
// lwfwrite_HostileName returns for None.
constexpr Names kNames[] = {
    {LwfHostile::HeaderSize29, "header29"},   {LwfHostile::HeaderSize23, "header23"},
    {LwfHostile::SetsHeader21, "sets21"},     {LwfHostile::SetsHeader11, "sets11"},
    {LwfHostile::DataPastEnd, "data-past"},   {LwfHostile::TriggersPastEnd, "triggers-past"},
    {LwfHostile::EntriesPastEnd, "entries-past"}, {LwfHostile::EntriesOffset, "entries-offset"},
    {LwfHostile::LayerPastEnd, "layer-past"}, {LwfHostile::MemberPastEnd, "member-past"},
    {LwfHostile::NamesPastEnd, "names-past"}, {LwfHostile::SamplePastEnd, "sample-past"},
    {LwfHostile::Truncated, "truncated"},
};

// Overwrites bytes that must already exist; it never lengthens the vector, so grow comes first.
void put32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void put16(std::vector<uint8_t>* b, size_t at, uint32_t v) {
    (*b)[at] = static_cast<uint8_t>(v);
    (*b)[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Cuts a long name to the field and adds no terminator. A shorter name ends at the zeros grow left
// behind it.
void putName(std::vector<uint8_t>* b, size_t at, const std::string& name, size_t field) {
    std::memcpy(b->data() + at, name.data(), name.size() < field ? name.size() : field);
}
// Hands back an offset rather than a pointer, because a later resize may move the bytes.
size_t grow(std::vector<uint8_t>* b, size_t bytes) {
    const size_t at = b->size();
    b->resize(at + bytes, 0);
    return at;
}

}  // namespace

// Leaves *out as it was when the name is unknown.
bool lwfwrite_ParseHostile(const std::string& name, LwfHostile* out) {
    for (const Names& n : kNames)
        if (name == n.name) {
            *out = n.hostile;
            return true;
        }
    return false;
}

const char* lwfwrite_HostileName(LwfHostile hostile) {
    for (const Names& n : kNames)
        if (n.hostile == hostile) return n.name;
    return "none";
}

// The order of the grow calls is the order of the blocks in the file. Variants that alter the sets
// header, an entry, a layer or a member take effect only when the bank has such a record, and
// NamesPastEnd only in a separate bank.
std::vector<uint8_t> lwfwrite_Write(const LwfBank& bank, LwfHostile hostile) {
    std::vector<uint8_t> b(kLwfHeaderMin, 0);
    const uint32_t d = static_cast<uint32_t>(bank.data.size());
    // Only the stated size changes; the header still takes kLwfHeaderMin bytes, and the records
    // start right after it.
    put32(&b, 0, hostile == LwfHostile::HeaderSize29 ? 29 : hostile == LwfHostile::HeaderSize23 ? 23 : kLwfHeaderMin);
    std::memcpy(b.data() + 4, bank.separate ? "1FWL" : "LWF0", 4);
    // The false count stands in the header alone; the loops below keep using d.
    put32(&b, 8, hostile == LwfHostile::DataPastEnd ? 0x05000000 : d);
    put32(&b, 12, hostile == LwfHostile::TriggersPastEnd ? 0x10000000 : bank.triggers);
    const size_t data = grow(&b, size_t{d} * kLwfDataBytes);
    // The returned offset is not needed, since trigger records stay zero.
    grow(&b, size_t{bank.triggers} * kLwfTriggerBytes);
    for (uint32_t i = 0; i < d; ++i) {
        // At most 23 characters, so byte 23 stays zero and ends the name before the image offset
        // at 24.
        putName(&b, data + i * kLwfDataBytes, bank.data[i].name, 23);
        b[data + i * kLwfDataBytes + 33] = bank.data[i].volume;
    }
    if (!bank.entries.empty()) {
        // Without entries this block is skipped and the offset word at 16 stays 0.
        const size_t sets = grow(&b, kLwfSetsHeaderMin);
        put32(&b, 16, static_cast<uint32_t>(sets));
        put32(&b, sets, hostile == LwfHostile::SetsHeader21 ? 21 : hostile == LwfHostile::SetsHeader11 ? 11 : kLwfSetsHeaderMin);
        const uint32_t e = static_cast<uint32_t>(bank.entries.size());
        put32(&b, sets + 4, hostile == LwfHostile::EntriesPastEnd ? e + 0x01000000 : e);
        // All entry records are reserved at once, so entry i lies at entries + i * kLwfEntryBytes,
        // and layers and members come after the whole table.
        const size_t entries = grow(&b, size_t{e} * kLwfEntryBytes);
        put32(&b, sets + 8, hostile == LwfHostile::EntriesOffset ? 0xFFFFFF00u : static_cast<uint32_t>(entries));
        // These confine LayerPastEnd and MemberPastEnd to the first layer and the first member of
        // the whole bank, not of each entry.
        bool firstLayer = true, firstMember = true;
        for (uint32_t i = 0; i < e; ++i) {
            const LwfEntry& en = bank.entries[i];
            const size_t at = entries + i * kLwfEntryBytes;
            putName(&b, at + 4, en.name, 23);
            put32(&b, at + 28, static_cast<uint32_t>(en.pitchBase));
            put32(&b, at + 32, static_cast<uint32_t>(en.pitchSpread));
            // The full count is stored even past the slots: 10 layers give the count 10, eight
            // offsets and eight layer records.
            put32(&b, at + 36, static_cast<uint32_t>(en.layers.size()));
            put32(&b, at + 72, en.range);
            put32(&b, at + 76, en.flags);
            for (size_t l = 0; l < en.layers.size() && l < kMaxSlots; ++l) {
                const LwfLayer& la = en.layers[l];
                // Reserved before its members, so each layer record is directly followed by its
                // own members.
                const size_t lat = grow(&b, kLwfLayerBytes);
                put32(&b, at + 40 + 4 * l, static_cast<uint32_t>(lat));
                // Replaces the offset just stored; the layer is still written at lat, so the rest
                // of the file keeps its layout.
                if (firstLayer && hostile == LwfHostile::LayerPastEnd) put32(&b, at + 40 + 4 * l, 0x7FFFFFF0);
                firstLayer = false;
                put16(&b, lat, static_cast<uint32_t>(la.members.size()));
                put16(&b, lat + 4, la.range);
                put16(&b, lat + 6, la.fadeIn);
                put32(&b, lat + 8, la.flags);
                for (size_t m = 0; m < la.members.size() && m < kMaxSlots; ++m) {
                    const LwfMember& me = la.members[m];
                    const size_t mat = grow(&b, kLwfMemberBytes);
                    // Member offsets start at 16 in the layer record, so the eighth lies at 16 + 4
                    // * 7 = 44.
                    put32(&b, lat + 16 + 4 * m,
                          firstMember && hostile == LwfHostile::MemberPastEnd ? 0xFFFFFFF0u
                                                                               : static_cast<uint32_t>(mat));
                    firstMember = false;
                    put32(&b, mat, me.index);
                    put32(&b, mat + 4, static_cast<uint32_t>(me.pitchBase));
                    put32(&b, mat + 8, static_cast<uint32_t>(me.pitchSpread));
                    put32(&b, mat + 12, me.volume);
                    put32(&b, mat + 16, me.maximum);
                }
            }
        }
    }
    // An embedded bank has no name block and keeps 0 at offset 20.
    if (bank.separate) {
        const size_t names = grow(&b, size_t{d} * kLwfFileNameBytes);
        put32(&b, 20, hostile == LwfHostile::NamesPastEnd ? 0xFFFFFF00u : static_cast<uint32_t>(names));
        for (uint32_t i = 0; i < d; ++i)
            putName(&b, names + i * kLwfFileNameBytes, bank.data[i].fileName, kLwfFileNameBytes);
    }
    // The images come last, and each pass goes back to fill its data record; data is an offset, so
    // it still holds after all the growth.
    for (uint32_t i = 0; i < d; ++i) {
        const std::vector<uint8_t>& image = bank.data[i].image;
        // A record without an image keeps offset 0 and size 0.
        if (image.empty()) continue;
        while (b.size() % 4) b.push_back(0);
        // After the padding this is a multiple of 4: a bank of 1001 bytes is first filled to 1004.
        // The padding is not counted in the stored size.
        const size_t at = grow(&b, image.size());
        std::memcpy(b.data() + at, image.data(), image.size());
        // Has no effect when record 0 has no image, as the loop has then already passed over it.
        put32(&b, data + i * kLwfDataBytes + 24,
              i == 0 && hostile == LwfHostile::SamplePastEnd ? 0xFFFFFFF0u
                                                             : static_cast<uint32_t>(at));
        put32(&b, data + i * kLwfDataBytes + 28, static_cast<uint32_t>(image.size()));
    }
    // Done last, so the words that remain are those of the complete bank, with counts and offsets
    // that lie beyond the 20 bytes.
    if (hostile == LwfHostile::Truncated) b.resize(20);
    return b;
}

std::vector<uint8_t> lwfwrite_Tone(double hz, uint32_t frames) {
    SoundSource source;
    soundwrite_MakeSignal("sine", frames, 1, 22050, hz, 12000, &source);
    SoundWriteOptions options;
    options.format = SoundFileFormat::Aud1Pcm16;
    std::vector<uint8_t> out;
    soundwrite_Write(source, options, &out);
    return out;
}

// Lines, '#' to the end of a line a comment:
//   bank embedded | bank 1FWL
//   data NAME VOLUME tone HZ FRAMES | data NAME VOLUME file FILENAME | data NAME VOLUME none
//   entry NAME RANGE FLAGS [PITCHBASE PITCHSPREAD]
//   layer RANGE FADEIN FLAGS
//   member INDEX VOLUME MAXIMUM [PITCHBASE PITCHSPREAD]
// Numbers as C writes them (0x for hexadecimal).
std::string lwfwrite_ParseList(const std::string& text, LwfBank* out) {
    *out = LwfBank{};
    // The bank was reset above, so nothing carries over from an earlier parse. On an error it
    // keeps what the lines before the bad one added.
    std::istringstream lines(text);
    std::string line;
    for (int n = 1; std::getline(lines, line); ++n) {
        // Cut before the words are split, so a name cannot hold '#'.
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream in(line);
        std::string word;
        // Blank and comment lines are passed over but still counted in n, so messages give the
        // line of the text itself.
        if (!(in >> word)) continue;
        std::vector<std::string> a;
        for (std::string w; in >> w;) a.push_back(w);
        // The fallback serves only a word that is absent. Base 0 reads 0x10 as 16 and 010 as octal
        // 8, and text that is no number gives 0.
        auto num = [&](size_t i, int64_t fallback) -> int64_t {
            return i < a.size() ? std::strtoll(a[i].c_str(), nullptr, 0) : fallback;
        };
        const std::string where = "line " + std::to_string(n) + ": ";
        // A known keyword with the wrong number of words matches no branch and ends at "cannot
        // read" too.
        if (word == "bank" && a.size() == 1 && (a[0] == "embedded" || a[0] == "1FWL")) {
            out->separate = a[0] == "1FWL";
        } else if (word == "data" && a.size() >= 3) {
            LwfData d;
            d.name = a[0];
            d.volume = static_cast<uint8_t>(num(1, 255));
            // The word count is part of the test, so "tone 440" without FRAMES falls through to
            // the source error.
            if (a[2] == "tone" && a.size() == 5)
                d.image = lwfwrite_Tone(static_cast<double>(num(3, 440)), static_cast<uint32_t>(num(4, 256)));
            else if (a[2] == "file" && a.size() == 4)
                d.fileName = a[3];
            else if (a[2] != "none")
                return where + "a data source is tone HZ FRAMES, file NAME or none";
            out->data.push_back(d);
        } else if (word == "entry" && (a.size() == 3 || a.size() == 5)) {
            LwfEntry e;
            e.name = a[0];
            e.range = static_cast<uint32_t>(num(1, 100));
            e.flags = static_cast<uint32_t>(num(2, 0));
            // Three words leave the pitch at 0x10000 and the spread at 0; the form with five gives
            // both.
            e.pitchBase = static_cast<int32_t>(num(3, 0x10000));
            e.pitchSpread = static_cast<int32_t>(num(4, 0));
            out->entries.push_back(e);
        } else if (word == "layer" && a.size() == 3) {
            // A layer joins the latest entry, so the order of the lines alone decides the nesting.
            if (out->entries.empty()) return where + "a layer before any entry";
            LwfLayer l;
            l.range = static_cast<uint16_t>(num(0, 0));
            l.fadeIn = static_cast<uint16_t>(num(1, 0));
            l.flags = static_cast<uint32_t>(num(2, 6));
            out->entries.back().layers.push_back(l);
        } else if (word == "member" && (a.size() == 3 || a.size() == 5)) {
            // Checks the entries first, since back() on an empty vector is undefined; then the
            // latest entry needs a layer to hold the member.
            if (out->entries.empty() || out->entries.back().layers.empty()) return where + "a member before any layer";
            LwfMember m;
            m.index = static_cast<uint32_t>(num(0, 0));
            m.volume = static_cast<uint32_t>(num(1, 255));
            m.maximum = static_cast<uint32_t>(num(2, 255));
            m.pitchBase = static_cast<int32_t>(num(3, 0x10000));
            m.pitchSpread = static_cast<int32_t>(num(4, 0));
            out->entries.back().layers.back().members.push_back(m);
        } else {
            return where + "cannot read \"" + word + "\"";
        }
    }
    return "";
}
