// What the socket layer's files share.
#pragma once

#include <cstdint>

#include "net/net.h"

// This thread's buffers, made on its first use: kSocketLocalMax bytes a
// datagram is built or received in, then kSocketScratchSize bytes for
// compression. None when out of memory.
uint8_t* socket_ThreadBuffers();
// This thread's buffers given back (a thread's own go when it ends).
void socket_FreeThreadBuffers();
// One more in a receive counter of the front object, which any of the
// transport's threads may raise.
void socket_Count(uint32_t NetFront::*counter);
// The send and receive buffer sizes and broadcasting a socket is given:
// 0 with the sizes read back (each capped, a failed read 0), or the error.
int32_t socket_Configure(int32_t socket, int32_t* sendSize, int32_t* receiveSize, bool receive);
