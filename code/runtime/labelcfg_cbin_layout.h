// The compiled label configuration's ("CBIN") header and record sizes,
// shared by the loader and the writer in tools/. The whole layout is
// described in labelcfg.h.
#pragma once

#include <cstdint>

inline constexpr char kCbinMagic[4] = {'C', 'B', 'I', 'N'};
// The header's words after the magic.
inline constexpr uint32_t kCbinStringsAtField = 4;
inline constexpr uint32_t kCbinStringsSizeField = 8;
inline constexpr uint32_t kCbinStringCountField = 12;
inline constexpr uint32_t kCbinSeedField = 16;
inline constexpr uint32_t kCbinLabelCountField = 20;
inline constexpr uint32_t kCbinHeaderBytes = 24;  // where the label records start
// Everything from here to the end of the string area is scrambled.
inline constexpr uint32_t kCbinScrambledFrom = kCbinLabelCountField;
// Label, element and data records alike: two words.
inline constexpr uint32_t kCbinRecordBytes = 8;
