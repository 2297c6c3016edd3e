// The mission dialog file (".dbf"), shared by its reader and the writer in
// tools/. Little-endian:
//
//   header, 28 bytes   0 "DLG0", 4 and 8 reserved, 12 the number of ID
//                      definitions, 16 their offset, 20 the number of
//                      dialogs, 24 the first dialog's offset
//   ID definitions     32 bytes each, kept and never read
//   dialogs            one after the other from their offset: a 52-byte
//                      header (4 reserved, the dialog's name in 24 bytes at
//                      4, u32 line count L at 28, 20 reserved), then L lines
//   a line, 68 bytes   4 reserved, the sound's name in 24 bytes at 4, the
//                      text id in 24 bytes at 28 (the subtitle's number
//                      follows its last '_'), u8 play parameter at 52, u8
//                      pause before the line in tenths of a second at 53,
//                      2 reserved, three u32 play parameters at 56, 60, 64
//
// Names are zero-terminated inside their 24 bytes, or fill them.
#pragma once

#include <cstdint>

constexpr char kDlgMagic[4] = {'D', 'L', 'G', '0'};
constexpr uint32_t kDlgHeaderBytes = 28;
constexpr uint32_t kDlgIdCountAt = 12;
constexpr uint32_t kDlgIdOffsetAt = 16;
constexpr uint32_t kDlgDialogCountAt = 20;
constexpr uint32_t kDlgDialogOffsetAt = 24;
constexpr uint32_t kDlgIdDefBytes = 32;

constexpr uint32_t kDlgNameBytes = 24;
constexpr uint32_t kDlgDialogHeaderBytes = 52;
constexpr uint32_t kDlgDialogNameAt = 4;
constexpr uint32_t kDlgLineCountAt = 28;

constexpr uint32_t kDlgLineBytes = 68;
constexpr uint32_t kDlgLineSoundAt = 4;
constexpr uint32_t kDlgLineTextAt = 28;
constexpr uint32_t kDlgLinePlayByteAt = 52;
constexpr uint32_t kDlgLinePauseAt = 53;
constexpr uint32_t kDlgLinePlayWordsAt = 56;
constexpr uint32_t kDlgLinePlayWords = 3;
