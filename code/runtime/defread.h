// The line readers of definition files (.def and their kin) and key = value
// files. Each line is split by text_Tokenize and handed to the caller's
// handler; lines end at a line feed, with or without a carriage return
// before it, and a last line without a line end counts whole.
//
// Scrambled definition files: 4 bytes of prefix, never read, then the body
// with its bytes XORed with a keystream and then reversed (the generator
// and the program's key in runtime/keys.h; tools/scramble writes them).
#pragma once

#include <cstdint>

#include "runtime/tokenize.h"

// Called for every line whose first token does not start with "/", and once
// more with no tokens and the number after the last line. Line numbers
// start at 1 and count every line. A result other than 0 ends the read.
using DefLineHandler = int32_t (*)(TokenList* tokens, int32_t line);

// By the file manager's search order; key 0 reads a plain file, any other
// key a scrambled one. 1 when the file is missing or unreadable, 2 when no
// memory can be had for it, else the first non-zero handler result or that
// of the final call.
int32_t def_ReadKeywordFile(const char* name, DefLineHandler handler, uint32_t key);
// The same over a file already in memory. The buffer holds size bytes and
// one byte more, and is split (and unscrambled) in place.
int32_t def_ReadKeywordBuffer(char* data, uint32_t size, DefLineHandler handler, uint32_t key);
// A loose file only (packs are not searched), read in lines of at most 1023
// characters (the rest of a longer line comes as the next line); 1 when it
// cannot be opened, else as def_ReadKeywordFile.
int32_t def_ReadPlainFile(const char* name, DefLineHandler handler);

// Undoes the scrambling in place: reverses the bytes, then XORs each with
// the next keystream byte from seed. Nothing for no buffer or length 0 or
// less.
void data_Unscramble(void* buffer, int32_t length, uint32_t seed);
// What the tools write: XOR with the keystream, then reverse.
void data_Scramble(void* buffer, int32_t length, uint32_t seed);
