// What the message layer's own files share and nothing outside uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Copies a datagram of a few kilobytes between two buffers that do not
// overlap. The library's copy turns that size into a string instruction,
// which runs at a fraction of its speed when the destination is not aligned
// as the source is (a loopback entry sits behind its 4-byte length word);
// 32-byte moves run at full speed whatever the alignment. Payload-sized
// copies stay with the library, which moves them that way already.
void link_CopyDatagram(uint8_t* to, const uint8_t* from, size_t n);
