// The mission-file writer.
#include "mkbms/bms_write.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "tool_support.h"

namespace {

// Stores the low byte first whatever the host's byte order, so 0x00640000 becomes 00 00 64 00.
// Negative values arrive here already cast to unsigned and keep their two's complement bits.
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void append32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool number(const std::string& text, int64_t* out) { return tool_ParseNumber(text, out); }

// Splits at commas and appends to out, so callers pass an empty vector. One part that is no number
// fails the whole list, and so does an empty text, which gives no parts.
bool numbers(const std::string& text, std::vector<int64_t>* out) {
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        int64_t v;
        if (!number(part, &v)) return false;
        out->push_back(v);
    }
    return !out->empty();
}

// Clears the whole field first, so a shorter text leaves nothing of an earlier one behind it. A
// longer text is cut at size, and one that fills the field has no zero byte after it.
void putText(uint8_t* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), text.size() < size ? text.size() : size);
}

// Field offsets of an object record by key: offset and width.
struct Field {
    const char* key;
    int offset;
    int width;
};
// Offsets count from the start of the record, whose first four bytes take the item id in
// bmswrite_Parse. goalindex and number are two keys for the same byte at 74, so the later one on a
// line wins.
const Field kFields[] = {
    {"object", 8, 4},     {"flags", 12, 4},    {"radius", 28, 4},   {"accuracy", 32, 4}, {"chancea", 36, 4},
    {"chanceb", 40, 4},   {"close", 44, 4},    {"sight", 48, 4},    {"yaw", 52, 2},      {"pitch", 54, 2},
    {"time", 58, 2},      {"alert", 66, 1},    {"team", 67, 1},     {"maxplayers", 68, 1}, {"minplayers", 69, 1},
    {"group", 72, 1},     {"goal", 73, 1},     {"goalindex", 74, 1}, {"number", 74, 1},  {"tag", 76, 1},
    {"reaction", 84, 4},  {"wpgroup", 88, 4},  {"event", 149, 1},   {"engage", 156, 4}, {"namenumber", 4, 4},
};

// Writes one key=value pair into the record. What it returns on failure is only a fragment such as
// "no field x"; bmswrite_Parse adds the line number. pos, text and label are handled apart because
// they are not single numbers.
std::string record_Set(BmsWriteRecord* r, const std::string& key, const std::string& value) {
    uint8_t* b = r->bytes.data();
    if (key == "pos") {
        std::vector<int64_t> v;
        if (!numbers(value, &v) || v.size() != 3) return "a position of " + value;
        // Coordinates are given in whole units and stored as 16.16 fixed point at 16, 20 and 24:
        // 100 becomes 0x00640000.
        for (int i = 0; i < 3; ++i) put32(b + 16 + 4 * i, static_cast<uint32_t>(v[static_cast<size_t>(i)] * 65536));
        return "";
    }
    if (key == "text") {
        putText(b + 117, 31, value);
        return "";
    }
    if (key == "label") {
        putText(b + 109, 8, value);
        return "";
    }
    for (const Field& f : kFields) {
        if (key != f.key) continue;
        int64_t v;
        if (!number(value, &v)) return "a number " + value;
        if (f.width == 4) put32(b + f.offset, static_cast<uint32_t>(v));
        if (f.width == 2) put16(b + f.offset, static_cast<uint32_t>(v));
        if (f.width == 1) b[f.offset] = static_cast<uint8_t>(v);
        return "";
    }
    return "no field " + key;
}

// Lays out the id at 0 and six 16.16 bounds from 4 to 27; the last four bytes stay zero. A bound
// of -10 is stored as 0xFFF60000. The box must hold six values.
std::vector<uint8_t> zone_Record(uint32_t id, const int64_t* box) {
    std::vector<uint8_t> z(32);
    put32(z.data(), id);
    for (int i = 0; i < 6; ++i) put32(z.data() + 4 + 4 * i, static_cast<uint32_t>(box[i] * 65536));
    return z;
}

