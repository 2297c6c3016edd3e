// The compiled form: checked whole before anything is allocated, then built
// with the strings used in place.
#include <cstring>

#include "runtime/ascii.h"
#include "runtime/labelcfg_cbin_layout.h"
#include "runtime/labelcfg_local.h"
#include "runtime/le32.h"
#include "runtime/mem.h"
#include "runtime/pff.h"

namespace {

constexpr uint32_t kLabelsAt = kCbinHeaderBytes;
constexpr uint32_t kRecordBytes = kCbinRecordBytes;

struct Compiled {
    const uint8_t* bytes;
    uint32_t stringsAt, stringsSize, stringCount, labelCount;
    uint64_t elementsAt, dataAt;       // the first element and data records
    uint64_t elementTotal, dataTotal;  // records in memory: elements with their zero records, items

    // Does no range check: the caller must first have shown that the four bytes at this offset lie
    // in the file.
    uint32_t word(uint64_t at) const { return le32_Read(bytes + at); }
    bool validString(uint32_t n) const { return n >= 1 && n <= stringCount; }
};

// The records and every count in them lie before the string area.
bool checkRecords(Compiled* f) {
    // Offsets and products are kept in 64 bits, so a huge count from the file cannot wrap round
    // and pass a comparison.
    const uint64_t recordsEnd = f->stringsAt;
    if (kLabelsAt + uint64_t{kRecordBytes} * f->labelCount > recordsEnd) return false;
    // The element records follow the label records directly: with a 24-byte header, 8-byte records
    // and 2 labels they start at 40.
    f->elementsAt = kLabelsAt + uint64_t{kRecordBytes} * f->labelCount;
    uint64_t at = f->elementsAt;
    for (uint32_t i = 0; i < f->labelCount; ++i) {
        const uint64_t label = kLabelsAt + uint64_t{kRecordBytes} * i;
        if (!f->validString(f->word(label))) return false;
        const uint32_t elements = f->word(label + 4);
        if (elements == 0) continue;
        const uint64_t records = uint64_t{elements} + 1;
        // Tested before any of these records is read. A label with 3 elements takes 4 records, the
        // fourth being the zero one.
        if (at + kRecordBytes * records > recordsEnd) return false;
        for (uint64_t j = 0; j < elements; ++j)
            if (!f->validString(f->word(at + kRecordBytes * j))) return false;
        const uint64_t last = at + kRecordBytes * elements;
        if (f->word(last) != 0 || f->word(last + 4) != 0) return false;
        at += kRecordBytes * records;
        f->elementTotal += records;
    }
    f->dataAt = at;
    // The data records start where the elements end, so this second pass needs the first one
    // finished. It runs over the zero records too; their count of 0 adds nothing.
    for (uint64_t e = 0; e < f->elementTotal; ++e) {
        const uint32_t items = f->word(f->elementsAt + kRecordBytes * e + 4);
        if (at + uint64_t{kRecordBytes} * items > recordsEnd) return false;
        for (uint32_t k = 0; k < items; ++k, at += kRecordBytes) {
            const uint32_t type = f->word(at + 4);
            // The text bit is tested before the other types, in the same order as when the records
            // are built, so a value used as a string number there has been checked here.
            if (type & kConfigDataText) {
                if (!f->validString(f->word(at))) return false;
            } else if (type != kConfigTypeInteger && type != kConfigTypeReal) {
                return false;
            }
        }
        f->dataTotal += items;
    }
    return true;
}

}  // namespace

