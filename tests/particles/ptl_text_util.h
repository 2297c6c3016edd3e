// Reading .ptl text into definition records and writing them back, for the
// particle tests.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "particles/ptl_file.h"

// The sink holds the address of the object it was built in, so keep a PtlMessages in place: a
// copy's sink would still record into the original.
struct PtlMessages {
    std::vector<std::string> texts;
    PtlMessageSink sink{&PtlMessages::Record, this};

    // Kind 2 with the text "bad" is kept as "2:bad", so one string comparison checks both.
    static void Record(void* user, uint32_t kind, const char* text) {
        auto* self = static_cast<PtlMessages*>(user);
        self->texts.push_back(std::to_string(kind) + ":" + text);
    }
};

struct PtlDefs {
    std::vector<ParticleDefData> particles;
    std::vector<EffectDefData> effects;
    std::vector<TableData> tables;
};

// Sections of other names are skipped without a message. Order is kept within a kind but lost
// between kinds.
inline PtlDefs ptltest_Read(const std::string& text, PtlMessages* messages = nullptr) {
    std::istringstream in(text);
    std::vector<DefSection> sections;
    defparse_ReadSections(sections, in);
    PtlDefs defs;
    const PtlMessageSink* sink = messages ? &messages->sink : nullptr;
    for (const DefSection& s : sections) {
        if (s.name == "particledef") {
            ParticleDefData d;
            d.SetDefaults();
            ptl_ReadParticleDef(&s, &d, sink);
            defs.particles.push_back(d);
        } else if (s.name == "effectdef") {
            EffectDefData e{};
            ptl_ReadEffectDef(&s, &e, sink);
            defs.effects.push_back(e);
        } else if (s.name == "tabledef") {
            TableData t{};
            ptl_ReadTableDef(&s, &t, sink);
            defs.tables.push_back(t);
        }
    }
    return defs;
}

// Tables come out first, then particles, then effects, whatever order the source text had.
inline std::string ptltest_Write(const PtlDefs& defs) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buffer, &size);
    for (const TableData& t : defs.tables) ptl_WriteTableDef(f, t);
    for (const ParticleDefData& d : defs.particles) ptl_WriteParticleDef(f, d);
    for (const EffectDefData& e : defs.effects) ptl_WriteEffectDef(f, e.id, e.memberIds, e.memberCount);
    // The stream must be closed before buffer and size are read, as only a flush or close brings
    // them up to date. The buffer is then ours to free.
    std::fclose(f);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}