// The index in this table is the record's kind. bmswrite_Write uses the same index for the header
// counts and for the order of the records, so reordering the names changes the file.
const char* const kKinds[4] = {"item", "decoration", "marker", "organic"};

// key=N words into the fields they name; the bare words of `flags` set
// their bits. "" or what is wrong.
std::string keyed(const std::vector<std::string>& words, size_t from,
                  const std::vector<std::pair<const char*, int64_t*>>& keys,
                  const std::vector<std::pair<const char*, uint32_t>>& flags, uint32_t* flagWord) {
    for (size_t i = from; i < words.size(); ++i) {
        const std::string& w = words[i];
        bool known = false;
        for (const auto& [name, bit] : flags)
            if (w == name) {
                *flagWord |= bit;
                known = true;
            }
        const size_t eq = w.find('=');
        // The comparison covers everything before the '=' against the whole name, so p10=4 does
        // not match p1. A word already taken as a flag is not tried as a key.
        for (const auto& [name, out] : keys)
            if (!known && eq != std::string::npos && w.compare(0, eq, name) == 0) {
                if (!number(w.substr(eq + 1), out)) return "a number in " + w;
                known = true;
            }
        if (!known) return "no key " + w;
    }
    return "";
}

std::string event_Parse(const std::vector<std::string>& words, BmsWriteMission* m) {
    BmsWriteEvent e;
    uint32_t flags = 0;
    int64_t rearmDelay = 0, actionDelay = 0;
    const std::string bad = keyed(words, 0,
                                  {{"rearmdelay", &rearmDelay}, {"delay", &actionDelay}, {"first", &e.first},
                                   {"triggers", &e.triggers}, {"firstaction", &e.firstAction}, {"actions", &e.actions}},
                                  {{"rearm", 1}, {"start", 2}, {"end", 4}}, &flags);
    if (!bad.empty()) return bad;
    e.flags = static_cast<uint8_t>(flags);
    e.rearmDelay = static_cast<uint16_t>(rearmDelay);
    e.actionDelay = static_cast<uint16_t>(actionDelay);
    // The sizes of both lists are taken before this event's own lines are read, so they are the
    // indexes its first trigger and first action will get. In the events mission one trigger and
    // one action come before the first event, which therefore starts at 1 in both lists.
    e.ownFirst = static_cast<uint32_t>(m->triggers.size());
    e.ownFirstAction = static_cast<uint32_t>(m->actions.size());
    m->events.push_back(e);
    return "";
}

// Takes the kind and code by position, then p1 to p3 and the flag words in any order. The record
// holds flags, kind, code and the three parameters as six 32-bit words; parameters not named stay
// zero.
std::string trigger_Parse(const std::vector<std::string>& words, BmsWriteMission* m) {
    int64_t kind, code, p[3] = {0, 0, 0};
    if (words.size() < 2 || !number(words[0], &kind) || !number(words[1], &code)) return "a trigger kind and code";
    uint32_t flags = 0;
    const std::string bad =
        keyed(words, 2, {{"p1", &p[0]}, {"p2", &p[1]}, {"p3", &p[2]}}, {{"not", 1}, {"or", 2}, {"xor", 4}}, &flags);
    if (!bad.empty()) return bad;
    std::vector<uint8_t> t(kBmsWriteTriggerSize);
    put32(t.data(), flags);
    put32(t.data() + 4, static_cast<uint32_t>(kind));
    put32(t.data() + 8, static_cast<uint32_t>(code));
    for (int i = 0; i < 3; ++i) put32(t.data() + 12 + 4 * i, static_cast<uint32_t>(p[i]));
    m->triggers.push_back(t);
    // A trigger counts towards the latest event line above it. One that comes before any event
    // still goes into the shared list but belongs to no event's own count.
    if (!m->events.empty()) ++m->events.back().ownTriggers;
    return "";
}

