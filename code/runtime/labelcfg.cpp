// The label configuration's loader from memory and its lookups; the two
// forms are built in labelcfg_text.cpp and labelcfg_cbin.cpp, and a file is
// read in labelcfg_file.cpp, so that the rest needs the heaps alone.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "runtime/ascii.h"
#include "runtime/labelcfg_cbin_layout.h"
#include "runtime/labelcfg_local.h"
#include "runtime/math_fixed.h"
#include "runtime/mem.h"

LabelConfig config_Global;

namespace {

// True outside the label's own records. A match on the last element leaves nextElement on the zero
// record, and a compiled label without keys has no elements at all; both count as the end here.
bool isTerminator(const ConfigLabel* label, const ConfigElement* e) {
    return e < label->elements || e >= label->elements + label->elementCount;
}

// The next element with that key from the label's position, which moves to
// it; none at the end or at an element without items.
ConfigElement* findElement(const char* key, LabelConfig* config) {
    ConfigLabel* label = config->parsed ? config->currentLabel : nullptr;
    if (!label || !key) return nullptr;
    // After a match the search goes on behind it, so a repeated key gives its elements one after
    // another. With keys A, B, A, two searches for A find the first and the third element, and B
    // can then no longer be found without selecting the label again.
    ConfigElement* e = label->nextElement ? label->nextElement : label->currentElement;
    for (; e && !isTerminator(label, e) && e->data; ++e) {
        if (!ascii_SameIgnoringCase(e->key, key)) continue;
        // The position moves only on a match; a failed search leaves it alone, so the caller can
        // still try another key from the same place.
        label->currentElement = e;
        label->nextElement = e + 1;
        return e;
    }
    return nullptr;
}

// Reals get six decimals, so 1.5 becomes "1.500000". A text longer than the buffer is cut and
// still zero-terminated.
void formatItem(const ConfigData& d, char* out, size_t size) {
    if (d.type == kConfigTypeInteger)
        std::snprintf(out, size, "%d", d.intValue);
    else if (d.type == kConfigTypeReal)
        std::snprintf(out, size, "%f", static_cast<double>(d.realValue));
    else
        std::snprintf(out, size, "%s", d.textValue ? d.textValue : "");
}

int32_t integerOf(const ConfigData& d) {
    if (d.type == kConfigTypeInteger) return d.intValue;
    return d.type == kConfigTypeReal ? math_TruncToInt(d.realValue) : 0;
}

// At most bufferSize - 1 characters, trailing blanks removed.
void copyOut(const char* text, char* buffer, int32_t bufferSize) {
    if (!buffer || bufferSize <= 0) return;
    // The length is limited before blanks are trimmed, so a blank at the cut goes too: "AB CD"
    // into 4 bytes is cut to "AB " and stored as "AB".
    size_t n = strnlen(text, static_cast<size_t>(bufferSize) - 1);
    while (n > 0 && text[n - 1] == ' ') --n;
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
}

// Four bytes cover either result type, and all zero bits read as integer 0 and as real 0.0 alike.
void clearResult(void* result) {
    if (result) std::memset(result, 0, 4);
}

int32_t readItem(const ConfigElement* e, char* buffer, int32_t bufferSize, void* result, int32_t resultType,
                 int32_t item) {
    // This also covers an element without items, whose data is null: with dataCount 0 no item
    // number passes.
    if (item < 1 || item > e->dataCount) return 0;
    const ConfigData& d = e->data[item - 1];
    char text[kConfigFieldMax + 1];
    formatItem(d, text, sizeof text);
    copyOut(text, buffer, bufferSize);
    if (result && resultType == kConfigTypeReal) {
        const float f = d.type == kConfigTypeInteger ? static_cast<float>(d.intValue)
                        : d.type == kConfigTypeReal  ? d.realValue
                                                     : 0.0f;
        // result is untyped, so the bytes are copied rather than written through a cast pointer.
        std::memcpy(result, &f, sizeof f);
    } else if (result) {
        const int32_t i = integerOf(d);
        std::memcpy(result, &i, sizeof i);
    }
    return 1;
}

}  // namespace

