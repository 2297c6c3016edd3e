// Writes mission dialog files (".dbf", mission/dlg_layout.h): the header,
// the ID definitions (zeros) and the dialogs with their lines, every field
// little-endian at its offset. A hostile variant breaks one thing a reader
// has to refuse or survive.
//
// A description holds one statement a line ('#' starts a comment):
//   ids N                          N ID definitions (zeros)
//   dialog NAME                    a dialog; the lines after it are its own
//   line SOUND TEXTID PAUSE [play=N] [words=A,B,C]
//                                  a line: its sound, its text id ("-" none),
//                                  its pause in tenths of a second (0..255),
//                                  the play byte and the three play words
// Names fill at most their 24 bytes (a 24-character name has no terminator).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DbfLine {
    std::string sound, textId;
    uint8_t pause = 0;
    uint8_t play = 0;
    uint32_t words[3] = {0, 0, 0};
};
struct DbfDialog {
    std::string name;
    std::vector<DbfLine> lines;
};
struct DbfFile {
    uint32_t ids = 0;
    std::vector<DbfDialog> dialogs;
};

enum class DbfHostile {
    None,
    Magic,         // "DLG1"
    Lines,         // the first dialog's line count 0x7fffffff
    IdCount,       // the ID definitions counted past the file
    IdOffset,      // their offset past the file
    DialogOffset,  // the first dialog's offset past the file
};
// Every hostile variant by name ("magic", "lines", "id-count", "id-offset",
// "dialog-offset") and back; false for an unknown name.
bool dbfwrite_ParseHostile(const std::string& name, DbfHostile* out);
const char* dbfwrite_HostileName(DbfHostile hostile);
constexpr DbfHostile kDbfHostileAll[] = {DbfHostile::Magic, DbfHostile::Lines, DbfHostile::IdCount,
                                         DbfHostile::IdOffset, DbfHostile::DialogOffset};

// "" when the description was read whole, else what is wrong and on which
// line.
std::string dbfwrite_Parse(const std::string& description, DbfFile* out);
std::vector<uint8_t> dbfwrite_Write(const DbfFile& file, DbfHostile hostile = DbfHostile::None);