// Like trigger_Parse, but with one leading number and no flag words, so a bare word after the code
// is refused. The first word of the record stays zero, and the code follows at 4.
std::string action_Parse(const std::vector<std::string>& words, BmsWriteMission* m) {
    int64_t code, sub = 0, p[3] = {0, 0, 0};
    if (words.empty() || !number(words[0], &code)) return "an action code";
    uint32_t none = 0;
    const std::string bad = keyed(words, 1, {{"sub", &sub}, {"p1", &p[0]}, {"p2", &p[1]}, {"p3", &p[2]}}, {}, &none);
    if (!bad.empty()) return bad;
    std::vector<uint8_t> a(kBmsWriteActionSize);
    put32(a.data() + 4, static_cast<uint32_t>(code));
    put32(a.data() + 8, static_cast<uint32_t>(sub));
    for (int i = 0; i < 3; ++i) put32(a.data() + 12 + 4 * i, static_cast<uint32_t>(p[i]));
    m->actions.push_back(a);
    if (!m->events.empty()) ++m->events.back().ownActions;
    return "";
}

// A condition's header byte: N 1..8 and a byte value.
std::string condition_Set(const std::vector<std::string>& words, int base, BmsWriteMission* m) {
    int64_t n, v;
    if (words.size() != 2 || !number(words[0], &n) || n < 1 || n > 8 || !number(words[1], &v) || v < 0 || v > 255)
        return "a condition 1..8 and a byte";
    // N starts at 1, so base is the byte before the first slot: with base 187, "winmessage 1 2"
    // puts 2 at 188, and N of 8 lands on 195. The losemessage slots follow from 196.
    m->header[static_cast<size_t>(base + n)] = static_cast<uint8_t>(v);
    return "";
}

std::vector<uint8_t> event_Bytes(const BmsWriteEvent& e) {
    std::vector<uint8_t> b(24);
    b[0] = e.flags;
    // A value named on the event line wins over the one worked out from the lines below it. This
    // lets a description write an event whose indexes or counts disagree with its triggers and
    // actions.
    auto given = [](int64_t v, uint32_t own) { return v != kBmsWriteUnset ? static_cast<uint32_t>(v) : own; };
    put32(b.data() + 4, given(e.first, e.ownFirst));
    put32(b.data() + 8, given(e.firstAction, e.ownFirstAction));
    put16(b.data() + 14, e.rearmDelay);
    put16(b.data() + 18, e.actionDelay);
    b[21] = static_cast<uint8_t>(given(e.triggers, e.ownTriggers));
    b[22] = static_cast<uint8_t>(given(e.actions, e.ownActions));
    return b;
}

}  // namespace

// The objects the default and the events mission share; the soldier's
// line, which names its group, follows them.
#define KESTREL_BMS_OBJECTS                                                  \
    "item 4100 object=1 pos=100,200,0 yaw=90 team=1 group=1\n"               \
    "item 4200 object=2 pos=110,200,0 yaw=0\n"                               \
    "decoration 4300 object=3 pos=150,150,0 yaw=180\n"                       \
    "marker 6005 object=4 pos=120,220,0 wpgroup=1 radius=2 time=3\n"         \
    "marker 6005 object=5 pos=130,230,0 wpgroup=1\n"                         \
    "marker 6088 object=6 pos=140,240,0 number=7 text=LZ\n"                  \
    "organic 5305 object=7 pos=105,205,0 yaw=90 team=1\n"
// The group must be a string literal, since it is joined to its neighbours at compile time.
#define KESTREL_BMS_SOLDIER(group) \
    "organic 4520 object=8 pos=160,260,0 yaw=270 team=2 group=" group " accuracy=50 chancea=40 sight=100\n"

