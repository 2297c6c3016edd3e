// An assembler of music scripts ("SCR0"), one statement a line ("#" starts
// a comment):
//   function NAME                      the next function name (index 0, 1, ...)
//   routine NAME VARS LOCALS [PARAMS]  a routine: variable and local bytes,
//                                      the parameter area's offset in the locals
//   label NAME                         a label here (label index 0, 1, ... in order)
//   start NAME                         the start label (else the first)
//   handler                            the event handler starts here
//   data WORD...                       a constant: these words in the routine's data
//   MNEMONIC OPERANDS                  an instruction (scrasm_Mnemonics)
//   op N BYTE...                       any opcode byte with the operand bytes given
//   select N SIZE                      a select of N entries of SIZE bytes; the N
//   entry INSTRUCTION | entry none     lines after it are its entries (none: a 0 byte)
// Jumps (jmp, jz, jnz) and calls name labels; they assemble as offsets from the
// routine's code and from its record. Numbers are decimal or 0x hex, negative allowed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// "" and the image, else the line and what is wrong.
std::string scrasm_Assemble(const std::string& text, std::vector<uint8_t>* out);
