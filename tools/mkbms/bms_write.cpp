// The mission-file writer.
#include "mkbms/bms_write.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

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

bool number(const std::string& text, int64_t* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 0);
    if (*end != '\0') return false;
    *out = v;
    return true;
}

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
const Field kFields[] = {
    {"object", 8, 4},     {"flags", 12, 4},    {"radius", 28, 4},   {"accuracy", 32, 4}, {"chancea", 36, 4},
    {"chanceb", 40, 4},   {"close", 44, 4},    {"sight", 48, 4},    {"yaw", 52, 2},      {"pitch", 54, 2},
    {"time", 58, 2},      {"alert", 66, 1},    {"team", 67, 1},     {"maxplayers", 68, 1}, {"minplayers", 69, 1},
    {"group", 72, 1},     {"goal", 73, 1},     {"goalindex", 74, 1}, {"number", 74, 1},  {"tag", 76, 1},
    {"reaction", 84, 4},  {"wpgroup", 88, 4},  {"event", 149, 1},   {"engage", 156, 4}, {"namenumber", 4, 4},
};

std::string record_Set(BmsWriteRecord* r, const std::string& key, const std::string& value) {
    uint8_t* b = r->bytes.data();
    if (key == "pos") {
        std::vector<int64_t> v;
        if (!numbers(value, &v) || v.size() != 3) return "a position of " + value;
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

std::vector<uint8_t> zone_Record(uint32_t id, const int64_t* box) {
    std::vector<uint8_t> z(32);
    put32(z.data(), id);
    for (int i = 0; i < 6; ++i) put32(z.data() + 4 + 4 * i, static_cast<uint32_t>(box[i] * 65536));
    return z;
}

const char* const kKinds[4] = {"item", "decoration", "marker", "organic"};

}  // namespace

const char* const kBmsDefaultDescription =
    "name Default mission\n"
    "version 17\n"
    "item 4100 object=1 pos=100,200,0 yaw=90 team=1 group=1\n"
    "item 4200 object=2 pos=110,200,0 yaw=0\n"
    "decoration 4300 object=3 pos=150,150,0 yaw=180\n"
    "marker 6005 object=4 pos=120,220,0 wpgroup=1 radius=2 time=3\n"
    "marker 6005 object=5 pos=130,230,0 wpgroup=1\n"
    "marker 6088 object=6 pos=140,240,0 number=7 text=LZ\n"
    "organic 5305 object=7 pos=105,205,0 yaw=90 team=1\n"
    "organic 4520 object=8 pos=160,260,0 yaw=270 team=2 group=2 accuracy=50 chancea=40 sight=100\n"
    "waypoints 1 0,1\n"
    "zone 1 0 500 0 500 -10 10\n"
    "area 1 0 0 0 100 100 50 5\n"
    "area 3 -50 -50 -50 50 50 50 m02.bms\n";

std::string bmswrite_Parse(const std::string& description, BmsWriteMission* m) {
    *m = BmsWriteMission{};
    putText(m->header.data(), 3, "BMS");
    m->header[3] = 17;
    std::stringstream lines(description);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::stringstream words(line);
        std::string word;
        if (!(words >> word)) continue;
        const std::string at = " on line " + std::to_string(n);
        std::string rest;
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
        if (word == "waypoints") {
            int64_t g;
            std::vector<int64_t> markers;
            if (items.size() != 2 || !number(items[0], &g) || g < 0 || g >= 128 || !numbers(items[1], &markers) ||
                markers.size() > 32)
                return "a waypoint group" + at;
            uint8_t* p = m->waypointGroups.data() + g * 136;
            put32(p + 4, static_cast<uint32_t>(markers.size()));
            for (size_t i = 0; i < markers.size(); ++i) put32(p + 8 + 4 * i, static_cast<uint32_t>(markers[i]));
            continue;
        }
        if (word == "zone") {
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
            if (a.kind != 3 && number(items[7], &value)) put32(a.value, static_cast<uint32_t>(value));
            else std::memcpy(a.value, items[7].data(), items[7].size() < 8 ? items[7].size() : 8);
            m->areas.push_back(a);
            continue;
        }
        return "no statement " + word + at;
    }
    return "";
}

void bmswrite_SetZones(BmsWriteMission* m, int32_t n) {
    m->zones.clear();
    const int64_t box[6] = {0, 10, 0, 10, 0, 10};
    for (int32_t i = 0; i < n; ++i) m->zones.push_back(zone_Record(static_cast<uint32_t>(i + 1), box));
}

void bmswrite_SetAreas(BmsWriteMission* m, int32_t n) {
    m->areas.clear();
    for (int32_t i = 0; i < n; ++i) {
        BmsWriteArea a;
        a.kind = 1;
        a.box[3] = a.box[4] = a.box[5] = 0x10000;
        m->areas.push_back(a);
    }
}

std::vector<uint8_t> bmswrite_Write(const BmsWriteMission& m) {
    std::vector<uint8_t> header = m.header;
    for (int k = 0; k < 4; ++k) {
        int32_t count = 0;
        for (const BmsWriteRecord& r : m.records) count += r.kind == k ? 1 : 0;
        if (m.countOverride[k] >= 0) count = m.countOverride[k];
        put32(header.data() + 164 + 4 * k, static_cast<uint32_t>(count));
    }
    put16(header.data() + 576, static_cast<uint32_t>(m.zones.size()));
    put16(header.data() + 578, static_cast<uint32_t>(m.info.size()));
    std::vector<uint8_t> out = header;
    out.insert(out.end(), m.info.begin(), m.info.end());
    for (int k = 0; k < 4; ++k)
        for (const BmsWriteRecord& r : m.records)
            if (r.kind == k) out.insert(out.end(), r.bytes.begin(), r.bytes.end());
    out.insert(out.end(), m.waypointGroups.begin(), m.waypointGroups.end());
    out.resize(out.size() + 64 * 32 + 32 * 20);
    for (const std::vector<uint8_t>& z : m.zones) out.insert(out.end(), z.begin(), z.end());
    for (int i = 0; i < 3; ++i) append32(&out, 0);  // no events, triggers or actions
    append32(&out, static_cast<uint32_t>(m.areas.size()));
    for (const BmsWriteArea& a : m.areas) {
        for (int32_t c : a.box) append32(&out, static_cast<uint32_t>(c));
        append32(&out, a.kind);
        out.insert(out.end(), a.value, a.value + 8);
    }
    return out;
}