// Drops what the configuration held, then gives it a zeroed text block of size + 2 bytes. The
// caller must fill the first size bytes before config_Build; the line feed and the zero behind
// them end the last line and the text. size must be at most 0xFFFFFFFF - 2, or the sum wraps.
char* config_TakeText(uint32_t size, const char* name, LabelConfig* config) {
    if (config->text || config->parsed) config_Free(config);
    char* text = static_cast<char*>(mem_SysAlloc(size + 2));
    if (!text) return nullptr;
    mem_SetBlockName(text, name);
    std::memset(text, 0, size + 2);
    text[size] = '\n';
    config->text = text;
    config->size = size;
    return text;
}

int32_t config_Build(LabelConfig* config) {
    const bool compiled = config->size >= 4 && std::memcmp(config->text, kCbinMagic, sizeof kCbinMagic) == 0;
    const int32_t ok = compiled ? config_BuildCompiled(config) : config_BuildText(config);
    // A builder may fail with some blocks already hung on the configuration; config_Free releases
    // those and the text, so the builder need not.
    if (!ok) {
        config_Free(config);
        return 0;
    }
    config->isCompiled = compiled ? 1 : 0;
    config->parsed = 1;
    return 1;
}

// Takes a 64-bit size so that a record count times a record size can be tested before it is
// narrowed to the allocator's 32 bits. A size of 0 also gives null, so callers test their count
// before they take null for a failure.
void* config_TempBlock(uint64_t size, const char* name) {
    if (size == 0 || size > 0xFFFFFFFFu) return nullptr;
    void* p = mem_TempAlloc(static_cast<uint32_t>(size), name);
    if (p) std::memset(p, 0, size);
    return p;
}

int32_t config_LoadMemory(const void* bytes, uint32_t size, const char* name, LabelConfig* config) {
    if (!config || !bytes || size == 0 || size > 0xFFFFFFFFu - 2) return 0;
    char* text = config_TakeText(size, name, config);
    if (!text) return 0;
    std::memcpy(text, bytes, size);
    return config_Build(config);
}

int32_t config_Free(LabelConfig* config) {
    if (!config) return 0;
    for (void* p : {static_cast<void*>(config->labels), static_cast<void*>(config->elements),
                    static_cast<void*>(config->data), static_cast<void*>(config->labelStrings),
                    static_cast<void*>(config->elementStrings), static_cast<void*>(config->dataStrings)})
        if (p) mem_TempFree(p);
    if (config->text) mem_SysFree(config->text);
    *config = LabelConfig{};
    // With every pointer back to null, freeing the same configuration again releases nothing.
    return 1;
}

int32_t config_SelectLabel(const char* label, LabelConfig* config) {
    if (!config) return 0;
    // Cleared before the search, so that after a failed selection lookups return 0 instead of
    // reading from the label chosen earlier.
    config->currentLabel = nullptr;
    if (!config->parsed || !label) return 0;
    // The whole name: a label line holds up to 254 characters, and a cut
    // name would find the label named by its first part.
    for (int32_t i = 0; i < config->labelCount; ++i) {
        ConfigLabel* l = &config->labels[i];
        if (!ascii_SameIgnoringCase(l->name, label)) continue;
        // Selecting the current label again therefore rewinds it, and keys already passed can be
        // read once more.
        l->currentElement = l->elements;
        l->nextElement = nullptr;
        config->currentLabel = l;
        return 1;
    }
    return 0;
}

int32_t config_GetValue(const char* key, char* buffer, int32_t bufferSize, void* result, int32_t resultType,
                        int32_t item, LabelConfig* config) {
    clearResult(result);
    if (item < 1 || !config) return 0;
    const ConfigElement* e = findElement(key, config);
    return e ? readItem(e, buffer, bufferSize, result, resultType, item) : 0;
}

int32_t config_GetValueAt(const char* key, char* buffer, int32_t bufferSize, void* result, int32_t resultType,
                          int32_t item, LabelConfig* config) {
    // Does not search or move the position, so after config_GetValue has read item 1 of a key,
    // items 2 and 3 of the same element can be read here. Right after a selection the current
    // element is the label's first one, which is read if its key matches.
    clearResult(result);
    const ConfigLabel* label = config && config->parsed ? config->currentLabel : nullptr;
    if (!label || !key) return 0;
    const ConfigElement* e = label->currentElement;
    if (!e || isTerminator(label, e) || !ascii_SameIgnoringCase(e->key, key)) return 0;
    return readItem(e, buffer, bufferSize, result, resultType, item);
}

