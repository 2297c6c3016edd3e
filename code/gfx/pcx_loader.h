// The PCX and BMP picture loader: an 8-bit palettised picture, told apart by
// its first bytes (not its name), into a block of one colour index a pixel,
// rows from the top, with its size and 256-colour palette left here for the
// caller to read.
#pragma once

#include <cstdint>

// Process lifetime, reset by pcx_Reset; valid after a successful load until
// the next one.
extern int32_t pcx_ImageWidth;       // bytes a row: the PCX's bytes per line, or the BMP's width
extern int32_t pcx_ImageHeight;      // rows
extern uint8_t pcx_Palette[256][3];  // red, green, blue

// A block of pcx_ImageWidth x pcx_ImageHeight indices named "PCX Image",
// which the caller frees with mem_FreeMem; null when the file is found
// nowhere, is of neither format or is damaged (nothing is allocated then),
// or when memory runs out (after the box "No Mem").
uint8_t* pcx_LoadImage(const char* fileName);

void pcx_Reset();