int32_t config_BuildCompiled(LabelConfig* c) {
    auto* bytes = reinterpret_cast<uint8_t*>(c->text);
    if (c->size < kLabelsAt) return 0;
    Compiled f{};
    f.bytes = bytes;
    f.stringsAt = f.word(kCbinStringsAtField);
    f.stringsSize = f.word(kCbinStringsSizeField);
    f.stringCount = f.word(kCbinStringCountField);
    const uint64_t stringsEnd = uint64_t{f.stringsAt} + f.stringsSize;
    // Each string takes at least its closing zero, so there cannot be more strings than bytes in
    // the area; this also bounds the address table by the file's size.
    if (f.stringsAt < kLabelsAt || stringsEnd > c->size || f.stringCount > f.stringsSize) return 0;
    // Unscrambles in place, so the label count and the records can be read only after this. The
    // fields used so far lie in front of the scrambled part, and the checks above keep the length
    // inside the file.
    pff_Scramble(bytes + kCbinScrambledFrom, static_cast<uint32_t>(stringsEnd - kCbinScrambledFrom),
                 f.word(kCbinSeedField));
    f.labelCount = f.word(kCbinLabelCountField);
    if (!checkRecords(&f)) return 0;

    // The string numbers' addresses, each string ending inside the area.
    auto** strings =
        static_cast<char**>(config_TempBlock(uint64_t{sizeof(char*)} * f.stringCount, "config strings"));
    // Without strings null is expected, and the table is never indexed: validString then accepts
    // no number, so a file that got this far has no labels.
    if (f.stringCount > 0 && !strings) return 0;
    uint64_t at = f.stringsAt;
    for (uint32_t i = 0; i < f.stringCount; ++i) {
        const void* zero = at < stringsEnd ? std::memchr(bytes + at, 0, stringsEnd - at) : nullptr;
        if (!zero) {
            mem_TempFree(strings);
            return 0;
        }
        // The addresses point into the configuration's own text, so names, keys and texts stay
        // valid until config_Free releases it.
        strings[i] = c->text + at;
        at = static_cast<const uint8_t*>(zero) - bytes + 1;
    }
    auto string = [&](uint32_t n) { return strings[n - 1]; };

    c->labelCount = static_cast<int32_t>(f.labelCount);
    bool ok = true;
    // Each block is hung on the configuration at once, so that after a failure config_Build frees
    // it; only the address table has to be released here.
    if (f.labelCount > 0)
        ok = (c->labels = static_cast<ConfigLabel*>(config_TempBlock(
                  uint64_t{sizeof(ConfigLabel)} * f.labelCount, "config labels"))) != nullptr;
    if (ok && f.elementTotal > 0)
        ok = (c->elements = static_cast<ConfigElement*>(
                  config_TempBlock(sizeof(ConfigElement) * f.elementTotal, "config elements"))) != nullptr;
    if (ok && f.dataTotal > 0)
        ok = (c->data = static_cast<ConfigData*>(
                  config_TempBlock(sizeof(ConfigData) * f.dataTotal, "config elements"))) != nullptr;
    if (!ok) {
        if (strings) mem_TempFree(strings);
        return 0;
    }

    // The records in memory and the offsets in the file advance together. No bounds are tested
    // below, because checkRecords walked the same records in the same order and its totals sized
    // the blocks.
    ConfigElement* e = c->elements;
    ConfigData* d = c->data;
    uint64_t elementAt = f.elementsAt, dataAt = f.dataAt;
    for (uint32_t i = 0; i < f.labelCount; ++i) {
        ConfigLabel& l = c->labels[i];
        char* name = string(f.word(kLabelsAt + uint64_t{kRecordBytes} * i));
        for (char* p = name; *p; ++p) *p = ascii_Lower(*p);
        l.name = name;
        l.elementCount = static_cast<int32_t>(f.word(kLabelsAt + uint64_t{kRecordBytes} * i + 4));
        if (l.elementCount == 0) continue;
        l.elements = e;
        for (int32_t j = 0; j < l.elementCount; ++j, ++e, elementAt += kRecordBytes) {
            e->dataCount = static_cast<int32_t>(f.word(elementAt + 4));
            e->key = string(f.word(elementAt));
            // Otherwise data stays null, which is where a key search stops.
            if (e->dataCount > 0) e->data = d;
            for (int32_t k = 0; k < e->dataCount; ++k, ++d, dataAt += kRecordBytes) {
                const uint32_t value = f.word(dataAt);
                const uint32_t type = f.word(dataAt + 4);
                d->labelName = l.name;
                d->keyName = e->key;
                if (type & kConfigDataText) {
                    d->type = kConfigDataText;
                    d->textValue = string(value);
                } else if (type == kConfigTypeInteger) {
                    d->type = kConfigTypeInteger;
                    d->intValue = static_cast<int32_t>(value);
                } else {
                    d->type = kConfigTypeReal;
                    std::memcpy(&d->realValue, &value, sizeof value);
                }
            }
        }
        // Skipped in memory and in the file alike, or the next label's elements would start one
        // record too early.
        ++e;  // the zero record, left zero
        elementAt += kRecordBytes;
    }
    // Only the address table goes; the strings themselves are part of the text.
    if (strings) mem_TempFree(strings);
    return 1;
}
