// Bracketed section files (the particle definitions): named sections, each
// with a braced body of key = value statements.
//
//   [name]
//   {
//       key = item, item, ... "quoted text";
//   }
//
// A section's name runs to "]" (the character after it is skipped unread)
// and its body from the next "{" to the next "}". Statements end at ";";
// before one, everything but letters, digits, "-" and "+" is skipped, so
// there is no comment syntax. The character after "=" is skipped unread and
// the value runs to the end of its line: the text before its first double
// quote is split at commas (before each item, everything but letters,
// digits, "-" and "+" is skipped), and a quoted text after it becomes one
// more item, quotes included. Names, keys and items are trimmed of leading
// blanks and of trailing blanks and tabs. A name longer than 1023 characters
// ends the reading (the sections before it stay), a key longer than 511
// loses the statement's value, an item longer than 511 is cut and loses the
// items after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <vector>

struct DefValue {
    std::string text;
    int32_t intValue = 0;     // the text read as "%d" reads it; 0 when it is no number
    float floatValue = 0.0f;  // as "%f" reads it
};

struct DefValueList {
    std::string key;
    std::vector<DefValue> items;  // in the order written
};

class DefSection {
public:
    // The stream stands after the name's "]" and the character skipped.
    DefSection(std::string name, std::istream& stream);

    // By the exact key (case counts); none when it is missing.
    const DefValueList* FindValues(const std::string& key) const;
    // 1 and the first item(s) read as said, or 0 when the key is missing or
    // has fewer items than are read (out is then left as it is).
    int32_t GetInt(const std::string& key, int32_t* out) const;
    int32_t GetFloat(const std::string& key, float* out) const;
    int32_t GetFloat3(const std::string& key, float out[3]) const;
    // ((first << 8 | second) << 8) | (third & 255): 0xRRGGBB for components 0 to 255.
    int32_t GetColor(const std::string& key, uint32_t* out) const;
    // The first item's text, cut to outSize - 1 characters.
    int32_t GetString(const std::string& key, char* out, size_t outSize) const;

    std::string name;
    std::map<std::string, DefValueList> keys;  // a key written twice keeps the later value
};

// Every section of the stream in order into out (emptied first); sections
// of the same name stay separate. Returns out.
std::vector<DefSection>& defparse_ReadSections(std::vector<DefSection>& out, std::istream& stream);
