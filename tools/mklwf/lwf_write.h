// Writes sound-set banks (".lwf"): a 24-byte header, the data records, the
// trigger records (zero), the sets header, the entries, their layers and
// members, the file names of a "1FWL" bank and the sample images, every
// field little-endian at its offset. A layer or entry given more than 8
// members or layers stores that count and the first 8 offsets. A hostile
// variant breaks one thing a reader has to refuse or survive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LwfMember {
    uint32_t index = 0;  // data record; may be past the records
    int32_t pitchBase = 0x10000;
    int32_t pitchSpread = 0;
    uint32_t volume = 255;
    uint32_t maximum = 255;
};

struct LwfLayer {
    uint16_t range = 0;
    uint16_t fadeIn = 0;
    uint32_t flags = 0x6;
    std::vector<LwfMember> members;
};

struct LwfEntry {
    std::string name;
    int32_t pitchBase = 0x10000;
    int32_t pitchSpread = 0;
    uint32_t range = 100;
    uint32_t flags = 0;
    std::vector<LwfLayer> layers;
};

struct LwfData {
    std::string name;
    uint8_t volume = 255;
    std::vector<uint8_t> image;  // inside the bank; empty: size 0
    std::string fileName;        // "1FWL" banks
};

struct LwfBank {
    bool separate = false;  // "1FWL"
    uint32_t triggers = 0;
    std::vector<LwfData> data;
    std::vector<LwfEntry> entries;
};

enum class LwfHostile {
    None,
    HeaderSize29,     // the header's size word 29
    HeaderSize23,
    SetsHeader21,     // the sets header's size word 21
    SetsHeader11,
    DataPastEnd,      // D counts records past the file
    TriggersPastEnd,
    EntriesPastEnd,   // E counts entries past the file
    EntriesOffset,    // the entries' offset near 2^32
    LayerPastEnd,     // the first layer's offset past the file
    MemberPastEnd,
    NamesPastEnd,     // "1FWL": the file-name block past the file
    SamplePastEnd,    // the first record's image offset past the file
    Truncated,        // the file cut to its header's first 20 bytes
};

// Every hostile variant by name ("header29", ...) and back; false for an
// unknown name.
bool lwfwrite_ParseHostile(const std::string& name, LwfHostile* out);
const char* lwfwrite_HostileName(LwfHostile hostile);
constexpr LwfHostile kLwfHostileAll[] = {
    LwfHostile::HeaderSize29,  LwfHostile::HeaderSize23,  LwfHostile::SetsHeader21, LwfHostile::SetsHeader11,
    LwfHostile::DataPastEnd,   LwfHostile::TriggersPastEnd, LwfHostile::EntriesPastEnd,
    LwfHostile::EntriesOffset, LwfHostile::LayerPastEnd,  LwfHostile::MemberPastEnd, LwfHostile::NamesPastEnd,
    LwfHostile::SamplePastEnd, LwfHostile::Truncated,
};

std::vector<uint8_t> lwfwrite_Write(const LwfBank& bank, LwfHostile hostile = LwfHostile::None);

// A 16-bit "AUD1" image of a sine tone, for a record inside a bank.
std::vector<uint8_t> lwfwrite_Tone(double hz, uint32_t frames);

// Reads the text list mklwf takes (see mklwf.cpp); "" or what is wrong
// with which line.
std::string lwfwrite_ParseList(const std::string& text, LwfBank* out);
