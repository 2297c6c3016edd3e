// Demo record files from readable text, for fixtures and sample games.
//
// A source is text, one statement a line; blank lines and lines whose first
// character that is not a blank is "#" are skipped:
//   player NAME             the player name (a bare file name, at most 15
//                           bytes, as the journal's reader wants it)
//   player_words A B        the two player words of the start record
//   mission NAME            the mission file (a bare file name, at most 35
//                           bytes)
//   mission_words A B       the kept condition bits and the further word
//   FRAME CODE A B C        one queued command at a game frame; frames never
//                           go back, and the codes 1 and 127 (never
//                           journaled) are refused
// Numbers are 32-bit, decimal or hex with "0x"; A, B and C may be negative.
// Bit 31 of CODE is the command's reverse flag.
//
// The file: the 68-byte header (0 the player name, 16 and 20 the player
// words, 24 the mission name, 60 and 64 the mission words; each name
// zero-padded in its field), then 20 bytes a command (code, frame, a, b, c),
// all little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DemoCommand {
    uint32_t code, frame, a, b, c;
};

struct DemoSource {
    std::string player;
    uint32_t playerWords[2] = {0, 0};
    std::string mission;
    uint32_t missionWords[2] = {0, 0};
    std::vector<DemoCommand> commands;
};

// "" on success, else "name:line: what is wrong".
std::string demo_ParseSource(const std::string& text, const std::string& fileName, DemoSource* out);
std::vector<uint8_t> demo_Write(const DemoSource& source);
