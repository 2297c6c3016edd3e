// The program's own keys and seeds, shared with the tools that write the
// files they read.
#pragma once

#include <cstdint>

// The keystream seed of pack entries stored scrambled.
constexpr uint32_t kPffScrambleSeed = 0x4B37A1E5u;

// The key with which the program reads its scrambled definition files
// (items.def and its kin); tools/scramble writes them with it.
constexpr uint32_t kDefReadKey = 0x6D2F9C13u;

// The four bytes in front of a scrambled definition file. The reader skips
// them unread; they only let a person tell such a file at a glance.
constexpr uint8_t kDefScramblePrefix[4] = {'K', 'S', 'D', 0x1A};

// One step of the definition files' keystream generator (xorshift32): the
// low byte of each new state is the next keystream byte. A state of 0 stays
// 0, so a seed of 0 gives a keystream of zeros.
constexpr uint32_t keys_DefStreamStep(uint32_t state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// What a client answers the host's weapon check with when the check names
// no weapon.
constexpr uint32_t kWeaponDefaultCrc = 0x9A3C51E7u;

// The online service's gateway that a development build turns to when
// "_devvela.txt" lies in the game folder.
constexpr const char* kDevGatewayHost = "127.0.0.1";