int32_t config_GetLine(const char* key, char* buffer, int32_t bufferSize, int32_t* intResult,
                       LabelConfig* config) {
    if (intResult) *intResult = 0;
    const ConfigElement* e = config ? findElement(key, config) : nullptr;
    if (!e) return 0;
    char line[kConfigFieldMax + 1] = {};
    size_t used = 0;
    for (int32_t i = 0; i < e->dataCount && used < kConfigFieldMax; ++i) {
        char item[kConfigFieldMax + 1];
        formatItem(e->data[i], item, sizeof item);
        const int n = std::snprintf(line + used, sizeof line - used, i == 0 ? "%s" : ", %s", item);
        // snprintf returns the length it wanted, not the length it wrote, so the sum is capped at
        // the field limit; reaching it ends the loop. Items 1, 2.5 and x give "1, 2.500000, x".
        used = n < 0 ? used : std::min(used + static_cast<size_t>(n), static_cast<size_t>(kConfigFieldMax));
    }
    copyOut(line, buffer, bufferSize);
    if (intResult && e->dataCount > 0) *intResult = integerOf(e->data[0]);
    return 1;
}

int32_t config_GetLabelValue(const char* label, const char* key, char* buffer, int32_t bufferSize,
                             void* result, int32_t resultType, int32_t item, LabelConfig* config) {
    // config_GetValue clears the result too, but it is not reached when the label is missing.
    clearResult(result);
    if (!config_SelectLabel(label, config)) return 0;
    return config_GetValue(key, buffer, bufferSize, result, resultType, item, config);
}

// Works in two passes: up to the first digit it accepts blanks, one sign and one point, and from
// there on digits and a single point. So "-.5" and "1." are real and "+ 12" is an integer, while
// "1.2.3", "1-2" and "12 " with its trailing blank are text.
int32_t config_ClassifyValue(const char* text) {
    if (!text || !*text) return kConfigTypeText;
    const char* p = text;
    bool sign = false, dot = false;
    for (; *p < '0' || *p > '9'; ++p) {
        if (*p == ' ' && !dot) continue;
        if ((*p == '+' || *p == '-') && !sign) {
            sign = true;
        } else if (*p == '.' && !dot) {
            dot = true;
        } else {
            return kConfigTypeText;  // also the end of a text without digits
        }
    }
    for (; *p; ++p) {
        if (*p >= '0' && *p <= '9') continue;
        // p[-1] lies inside the text, since this loop starts on a digit and passes it before it
        // can get here.
        if (*p != '.' || dot || p[-1] < '0' || p[-1] > '9') return kConfigTypeText;
        dot = true;
    }
    return dot ? kConfigTypeReal : kConfigTypeInteger;
}

int32_t config_FreeGlobal() { return config_Free(&config_Global); }
int32_t config_SelectLabelGlobal(const char* label) { return config_SelectLabel(label, &config_Global); }

int32_t config_GetLabelLineGlobal(const char* label, const char* key, char* buffer, int32_t bufferSize,
                                  int32_t* intResult) {
    if (intResult) *intResult = 0;
    if (!config_SelectLabel(label, &config_Global)) return 0;
    return config_GetLine(key, buffer, bufferSize, intResult, &config_Global);
}

int32_t config_GetValueAtGlobal(const char* key, char* buffer, int32_t bufferSize, void* result,
                                int32_t resultType, int32_t item) {
    return config_GetValueAt(key, buffer, bufferSize, result, resultType, item, &config_Global);
}

int32_t config_GetValueGlobal(const char* key, char* buffer, int32_t bufferSize, void* result,
                              int32_t resultType, int32_t item) {
    return config_GetValue(key, buffer, bufferSize, result, resultType, item, &config_Global);
}

int32_t config_GetLabelValueGlobal(const char* label, const char* key, char* buffer, int32_t bufferSize,
                                   void* result, int32_t resultType, int32_t item) {
    return config_GetLabelValue(label, key, buffer, bufferSize, result, resultType, item, &config_Global);
}
