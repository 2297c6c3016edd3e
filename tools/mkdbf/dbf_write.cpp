// The dialog-file writer.
#include "mkdbf/dbf_write.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "mission/dlg_layout.h"
#include "tool_support.h"

namespace {

// Overwrites four bytes already in the buffer, low byte first: 0x102 becomes 02 01 00 00. The
// caller must have sized the buffer beyond at + 3.
void put32(std::vector<uint8_t>* out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*out)[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// Writes no terminator or padding of its own; a shorter name ends in the zeros that the buffer was
// resized with.
void putName(std::vector<uint8_t>* out, size_t at, const std::string& name) {
    std::memcpy(out->data() + at, name.data(), name.size() < kDlgNameBytes ? name.size() : kDlgNameBytes);
}

bool number(const std::string& text, int64_t* out) { return tool_ParseNumber(text, out); }

struct Named {
    DbfHostile hostile;
    const char* name;
};
// Both name lookups read this table, so a new form needs a row here or it can't be chosen by name
// and is reported as "none".
const Named kHostileNames[] = {{DbfHostile::Magic, "magic"},
                               {DbfHostile::Lines, "lines"},
                               {DbfHostile::IdCount, "id-count"},
                               {DbfHostile::IdOffset, "id-offset"},
                               {DbfHostile::DialogOffset, "dialog-offset"}};

// Reads the rest of a line statement after the caller has taken its keyword. Errors come back
// without a line number, which dbfwrite_Parse appends, and the caller then drops the partly filled
// line.
std::string line_Parse(std::stringstream& words, DbfLine* line) {
    std::string pause;
    if (!(words >> line->sound >> line->textId >> pause)) return "a sound, a text id and a pause";
    // Reading by words can't yield an empty field, so the dash holds the place of a missing text
    // id and keeps the pause third.
    if (line->textId == "-") line->textId.clear();
    int64_t v;
    if (!number(pause, &v) || v < 0 || v > 255) return "a pause of " + pause;
    line->pause = static_cast<uint8_t>(v);
    std::string kv;
    while (words >> kv) {
        // rfind from position 0 tests for a prefix. A value outside the byte range falls through
        // to the last return, so play=300 is reported as an unknown key.
        if (kv.rfind("play=", 0) == 0 && number(kv.substr(5), &v) && v >= 0 && v <= 255) {
            line->play = static_cast<uint8_t>(v);
            continue;
        }
        if (kv.rfind("words=", 0) == 0) {
            std::stringstream parts(kv.substr(6));
            std::string part;
            int n = 0;
            while (std::getline(parts, part, ',') && n < 3 && number(part, &v)) line->words[n++] = static_cast<uint32_t>(v);
            if (n == 3 && !std::getline(parts, part, ',')) continue;
        }
        return "no key " + kv;
    }
    // putName would cut a longer name silently, so it is refused here; exactly 24 characters still
    // pass.
    for (const std::string* name : {&line->sound, &line->textId})
        if (name->size() > kDlgNameBytes) return "a name over 24 characters: " + *name;
    return "";
}

}  // namespace

bool dbfwrite_ParseHostile(const std::string& name, DbfHostile* out) {
    for (const Named& n : kHostileNames)
        if (name == n.name) {
            *out = n.hostile;
            return true;
        }
    // The output is left as it was. "none" ends here too, since None has no row in the table.
    return false;
}

const char* dbfwrite_HostileName(DbfHostile hostile) {
    for (const Named& n : kHostileNames)
        if (hostile == n.hostile) return n.name;
    return "none";
}

// Stops at the first error, leaving in the output what was read before it.
std::string dbfwrite_Parse(const std::string& description, DbfFile* out) {
    *out = DbfFile{};
    std::stringstream lines(description);
    std::string text;
    int n = 0;
    while (std::getline(lines, text)) {
        ++n;
        const std::string at = " on line " + std::to_string(n);
        const size_t hash = text.find('#');
        // The cut comes before the words are split, so a '#' inside a name also ends the
        // statement: "dialog A#1" names the dialog A.
        if (hash != std::string::npos) text.erase(hash);
        std::stringstream words(text);
        std::string word;
        // Blank and comment-only lines are skipped after being counted, which keeps the line
        // numbers in errors true to the text.
        if (!(words >> word)) continue;
        if (word == "ids") {
            std::string count;
            int64_t v;
            if (!(words >> count) || !number(count, &v) || v < 0 || v > 4096) return "an ID count" + at;
            // A later ids statement replaces an earlier one.
            out->ids = static_cast<uint32_t>(v);
        } else if (word == "dialog") {
            DbfDialog d;
            if (!(words >> d.name)) return "a dialog name" + at;
            if (d.name.size() > kDlgNameBytes) return "a name over 24 characters: " + d.name + at;
            out->dialogs.push_back(d);
        } else if (word == "line") {
            // A line joins the latest dialog, and back() below needs one to exist.
            if (out->dialogs.empty()) return "a line before any dialog" + at;
            DbfLine line;
            if (const std::string e = line_Parse(words, &line); !e.empty()) return e + at;
            out->dialogs.back().lines.push_back(line);
        } else {
            return "unknown statement " + word + at;
        }
    }
    return "";
}

// Starts with the header and the zeroed ID definitions, then grows the buffer by one dialog at a
// time. The hostile forms only alter header fields or one line count; the rest of the layout stays
// as described.
std::vector<uint8_t> dbfwrite_Write(const DbfFile& file, DbfHostile hostile) {
    std::vector<uint8_t> out(kDlgHeaderBytes + size_t{file.ids} * kDlgIdDefBytes);
    std::memcpy(out.data(), kDlgMagic, sizeof kDlgMagic);
    if (hostile == DbfHostile::Magic) out[3] = '1';
    put32(&out, kDlgIdCountAt, file.ids);
    put32(&out, kDlgIdOffsetAt, kDlgHeaderBytes);
    put32(&out, kDlgDialogCountAt, static_cast<uint32_t>(file.dialogs.size()));
    // Must be taken before a dialog is appended, while the size is still the end of the ID
    // definitions, where the first dialog will start.
    put32(&out, kDlgDialogOffsetAt, static_cast<uint32_t>(out.size()));
    for (size_t d = 0; d < file.dialogs.size(); ++d) {
        const DbfDialog& dialog = file.dialogs[d];
        const size_t at = out.size();
        // The added bytes are zero. Positions are kept as offsets because a resize may move the
        // buffer.
        out.resize(at + kDlgDialogHeaderBytes + dialog.lines.size() * kDlgLineBytes);
        putName(&out, at + kDlgDialogNameAt, dialog.name);
        // Only the written count is false, as the dialog's real lines still follow it. With no
        // dialogs this form changes nothing.
        const bool huge = hostile == DbfHostile::Lines && d == 0;
        put32(&out, at + kDlgLineCountAt, huge ? 0x7FFFFFFF : static_cast<uint32_t>(dialog.lines.size()));
        for (size_t i = 0; i < dialog.lines.size(); ++i) {
            const DbfLine& line = dialog.lines[i];
            const size_t l = at + kDlgDialogHeaderBytes + i * kDlgLineBytes;
            putName(&out, l + kDlgLineSoundAt, line.sound);
            putName(&out, l + kDlgLineTextAt, line.textId);
            out[l + kDlgLinePlayByteAt] = line.play;
            out[l + kDlgLinePauseAt] = line.pause;
            for (uint32_t w = 0; w < kDlgLinePlayWords; ++w) put32(&out, l + kDlgLinePlayWordsAt + 4 * w, line.words[w]);
        }
    }
    // One byte more than the finished file holds, so the header fields below can be patched only
    // after the last dialog is in place.
    const uint32_t past = static_cast<uint32_t>(out.size()) + 1;
    // The division rounds down and the added 1 makes the definitions alone span more than the
    // file: if one took 10 bytes, 101 would give a count of 11, or 110 bytes.
    if (hostile == DbfHostile::IdCount) put32(&out, kDlgIdCountAt, past / kDlgIdDefBytes + 1);
    if (hostile == DbfHostile::IdOffset) put32(&out, kDlgIdOffsetAt, past);
    if (hostile == DbfHostile::DialogOffset) put32(&out, kDlgDialogOffsetAt, past);
    return out;
}
