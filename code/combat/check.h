// The check forms of the records peers compare: each field in its record's
// order, little-endian, with no padding, so that every peer writes the same
// bytes whatever its compiler, heap layout or pointer values.
#pragma once

#include <cstdint>

struct AMMODEFS;
struct CharAttr;

// in use, character, eight reals, bits, four integers.
constexpr int32_t kCharAttrCheckBytes = 4 + 1 + 8 * 4 + 4 + 4 * 4;
void check_WriteCharAttr(const CharAttr* record, uint8_t out[kCharAttrCheckBytes]);

// Every field of an ammunition record in the file's order at its own width;
// the sound entries, particle handles and the effect rows (which each
// process resolves for itself) written as 0, the name as 32 bytes padded
// with 0.
constexpr int32_t kAmmoCheckBytes = 4 + 11 * 4 + 3 * 2 + 4 * 4 + 4 * 4 + 5 * 4 + 2 * 2 + 4 + 4 * 2 + 6 * 4 + 32 + 4;
void check_WriteAmmo(const AMMODEFS* record, uint8_t out[kAmmoCheckBytes]);
// The ammunition check's answer for record index: the answer of its form,
// 0 for an index outside the table.
uint32_t check_AmmoAnswer(int32_t index, uint32_t challenge);

// The answer to a challenge: the CRC-32 of a check form XOR the challenge.
uint32_t check_Answer(const uint8_t* form, int32_t size, uint32_t challenge);
