// The text form: counted first, then allocated once per kind and filled, so
// a file costs the same few blocks whatever its size.
#include <cstring>

#include "runtime/ascii.h"
#include "runtime/labelcfg_local.h"
#include "runtime/numparse.h"

namespace {

// What a line shows within its first 255 characters.
struct LineScan {
    char head[kConfigFieldMax + 1];
    const char* label = nullptr;  // a label line's name, in head
    size_t labelLength = 0;
    const char* key = nullptr;  // a key line's key, trimmed, and its value, in head
    const char* value = nullptr;
    bool opensBracket = false;  // the line starts with "[": it ends the key lines of the label before it

    explicit LineScan(const char* line) {
        const size_t n = strnlen(line, kConfigFieldMax);
        std::memcpy(head, line, n);
        head[n] = 0;
        if (head[0] == '[') {
            opensBracket = true;
            labelLength = std::strspn(head + 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789");
            if (labelLength > 0) label = head + 1;
            return;
        }
        // key "=" value: a key without ";" and a value up to ";", neither empty.
        const size_t k = std::strcspn(head, ";\n\r=");
        if (k == 0 || head[k] != '=') return;
        char* v = head + k + 1;
        const size_t vn = std::strcspn(v, "\n\r;");
        if (vn == 0) return;
        v[vn] = 0;
        char* start = head;
        while (*start == ' ') ++start;
        char* end = head + k;
        while (end > start && end[-1] == ' ') --end;
        *end = 0;
        key = start;
        value = v;
    }
};

bool isSeparator(char c) { return c == ',' || c == ' '; }

// Calls fn(item, length) for every item of a value.
template <typename Fn>
void forEachItem(const char* value, Fn fn) {
    for (const char* p = value; *p;) {
        while (isSeparator(*p)) ++p;
        const char* start = p;
        while (*p && !isSeparator(*p)) ++p;
        if (p > start) fn(start, static_cast<size_t>(p - start));
    }
}

// Lines end at a line feed, the carriage return before one belonging to the
// line end. A carriage return and line feed become a line feed and a zero,
// a lone line feed a zero, so each line is a zero-terminated text and the
// next starts after its zero. Tabs count as blanks; zero bytes, which no
// text file holds, become blanks so that they cannot end a line early. The
// line feed after the data ends the last line.
int32_t splitLines(char* text, uint32_t size) {
    int32_t lines = 1;
    for (uint32_t i = 0; i <= size; ++i) {
        char& c = text[i];
        if (i < size && (c == 0 || c == '\t')) c = ' ';
        if (c != '\n') continue;
        if (i > 0 && text[i - 1] == '\r') text[i - 1] = '\n';
        c = 0;
        if (i < size) ++lines;
    }
    return lines;
}

// Every line in order with the label whose key lines it is among (-1 for
// none): fn(scan, line, number, label, next line or none). A label line
// comes with its own index.
template <typename Fn>
void walkLines(LabelConfig* c, Fn fn) {
    char* line = c->text;
    const char* end = c->text + c->size + 2;
    int32_t label = -1, labels = 0;
    for (int32_t number = 1; number <= c->lineCount && line < end; ++number) {
        char* next = line + std::strlen(line) + 1;
        const LineScan s(line);
        if (s.opensBracket) label = s.label ? labels++ : -1;
        fn(s, line, number, label, number < c->lineCount && next < end ? next : nullptr);
        line = next;
    }
}

void storeItem(ConfigData* d, const char* item, char** texts) {
    d->type = config_ClassifyValue(item);
    if (d->type == kConfigTypeInteger) {
        d->intValue = num_ParseInt(item);
    } else if (d->type == kConfigTypeReal) {
        d->realValue = num_ParseFloat(item);
    } else {
        const size_t length = std::strlen(item);
        std::memcpy(*texts, item, length + 1);
        d->textValue = *texts;
        d->type = kConfigDataText;
        *texts += length + 1;
    }
}

}  // namespace

int32_t config_BuildText(LabelConfig* c) {
    c->lineCount = splitLines(c->text, c->size);

    uint64_t nameBytes = 0;
    walkLines(c, [&](const LineScan& s, char*, int32_t, int32_t, char*) {
        if (!s.label) return;
        ++c->labelCount;
        nameBytes += s.labelLength + 1;
    });
    if (c->labelCount == 0) return 1;
    c->labels = static_cast<ConfigLabel*>(config_TempBlock(
        uint64_t{sizeof(ConfigLabel)} * static_cast<uint32_t>(c->labelCount), "config labels"));
    c->labelStrings = static_cast<char*>(config_TempBlock(nameBytes, "label strings"));
    if (!c->labels || !c->labelStrings) return 0;

    // Names and first lines; the key lines of each label.
    char* names = c->labelStrings;
    uint64_t keyBytes = 0;
    walkLines(c, [&](const LineScan& s, char*, int32_t number, int32_t label, char* next) {
        if (label < 0) return;
        ConfigLabel& l = c->labels[label];
        if (s.label) {
            l.name = names;
            for (size_t i = 0; i < s.labelLength; ++i) names[i] = ascii_Lower(s.label[i]);
            names += s.labelLength + 1;
            l.firstLine = number + 1;
            l.firstLineText = next;
        } else if (s.key) {
            ++l.elementCount;
            keyBytes += std::strlen(s.key) + 1;
        }
    });
    uint64_t elementCount = 0;
    for (int32_t i = 0; i < c->labelCount; ++i) elementCount += uint64_t{1} + c->labels[i].elementCount;
    c->elements = static_cast<ConfigElement*>(
        config_TempBlock(sizeof(ConfigElement) * elementCount, "element structs"));
    c->elementStrings = static_cast<char*>(config_TempBlock(keyBytes, "element strings"));
    if (!c->elements || (keyBytes > 0 && !c->elementStrings)) return 0;
    ConfigElement* at = c->elements;
    for (int32_t i = 0; i < c->labelCount; ++i) {
        c->labels[i].elements = at;
        at += c->labels[i].elementCount + 1;
    }

    // The elements in line order; the items of their values.
    char* keys = c->elementStrings;
    ConfigElement* fill = nullptr;
    uint64_t itemCount = 0, textBytes = 0;
    walkLines(c, [&](const LineScan& s, char* line, int32_t number, int32_t label, char*) {
        if (s.label) fill = c->labels[label].elements;
        if (!s.key || label < 0) return;
        const size_t keyLength = std::strlen(s.key);
        std::memcpy(keys, s.key, keyLength + 1);
        fill->key = keys;
        keys += keyLength + 1;
        fill->line = number;
        fill->lineText = line;
        forEachItem(s.value, [&](const char* item, size_t length) {
            ++fill->dataCount;
            char text[kConfigFieldMax + 1];
            std::memcpy(text, item, length);
            text[length] = 0;
            if (config_ClassifyValue(text) == kConfigTypeText) textBytes += length + 1;
        });
        itemCount += static_cast<uint32_t>(fill->dataCount);
        ++fill;
    });
    if (itemCount == 0) return 1;
    c->data = static_cast<ConfigData*>(config_TempBlock(sizeof(ConfigData) * itemCount, "data structs"));
    c->dataStrings = static_cast<char*>(config_TempBlock(textBytes, "data strings"));
    if (!c->data || (textBytes > 0 && !c->dataStrings)) return 0;

    // The items, each element's from its own key line.
    ConfigData* d = c->data;
    char* texts = c->dataStrings;
    for (int32_t i = 0; i < c->labelCount; ++i) {
        ConfigLabel& l = c->labels[i];
        for (int32_t j = 0; j < l.elementCount; ++j) {
            ConfigElement& e = l.elements[j];
            if (e.dataCount == 0) continue;
            e.data = d;
            const LineScan s(e.lineText);
            int32_t position = 0;
            forEachItem(s.value, [&](const char* item, size_t length) {
                char text[kConfigFieldMax + 1];
                std::memcpy(text, item, length);
                text[length] = 0;
                d->position = ++position;
                d->labelName = l.name;
                d->keyName = e.key;
                storeItem(d++, text, &texts);
            });
        }
    }
    return 1;
}