const char* const kBmsDefaultDescription =
    "name Default mission\n"
    "version 17\n"
    KESTREL_BMS_OBJECTS
    KESTREL_BMS_SOLDIER("2")
    "waypoints 1 0,1\n"
    "zone 1 0 500 0 500 -10 10\n"
    "area 1 0 0 0 100 100 50 5\n"
    "area 3 -50 -50 -50 50 50 50 m02.bms\n";

// With the indexes worked out from the lines, the first event covers triggers 1 to 3 and actions 1
// to 3, the second covers trigger 4 and action 4, and the start event has no triggers and action
// 5.
const char* const kBmsEventsDescription =
    "name Events mission\n"
    "version 17\n"
    KESTREL_BMS_OBJECTS
    KESTREL_BMS_SOLDIER("3")
    "waypoints 1 0,1\n"
    "zone 55 300 400 300 400 -10 10\n"
    "zone 56 500 500 0 100 0 0\n"
    "winmessage 1 2\n"
    "winpoints 1 5\n"
    "trigger 4 0 p1=9\n"
    "action 29\n"
    "event\n"
    "trigger 1 4 p1=3 or\n"
    "trigger 2 10 p1=7 p2=55 or\n"
    "trigger 2 10 p1=8 p2=56\n"
    "action 14 p1=1\n"
    "action 12 sub=5 p1=55\n"
    "action 13 sub=5 p1=99\n"
    "event delay=1000\n"
    "trigger 7 19\n"
    "action 5 p1=4 p2=1\n"
    "event start\n"
    "action 6 p1=7\n";

