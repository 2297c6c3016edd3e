// The .bad bone-animation writer: an animation described in lines becomes
// the bytes of a bone-animation file (layout in code/world/bone.h), its
// offsets computed and its reserved bytes zero. Values are written as
// given, unchecked, and a hostile form damages the file the way a reader
// must refuse.
//
// A description holds one statement a line, split by the runtime's
// tokenizer ("//" or ";" start a comment; numbers are decimal or hex with
// "0x"; floats as written):
//   fps N, frames N, flags N       header words (flags: bit 0 loop)
//   rootperiod N, sampleperiod N   frames per root key, per sample entry
//   extra N                        the header's kept offset at 76
//   track NAME BONE                a track driving model bone BONE
//   rest 9 floats                  the last track's rest rotation (default identity)
//   intervals L...                 the last track's interval lengths
//   key X Y Z W                    a key of the last track
//   keyz DEGREES                   a key: that turn about z
//   optional A B                   the last track's two optional offsets
//   translations                   flag bit 1, every translation zero
//   translate FRAME TRACK X Y Z    one translation (flag bit 1 too)
//   root C0 EVENTS C2 C3 C4        a root key
//   sample WORD OFFSET             a sample-table entry
// Layout: header, track records, translations, key headers, each track's
// intervals (padded to 4) and keys, samples, root keys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The hostile forms, each a file the reader refuses: "short-header" (cut to
// 79 bytes), "past-end" (the root keys' offset 8 bytes before the end),
// "wrapping-offset" (the key headers' offset 0xFFFFFFF8), "optional-past-end"
// (the first track's first optional offset past the end), "unterminated-name"
// (a first name of 32 letters; the reader takes it and refuses nothing by
// it), "nan" (a key's x NaN), "few-root-keys" (one root key fewer),
// "zero-frames", "zero-root-period", "zero-sample-period" (with samples),
// "tracks65" (65 tracks).
extern const char* const kBadWriteHostileForms[];
extern const int kBadWriteHostileFormCount;

// "" when the description was read whole (and the hostile form, "" none,
// is known), else what is wrong and on which line; the bytes in out.
std::string badwrite_Build(const std::string& description, const std::string& hostile, std::vector<uint8_t>* out);
// The file's fields as text, for --dump; "" and what is wrong when it is
// too short to read.
std::string badwrite_Dump(const std::vector<uint8_t>& bytes, std::string* error);
