/*
 * One walk over the configuration fills four buffers, labels, elements, data and strings, which
 * are then joined in that order behind the header and scrambled in place. Records refer to text by
 * the number that Strings hands out, so the order of the add calls fixes the numbering. The header
 * is built after the walk because it holds the final sizes and string count.
 */
#include "mkcbin/cbin_write.h"

#include <cstring>
#include <string>

#include "runtime/labelcfg_cbin_layout.h"
#include "runtime/pff.h"
#include "tool_support.h"

namespace {

struct Strings {
    std::vector<uint8_t> bytes;
    uint32_t count = 0;
    uint32_t add(const char* s) {
        // A null pointer is stored as an empty string, so it still takes a number and a zero byte.
        const std::string text = s ? s : "";
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        // Numbers start at 1, and a repeated text gets a new one.
        return ++count;
    }
};

}  // namespace

std::vector<uint8_t> cbin_Write(const LabelConfig& config, uint32_t seed) {
    Strings strings;
    std::vector<uint8_t> labels, elements, data;
    for (int32_t i = 0; i < config.labelCount; ++i) {
        const ConfigLabel& l = config.labels[i];
        tool_AppendWord(&labels, strings.add(l.name));
        tool_AppendWord(&labels, static_cast<uint32_t>(l.elementCount));
        // A label without elements gets no closing zero record, while one with 2 elements takes 3
        // records though its count says 2.
        if (l.elementCount == 0) continue;
        for (int32_t j = 0; j < l.elementCount; ++j) {
            const ConfigElement& e = l.elements[j];
            tool_AppendWord(&elements, strings.add(e.key));
            tool_AppendWord(&elements, static_cast<uint32_t>(e.dataCount));
            for (int32_t k = 0; k < e.dataCount; ++k) {
                const ConfigData& d = e.data[k];
                uint32_t value = 0;
                if (d.type == kConfigDataText)
                    value = strings.add(d.textValue);
                else if (d.type == kConfigTypeInteger)
                    value = static_cast<uint32_t>(d.intValue);
                else
                    std::memcpy(&value, &d.realValue, sizeof value);
                tool_AppendWord(&data, value);
                tool_AppendWord(&data, static_cast<uint32_t>(d.type));
            }
        }
        tool_AppendWord(&elements, 0);  // the zero record
        tool_AppendWord(&elements, 0);
    }

    const auto stringsAt =
        static_cast<uint32_t>(kCbinHeaderBytes + labels.size() + elements.size() + data.size());
    // The header's words in the order of their fields.
    std::vector<uint8_t> out(kCbinMagic, kCbinMagic + sizeof kCbinMagic);
    tool_AppendWord(&out, stringsAt);
    tool_AppendWord(&out, static_cast<uint32_t>(strings.bytes.size()));
    tool_AppendWord(&out, strings.count);
    tool_AppendWord(&out, seed);
    tool_AppendWord(&out, static_cast<uint32_t>(config.labelCount));
    for (const std::vector<uint8_t>* part : {&labels, &elements, &data, &strings.bytes})
        out.insert(out.end(), part->begin(), part->end());
    // Runs last, over the finished bytes. The seed at offset 16 stays plain, and the label count
    // at 20 is the first word scrambled.
    pff_Scramble(out.data() + kCbinScrambledFrom, static_cast<uint32_t>(out.size() - kCbinScrambledFrom), seed);
    return out;
}
