// Compiles the readable sources of string tables into ".bin" tables.
//
// A source is UTF-8 text, one statement a line (LF or CR LF):
//   # comment                 a "#" as the first character that is not a blank
//   [Section name]            starts a section; names are unique ignoring case
//   KEY = text                the text runs to the end of the line, blanks at
//                             both ends dropped, taken as written
//   KEY = "text"              a quoted text keeps its blanks and knows the
//                             escapes \" \\ \n \r \t and \xHH
//   "KEY" = text              a quoted key, for keys with blanks, "=", "#" or
//                             a leading "[" (the same escapes)
//   KEY =                     an empty text
// Keys are unique in their section ignoring case (the lookups ignore it).
// Texts, keys and names are stored in the program's 8-bit code page
// (Windows-1252); a character it does not have is an error.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct StrtabSection {
    std::string name;                                       // 8-bit
    std::vector<std::pair<std::string, std::string>> keys;  // key and text, 8-bit, in source order
};

// "" on success, else "name:line: what is wrong".
std::string strtab_ParseSource(const std::string& source, const std::string& fileName,
                               std::vector<StrtabSection>* out);
// The table file: the header, an entry per key in section order, the texts,
// then the section table with the names and the key lists.
std::vector<uint8_t> strtab_Write(const std::vector<StrtabSection>& sections);
// UTF-8 to Windows-1252; false for bad UTF-8 or a character without a byte.
bool strtab_ToCodePage(const std::string& utf8, std::string* out);