// Resets the mission first, so nothing from an earlier parse survives. Each line is then matched
// against the statements in turn and the first error ends the read, leaving in m what the lines
// before it set. Only the order of event, trigger and action lines ties statements together.
std::string bmswrite_Parse(const std::string& description, BmsWriteMission* m) {
    *m = BmsWriteMission{};
    putText(m->header.data(), 3, "BMS");
    m->header[3] = 17;
    std::stringstream lines(description);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines are counted too, so the number in an error matches the line in
        // the description.
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Everything from '#' on is dropped before the words are split, so a name or info text
        // can't hold that character.
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::stringstream words(line);
        std::string word;
        if (!(words >> word)) continue;
        const std::string at = " on line " + std::to_string(n);
        std::string rest;
        // Skips the blanks after the first word but keeps those inside the rest, which is how
        // "name Default mission" keeps both words. With nothing after the word, rest stays empty.
        std::getline(words >> std::ws, rest);
        if (word == "name") {
            putText(m->header.data() + 4, 64, rest);
            continue;
        }
        if (word == "info") {
            m->info = rest;
            continue;
        }
        // The names of the files the mission's terrain is read from, each
        // in its header field (the load keeps what fits).
        if (word == "terrain" || word == "environment") {
            if (rest.empty()) return "a name" + at;
            if (word == "terrain")
                putText(m->header.data() + 68, 16, rest);
            else
                putText(m->header.data() + 220, 31, rest);
            continue;
        }
        if (word == "version" || word == "flags") {
            int64_t v;
            if (!number(rest, &v)) return "a number " + rest + at;
            if (word == "version") m->header[3] = static_cast<uint8_t>(v);
            else put32(m->header.data() + 136, static_cast<uint32_t>(v));
            continue;
        }
        int kind = -1;
        for (int k = 0; k < 4; ++k)
            if (word == kKinds[k]) kind = k;
        if (kind >= 0) {
            BmsWriteRecord r;
            r.kind = kind;
            std::stringstream fields(rest);
            std::string id;
            int64_t v;
            if (!(fields >> id) || !number(id, &v)) return "an item id" + at;
            put32(r.bytes.data(), static_cast<uint32_t>(v));
            std::string kv;
            // Fields are split at blanks, so a text or label value can't contain one. A key given
            // twice is written twice, and the later value stands.
            while (fields >> kv) {
                const size_t eq = kv.find('=');
                if (eq == std::string::npos) return "no value in " + kv + at;
                if (const std::string e = record_Set(&r, kv.substr(0, eq), kv.substr(eq + 1)); !e.empty())
                    return e + at;
            }
            m->records.push_back(r);
            continue;
        }
        std::stringstream fields(rest);
        std::vector<int64_t> v;
        std::string item;
        std::vector<std::string> items;
        while (fields >> item) items.push_back(item);
        if (word == "event" || word == "trigger" || word == "action") {
            const std::string e = word == "event"     ? event_Parse(items, m)
                                  : word == "trigger" ? trigger_Parse(items, m)
                                                      : action_Parse(items, m);
            if (!e.empty()) return e + at;
            continue;
        }
        if (word == "winmessage" || word == "losemessage" || word == "winpoints") {
            const int base = word == "winmessage" ? 187 : word == "losemessage" ? 195 : 555;
            if (const std::string e = condition_Set(items, base, m); !e.empty()) return e + at;
            continue;
        }
        if (word == "objectives" || word == "lenient") {
            const size_t want = word == "objectives" ? 2 : 1;
            int64_t a = 0, b = 0;
            if (items.size() != want || !number(items[0], &a) || (want == 2 && !number(items[1], &b)))
                return "a number" + at;
            if (word == "lenient") {
                m->header[251] = static_cast<uint8_t>(a);
            } else {
                m->header[262] = static_cast<uint8_t>(a);
                m->header[263] = static_cast<uint8_t>(b);
            }
            continue;
        }
        if (word == "waypoints") {
            int64_t g;
            std::vector<int64_t> markers;
            // A group block is 136 bytes, with the marker count at 4 and the indexes from 8. 32
            // markers fill it exactly (8 + 32 * 4 = 136), and g up to 127 starts the last block at
            // 17272, so both limits keep the writes inside their block.
            if (items.size() != 2 || !number(items[0], &g) || g < 0 || g >= 128 || !numbers(items[1], &markers) ||
                markers.size() > 32)
                return "a waypoint group" + at;
            uint8_t* p = m->waypointGroups.data() + g * 136;
            put32(p + 4, static_cast<uint32_t>(markers.size()));
            for (size_t i = 0; i < markers.size(); ++i) put32(p + 8 + 4 * i, static_cast<uint32_t>(markers[i]));
            continue;
        }
        if (word == "zone") {
            // Takes the id and then six bounds, which the descriptions above give as low and high
            // pairs for each axis. An area line instead gives three lows followed by three highs.
            if (items.size() != 7) return "a zone" + at;
            int64_t z[7];
            for (int i = 0; i < 7; ++i)
                if (!number(items[static_cast<size_t>(i)], &z[i])) return "a zone" + at;
            m->zones.push_back(zone_Record(static_cast<uint32_t>(z[0]), z + 1));
            continue;
        }
        if (word == "area") {
            if (items.size() != 8) return "an area" + at;
            BmsWriteArea a;
            int64_t k;
            if (!number(items[0], &k)) return "an area kind" + at;
            a.kind = static_cast<uint32_t>(k);
            for (int i = 0; i < 6; ++i) {
                int64_t c;
                if (!number(items[static_cast<size_t>(i + 1)], &c)) return "an area box" + at;
                a.box[i] = static_cast<int32_t>(c * 65536);
            }
            int64_t value;
            // Kind 3 keeps its last word as text even when it looks like a number, as with m02.bms
            // in the default mission. Other kinds store a number in the first four bytes and fall
            // back to text when the word is not one. Text is cut at 8 bytes.
            if (a.kind != 3 && number(items[7], &value)) put32(a.value, static_cast<uint32_t>(value));
            else std::memcpy(a.value, items[7].data(), items[7].size() < 8 ? items[7].size() : 8);
            m->areas.push_back(a);
            continue;
        }
        return "no statement " + word + at;
    }
    return "";
}

