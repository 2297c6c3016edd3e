/*
 * Builds text sections in memory as ordered pairs of key and value, then joins them into one
 * string. The number and colour setters turn their arguments into text and end in the string form
 * of Set. That form returns the section itself, so calls can be chained.
 */
#include "mkptl/ptl_text.h"

#include <cstdio>

std::string ptltext_Number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

PtlTextSection ptltext_Particle(const std::string& id) {
    PtlTextSection p{"particledef", {}};
    p.Set("id", id);
    return p;
}

PtlTextSection ptltext_Effect(const std::string& id, const std::string& members) {
    PtlTextSection e{"effectdef", {}};
    e.Set("id", id).Set("pdefs", members);
    return e;
}

PtlTextSection& PtlTextSection::Set(const std::string& key, const std::string& value) {
    // Appends without looking for an earlier line of the same key, so a key set twice is written
    // twice, in call order.
    lines.emplace_back(key, value);
    return *this;
}

PtlTextSection& PtlTextSection::Set(const std::string& key, double value) { return Set(key, ptltext_Number(value)); }

PtlTextSection& PtlTextSection::Set3(const std::string& key, double a, double b, double c) {
    return Set(key, ptltext_Number(a) + ", " + ptltext_Number(b) + ", " + ptltext_Number(c));
}

PtlTextSection& PtlTextSection::Color(const std::string& key, int r, int g, int b) {
    return Set(key, std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b));
}

std::string ptltext_Write(const std::vector<PtlTextSection>& sections) {
    std::string text;
    for (const PtlTextSection& s : sections) {
        text += "[" + s.kind + "]\n{\n";
        for (const auto& [key, value] : s.lines) text += "\t" + key + " = " + value + ";\n";
        text += "}\n\n";
    }
    return text;
}
