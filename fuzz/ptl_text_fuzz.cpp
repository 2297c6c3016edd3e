// Reads its input as a .ptl file, writes every definition back, reads that
// text and writes it again: the reading never leaves a text unended or a
// count past its table, and after one round the canonical text is stable
// (the second and third writes are the same bytes).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "ptl_text_util.h"

namespace {

bool ended(const char* text, size_t size) { return strnlen(text, size) < size; }

PtlDefs readChecked(const std::string& text) {
    PtlMessages messages;
    PtlDefs defs = ptltest_Read(text, &messages);
    for (const std::string& m : messages.texts) fuzz_Check(m.rfind("5:", 0) == 0);
    for (const ParticleDefData& d : defs.particles) {
        fuzz_Check(d.graphicCount >= 0 && d.graphicCount <= kPtlGraphics && d.emitBurst >= 1);
        fuzz_Check(ended(d.id, sizeof d.id) && ended(d.childId, sizeof d.childId));
        for (const ParticleGraphic& g : d.graphics) {
            fuzz_Check(g.flipFrames >= 1 && g.flipFrames <= kPtlMaxFrames && g.blendMode <= 6);
            fuzz_Check(ended(g.texture, sizeof g.texture) && ended(g.blendText, sizeof g.blendText));
        }
        for (const auto& sound : d.collideSounds) fuzz_Check(ended(sound, sizeof sound));
    }
    for (const EffectDefData& e : defs.effects) fuzz_Check(e.memberCount >= 0 && e.memberCount <= kPtlMaxMembers);
    return defs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000) return 0;
    const PtlDefs first = readChecked(std::string(reinterpret_cast<const char*>(data), size));
    const std::string once = ptltest_Write(first);
    const PtlDefs second = readChecked(once);
    fuzz_Check(second.particles.size() == first.particles.size() && second.effects.size() == first.effects.size() &&
               second.tables.size() == first.tables.size());
    const std::string twice = ptltest_Write(second);
    fuzz_Check(ptltest_Write(readChecked(twice)) == twice);
    return 0;
}