// Replaces the zones with n copies of one box, 0 to 10 on each axis, numbered from 1. An n of zero
// or less leaves the list empty.
void bmswrite_SetZones(BmsWriteMission* m, int32_t n) {
    m->zones.clear();
    const int64_t box[6] = {0, 10, 0, 10, 0, 10};
    for (int32_t i = 0; i < n; ++i) m->zones.push_back(zone_Record(static_cast<uint32_t>(i + 1), box));
}

// Does the same for areas, each of kind 1 with its three high bounds at 1.0 in 16.16 (0x10000).
void bmswrite_SetAreas(BmsWriteMission* m, int32_t n) {
    m->areas.clear();
    for (int32_t i = 0; i < n; ++i) {
        BmsWriteArea a;
        a.kind = 1;
        a.box[3] = a.box[4] = a.box[5] = 0x10000;
        m->areas.push_back(a);
    }
}

// Works on a copy of the header, so the mission is left unchanged and can be written again. The
// counts go into that copy before it is put out, and the sections follow one another with no
// offsets stored, so their order is the format.
std::vector<uint8_t> bmswrite_Write(const BmsWriteMission& m) {
    std::vector<uint8_t> header = m.header;
    for (int k = 0; k < 4; ++k) {
        int32_t count = 0;
        for (const BmsWriteRecord& r : m.records) count += r.kind == k ? 1 : 0;
        // An override of zero or more replaces the count in the header only. The records below are
        // still all written, so the two can be made to differ on purpose; a negative value means
        // the real count.
        if (m.countOverride[k] >= 0) count = m.countOverride[k];
        put32(header.data() + 164 + 4 * k, static_cast<uint32_t>(count));
    }
    put16(header.data() + 576, static_cast<uint32_t>(m.zones.size()));
    put32(header.data() + 180, static_cast<uint32_t>(m.events.size()));
    put16(header.data() + 578, static_cast<uint32_t>(m.info.size()));
    std::vector<uint8_t> out = header;
    out.insert(out.end(), m.info.begin(), m.info.end());
    // Gathers the records by kind, since the header holds only a count for each. Within a kind
    // they keep the order of the description.
    for (int k = 0; k < 4; ++k)
        for (const BmsWriteRecord& r : m.records)
            if (r.kind == k) out.insert(out.end(), r.bytes.begin(), r.bytes.end());
    out.insert(out.end(), m.waypointGroups.begin(), m.waypointGroups.end());
    // Adds 64 * 32 + 32 * 20 = 2688 zero bytes between the waypoint groups and the zones; resize
    // fills them with zeros.
    out.resize(out.size() + 64 * 32 + 32 * 20);
    for (const std::vector<uint8_t>& z : m.zones) out.insert(out.end(), z.begin(), z.end());
    // The event count is written a second time here, after the one at 180 in the header, together
    // with the trigger and action counts. Events refer to both lists by index, so those must go
    // out in the order they were parsed.
    append32(&out, static_cast<uint32_t>(m.events.size()));
    append32(&out, static_cast<uint32_t>(m.triggers.size()));
    append32(&out, static_cast<uint32_t>(m.actions.size()));
    for (const BmsWriteEvent& e : m.events) {
        const std::vector<uint8_t> b = event_Bytes(e);
        out.insert(out.end(), b.begin(), b.end());
    }
    for (const std::vector<uint8_t>& t : m.triggers) out.insert(out.end(), t.begin(), t.end());
    for (const std::vector<uint8_t>& a : m.actions) out.insert(out.end(), a.begin(), a.end());
    append32(&out, static_cast<uint32_t>(m.areas.size()));
    for (const BmsWriteArea& a : m.areas) {
        // Each area takes 36 bytes: six bounds, the kind, then the 8 value bytes.
        for (int32_t c : a.box) append32(&out, static_cast<uint32_t>(c));
        append32(&out, a.kind);
        out.insert(out.end(), a.value, a.value + 8);
    }
    return out;
}
