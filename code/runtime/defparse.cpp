/*
 * Reads definition text of the form [name] { key = items; ... } into sections that are then
 * queried by key. defparse_ReadSections finds each bracketed name and hands the stream to the
 * DefSection constructor, which consumes it through the closing brace, so the two share one read
 * position. The body is cut at semicolons, each statement at its equals sign and each value into
 * items. The getters all go through firstItems, which answers 0 and leaves the output alone when
 * the key is missing or has too few items.
 */
#include "runtime/defparse.h"

#include <algorithm>
#include <cstring>

#include "runtime/numparse.h"

namespace {

constexpr size_t kNameMax = 1023;
constexpr size_t kKeyMax = 511;
constexpr size_t kItemMax = 511;

bool startsStatement(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '+';
}

// Tabs are cut only at the end. Keys and items already start at a character the scan accepted, so
// this shows only in section names.
std::string trimmed(const std::string& s) {
    size_t start = 0, end = s.size();
    while (start < end && s[start] == ' ') ++start;
    while (end > start && (s[end - 1] == ' ' || s[end - 1] == '\t')) --end;
    return s.substr(start, end - start);
}

// Both numbers are worked out for every item, whatever its text, because the wanted type is known
// only when a getter asks.
void addItem(std::vector<DefValue>* items, std::string text) {
    DefValue v;
    v.text = trimmed(text);
    v.intValue = num_ParseInt(v.text.c_str());
    v.floatValue = num_ParseFloat(v.text.c_str());
    items->push_back(std::move(v));
}

// The items of a value; false when one was too long (the rest is lost).
bool splitValue(const std::string& value, std::vector<DefValue>* items) {
    // Only the first quote counts: plain items are taken before it, then one quoted item, and what
    // follows the closing quote is ignored. The value 1, 2, "a b" gives three items, the last with
    // its quote marks kept.
    const size_t quote = value.find('"');
    const size_t plainEnd = quote == std::string::npos ? value.size() : quote;
    for (size_t p = 0;;) {
        while (p < plainEnd && !startsStatement(value[p])) ++p;
        if (p >= plainEnd) break;
        size_t end = value.find(',', p);
        // A comma inside the quoted text must not end a plain item.
        if (end == std::string::npos || end > plainEnd) end = plainEnd;
        if (end - p > kItemMax) {
            addItem(items, value.substr(p, kItemMax));
            return false;
        }
        addItem(items, value.substr(p, end - p));
        p = end;
    }
    if (quote == std::string::npos) return true;
    const size_t close = value.find('"', quote + 1);
    // Without a closing quote the item runs to the end of the value.
    const size_t length = close == std::string::npos ? value.size() - quote : close - quote + 1;
    addItem(items, value.substr(quote, std::min(length, kItemMax)));
    return length <= kItemMax;
}

// key "=" value up to the end of its line; a statement without "=" says
// nothing.
void addStatement(const std::string& statement, std::map<std::string, DefValueList>* keys) {
    const size_t equals = statement.find('=');
    if (equals == std::string::npos) return;
    DefValueList list;
    if (equals > kKeyMax) {
        // A key this long is stored cut and with no items, so every getter fails on it.
        list.key = trimmed(statement.substr(0, kKeyMax));
    } else {
        list.key = trimmed(statement.substr(0, equals));
        // In "speed = 10" the equals sign is at 6 and the value starts at 8. The clamp keeps
        // substr from throwing when the statement ends at the equals sign.
        const size_t valueAt = std::min(equals + 2, statement.size());  // the character after "=" is skipped
        const size_t lineEnd = statement.find_first_of("\r\n", valueAt);
        splitValue(
            statement.substr(valueAt, lineEnd == std::string::npos ? std::string::npos : lineEnd - valueAt),
            &list.items);
    }
    // A key given twice keeps only its last list.
    std::string key = list.key;
    (*keys)[key] = std::move(list);
}

template <typename T>
int32_t firstItems(const DefSection& s, const std::string& key, size_t count, T read) {
    const DefValueList* list = s.FindValues(key);
    if (!list || list->items.size() < count) return 0;
    read(list->items);
    return 1;
}

}  // namespace

DefSection::DefSection(std::string sectionName, std::istream& stream) : name(trimmed(sectionName)) {
    // Everything before the opening brace is dropped, even another bracketed name. At the end of
    // the stream the section simply has no keys.
    for (int c; (c = stream.get()) != std::char_traits<char>::eof() && c != '{';) {
    }
    std::string body;
    for (int c; (c = stream.get()) != std::char_traits<char>::eof() && c != '}';)
        body += static_cast<char>(c);
    for (size_t p = 0; p < body.size();) {
        while (p < body.size() && !startsStatement(body[p])) ++p;
        if (p >= body.size()) break;
        // Quotes are not looked at here, so a semicolon inside quoted text ends the statement too.
        size_t end = body.find(';', p);
        if (end == std::string::npos) end = body.size();
        addStatement(body.substr(p, end - p), &keys);
        p = end + 1;
    }
}

// The pointer goes into the section's own map and is valid only while that section lives.
const DefValueList* DefSection::FindValues(const std::string& key) const {
    const auto it = keys.find(key);
    return it == keys.end() ? nullptr : &it->second;
}

int32_t DefSection::GetInt(const std::string& key, int32_t* out) const {
    return firstItems(*this, key, 1, [&](const std::vector<DefValue>& v) { *out = v[0].intValue; });
}

int32_t DefSection::GetFloat(const std::string& key, float* out) const {
    return firstItems(*this, key, 1, [&](const std::vector<DefValue>& v) { *out = v[0].floatValue; });
}

int32_t DefSection::GetFloat3(const std::string& key, float out[3]) const {
    return firstItems(*this, key, 3, [&](const std::vector<DefValue>& v) {
        for (int i = 0; i < 3; ++i) out[i] = v[i].floatValue;
    });
}

int32_t DefSection::GetColor(const std::string& key, uint32_t* out) const {
    return firstItems(*this, key, 3, [&](const std::vector<DefValue>& v) {
        // Packs three items with the first on top: 255, 128, 0 gives 0xFF8000. Only the third is
        // masked, so the first two must be 0 to 255.
        const auto first = static_cast<uint32_t>(v[0].intValue),
                   second = static_cast<uint32_t>(v[1].intValue);
        *out = (((first << 8) | second) << 8) | (static_cast<uint32_t>(v[2].intValue) & 255u);
    });
}

int32_t DefSection::GetString(const std::string& key, char* out, size_t outSize) const {
    if (!out || outSize == 0) return 0;
    return firstItems(*this, key, 1, [&](const std::vector<DefValue>& v) {
        // Longer text is cut to leave room for the zero: "abc" with its quotes into 4 bytes leaves
        // the opening quote, a and b.
        const size_t n = std::min(v[0].text.size(), outSize - 1);
        std::memcpy(out, v[0].text.data(), n);
        out[n] = 0;
    });
}

// Sections completed before an early return stay in out, and text outside sections is skipped.
std::vector<DefSection>& defparse_ReadSections(std::vector<DefSection>& out, std::istream& stream) {
    out.clear();
    const int eof = std::char_traits<char>::eof();
    for (int c; (c = stream.get()) != eof;) {
        if (c != '[') continue;
        std::string name;
        while ((c = stream.get()) != eof && c != ']') {
            if (name.size() == kNameMax) return out;  // too long: the rest of the stream is lost
            name += static_cast<char>(c);
        }
        if (c == eof) return out;
        stream.get();  // the character after "]", unread
        out.emplace_back(std::move(name), stream);
    }
    return out;
}
