// pffpack: writes a pack file from a folder or a list of files, or prints
// the table of one.
//
//   pffpack [--entry-size N] [--scramble NAME]... [--absent NAME]... OUT.pff (FOLDER | FILE...)
//   pffpack --list PACK
//
// Entries are named after the files (without their folders); a folder
// gives its regular files, not those of its subfolders. No input at all
// gives a pack of no entries.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pffpack/pff_write.h"
#include "runtime/ascii.h"
#include "runtime/le32.h"
#include "runtime/pff.h"
#include "tool_support.h"

namespace fs = std::filesystem;

namespace {

// Wrong arguments exit with 2, while fail gives 1 for work that could not be done.
int usage() {
    std::fputs(
        "usage: pffpack [--entry-size N] [--scramble NAME]... [--absent NAME]... OUT.pff (FOLDER | FILE...)\n"
        "       pffpack --list PACK\n",
        stderr);
    return 2;
}

int fail(const std::string& what) {
    std::fprintf(stderr, "pffpack: %s\n", what.c_str());
    return 1;
}

// Every record in file order, as the reader decodes it.
int list(const char* packPath) {
    std::vector<uint8_t> bytes;
    if (!tool_ReadFile(packPath, &bytes)) return fail(std::string("cannot read ") + packPath);
    if (bytes.size() < 4) return fail("shorter than its header");
    uint8_t head[kPffHeaderBytes] = {};
    // The file's first word is the size of its own header. It is held to kPffHeaderBytes so that
    // the copy cannot run past head, and a shorter header leaves the remaining fields 0.
    uint32_t headerBytes = le32_Read(bytes.data());
    if (headerBytes > kPffHeaderBytes) headerBytes = kPffHeaderBytes;
    if (bytes.size() < headerBytes) return fail("shorter than its header");
    std::memcpy(head, bytes.data(), headerBytes);
    PffHeader h;
    pff_DecodeHeader(head, &h);
    // Printed before the table is checked, so a pack with a bad table still shows its header
    // values.
    std::printf("header size %u, entries %u, entry size %u, table at %u\n", h.headerSize, h.entryCount,
                h.entrySize, h.tableOffset);
    // The loop below reads records straight from the buffer and relies on this check to stay
    // inside it.
    if (!pff_TableFits(&h, bytes.size())) return fail("the table does not fit the file");
    std::printf("%5s %5s %10s %10s %7s  %s\n", "index", "flags", "offset", "size", "present", "name");
    for (uint32_t i = 0; i < h.entryCount; ++i) {
        PffEntry e;
        // The index is widened before the multiplication, so that the product is not cut to 32
        // bits where size_t is larger.
        pff_DecodeEntry(bytes.data() + h.tableOffset + static_cast<size_t>(i) * h.entrySize, h.entrySize, &e);
        // Data that runs past the end is only noted on its line; the listing goes on and still
        // returns 0.
        std::printf("%5u %5u %10u %10u %7u  %s%s\n", i, e.flags, e.dataOffset, e.dataSize, e.present, e.name,
                    pff_EntryFits(&e, bytes.size()) ? "" : "  (data past the end of the file)");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Listing takes exactly one pack. With any other number of arguments, --list falls through to
    // the option loop and ends in the usage text.
    if (argc == 3 && std::strcmp(argv[1], "--list") == 0) return list(argv[2]);
    uint32_t entrySize = 36;
    std::vector<std::string> scrambled, absent, inputs;
    const char* out = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takesValue = arg == "--entry-size" || arg == "--scramble" || arg == "--absent";
        // Checked once for all three options, so that each argv[++i] below stays within the
        // arguments.
        if (takesValue && i + 1 >= argc) return usage();
        if (arg == "--entry-size") {
            char* end = nullptr;
            const unsigned long v = std::strtoul(argv[++i], &end, 10);
            // Refuses trailing characters, such as 36x. The range an entry size may have is left
            // to pffwrite_Pack.
            if (!end || *end || v > UINT32_MAX) return usage();
            entrySize = static_cast<uint32_t>(v);
        } else if (arg == "--scramble") {
            scrambled.push_back(argv[++i]);
        } else if (arg == "--absent") {
            absent.push_back(argv[++i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is not an option and counts as a path.
            return usage();
        } else if (!out) {
            // The first argument that is no option is the output and later ones are inputs;
            // options may stand anywhere between them.
            out = argv[i];
        } else {
            inputs.push_back(arg);
        }
    }
    if (!out) return usage();

    std::vector<fs::path> files;
    // A folder is opened up only when it is the sole input. The order in which its files are
    // listed does not matter, since pffwrite_Pack sorts the entries.
    if (inputs.size() == 1 && fs::is_directory(inputs[0])) {
        std::error_code ec;
        for (const fs::directory_entry& d : fs::directory_iterator(inputs[0], ec))
            if (d.is_regular_file()) files.push_back(d.path());
        if (ec) return fail("cannot list " + inputs[0]);
    } else {
        for (const std::string& s : inputs) files.emplace_back(s);
    }

    std::vector<PffWriteEntry> entries;
    for (const fs::path& f : files) {
        PffWriteEntry e;
        // Dropping the folders can make two inputs share a name, as with a/x.txt and b/x.txt;
        // pffwrite_Pack then refuses the pack.
        e.name = f.filename().string();
        if (!tool_ReadFile(f.string(), &e.data)) return fail("cannot read " + f.string());
        entries.push_back(std::move(e));
    }
    // Sets the chosen flag on the entries a name matches, ignoring case, and returns the first
    // name that matches none, or an empty string when all were found. The member pointer lets one
    // loop serve both options.
    auto mark = [&entries](const std::vector<std::string>& names, bool PffWriteEntry::*flag) {
        for (const std::string& n : names) {
            bool found = false;
            for (PffWriteEntry& e : entries)
                if (ascii_SameIgnoringCase(e.name.c_str(), n.c_str())) e.*flag = found = true;
            if (!found) return n;
        }
        return std::string();
    };
    // Both lists are resolved before packing, so a mistyped name stops the run with no pack
    // written. An entry may carry both flags.
    const std::string unknownScrambled = mark(scrambled, &PffWriteEntry::scrambled);
    if (!unknownScrambled.empty()) return fail("no entry " + unknownScrambled + " to scramble");
    const std::string unknownAbsent = mark(absent, &PffWriteEntry::absent);
    if (!unknownAbsent.empty()) return fail("no entry " + unknownAbsent + " to mark absent");

    // The entries are moved into the call and must not be used after it.
    const std::string error = pffwrite_Pack(out, std::move(entries), entrySize);
    if (!error.empty()) return fail(error);
    return 0;
}
