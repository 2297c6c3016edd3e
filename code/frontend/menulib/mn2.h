// MN2, the block syntax of menu files, and the rules its readers share. This
// header and its library know nothing else, so the format tools use it too.
//
// A file is a sequence of blocks:
//   KEYWORD [name] { key=value; key="quoted value"; ... }
// A value ends at ";" or at the end of its line; of an unquoted value only
// the first word counts. A key ends at the first delimiter (white space,
// "=", ";", "{", "}"), so "X = 10;" is an error and "X=10;" and "X= 10;" are
// pairs. Quotes are allowed for the name and for values, and may not span a
// line. "//" starts a comment to the end of its line anywhere, inside quotes
// too; the line feed that ends a comment ends no value. A keyword followed
// directly by "{" is also the block's name.
//
// The parser cuts tokens in place (it writes a zero byte after each), so the
// buffer must be writable and every text of a block lives only as long as
// the buffer. It allocates nothing: the pair array is its own, reused for
// every block.
#pragma once

#include <cstddef>
#include <cstdint>

// Both point into the parsed buffer; value is none when no token stood
// before the pair's end.
struct MN2Pair {
    const char* key;
    const char* value;
};

struct MN2Block {
    const char* keyword;   // none when the block has none
    const char* name;      // none, or the keyword itself for "KEYWORD{"
    const MN2Pair* pairs;  // in file order
    int32_t count;
    uint32_t line;  // where the keyword stands (counted from 1)
};

// Non-zero goes on; 0 stops the parse.
using MN2Callback = int32_t (*)(const MN2Block* block);

// A block holds at most this many pairs; one more stops the parse.
constexpr int32_t kMn2MaxPairs = 256;

// What a parse had to say: the text of its stop, or of an unfinished last
// block, without the line ("Expected ';' got '='"), and that line. An empty
// text: the parse met nothing to report.
struct MN2Report {
    char what[64];
    uint32_t line;
};

// 1 when the end of the buffer was reached (a block left open there is
// dropped and reported), 0 when the parse stopped on an error or because the
// callback returned 0. The report, when given, is filled in either case.
int32_t mnu_ParseMN2(char* buffer, uint32_t length, MN2Callback callback, MN2Report* report = nullptr);

// The report as the menu library traces it: "<what> at line <n>"; empty for
// an empty report. Returns out.
char* mnu_FormatReport(const MN2Report& report, char* out, size_t size);

// Readers see an absent text as the empty one.
inline const char* mnu_Text(const char* text) { return text != nullptr ? text : ""; }

// Numbers in values: an optional sign and the leading decimal digits (0 when
// there are none), saturated to 32 bits; and a decimal fraction (0 when there
// is none), read the same way whatever the process's locale.
int32_t mnu_ReadInt(const char* text);
float mnu_ReadFloat(const char* text);

// Text widths of the readers' records. Primitive names are cut to
// kMnuNameChars for keeping and finding; file names longer than their
// field are refused, since a cut name would open another file.
constexpr int32_t kMnuNameChars = 31;
constexpr int32_t kMnuStringFileChars = 15;  // STRING_RESOURCE "FILE"
constexpr int32_t kMnuSoundFileChars = 63;   // SOUND "FILE"
constexpr int32_t kMnuFontFileChars = 15;    // FONT "FILE"
constexpr int32_t kMnuImageFileChars = 15;   // IMAGE "FILE"

// A menu file's VERSION block passes when it holds exactly one pair, whose key
// is "VERSION" and whose value is at most this.
constexpr int32_t kMnuVersion = 1;
bool mnu_VersionBlockPasses(const MN2Block& block);
