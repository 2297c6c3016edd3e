// mkptl's own writer of .ptl text: sections of "key = value;" lines, a
// blank after each "=" (the reader skips the character there unread) and
// numbers with at most three decimals that never start with "." (the
// reader skips a leading point).
#pragma once

#include <string>
#include <utility>
#include <vector>

struct PtlTextSection {
    std::string kind;  // particledef, effectdef or tabledef
    std::vector<std::pair<std::string, std::string>> lines;

    PtlTextSection& Set(const std::string& key, const std::string& value);
    PtlTextSection& Set(const std::string& key, double value);
    PtlTextSection& Set3(const std::string& key, double a, double b, double c);
    PtlTextSection& Color(const std::string& key, int r, int g, int b);
};

// A [particledef] of the id, and an [effectdef] of the id and its members.
PtlTextSection ptltext_Particle(const std::string& id);
PtlTextSection ptltext_Effect(const std::string& id, const std::string& members);

std::string ptltext_Number(double value);
std::string ptltext_Write(const std::vector<PtlTextSection>& sections);
