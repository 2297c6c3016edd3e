// What NetSock's files share besides its interface.
#pragma once

#include <cstdint>

#include "net/netsock.h"

// The session part back to nothing: tables, requests, rings, connect data
// and the client's words freed and zeroed. No session thread may run.
void netsock_ResetSession(NetSockState* s);
// Both tables and the players' copies of their user data freed.
void netsock_FreeTables(NetSockState* s);

// The host's tables, under tableLock.
NetSockConnection* netsock_FindConnection(NetSockState* s, uint32_t address, uint16_t port);
NetSockPlayer* netsock_FindPlayer(NetSockState* s, uint32_t id);
// The remote player created on the connection, or none.
NetSockPlayer* netsock_RemotePlayerOn(NetSockState* s, const NetSockConnection* c);
// The first free slot filled from the description and a copy of data
// (userSize bytes): 0 with its id, or 5 without a free slot or memory.
int32_t netsock_CreatePlayer(NetSockState* s, uint32_t* id, const NetSockPlayerDesc* d, const uint8_t* data,
                             uint32_t hostFlag, uint32_t remote, NetSockConnection* c);
// The player-removed notice pushed, the copy freed, the slot zeroed, one
// player fewer.
void netsock_DestroyPlayer(NetSockState* s, NetSockPlayer* p);
// Every player bound to the connection destroyed and the slot cleared.
void netsock_DropConnection(NetSockState* s, NetSockConnection* c);

// A notice {type, length, value} onto a ring with sender 0; never dropped
// for load.
void netsock_PushNotice(NetSockQueue* q, uint16_t type, uint32_t value);

// The main thread's request to the client thread: asks, then waits (10 ms
// sleeps, running the client's pass when driven) for the answer. The
// request's result; 2 when no client thread runs.
uint32_t netsock_Ask(NetSockState* s, NetSockRequest* r);
// The client thread's answer to the request being worked.
void netsock_Answer(NetSockRequest* r, uint32_t result, uint32_t id);
// 1 while a request waits for its answer.
bool netsock_Pending(const NetSockRequest* r);
// The client thread's step of each pending request.
void netsock_StepRequests(NetSockState* s);

// The thread's receive: every datagram waiting (at most a ring's slots a
// pass, so a flood leaves time for the rest of the pass) taken into its
// buffer, those from a non-zero address that the loss mask keeps (when
// applied) handed on. It takes datagrams until none waits rather than
// while the socket reports bytes waiting: an empty datagram reports none
// and would stop it hearing anything behind it.
void netsock_ReceiveAll(NetSockState* s, NetSockThread* t, bool applyLoss,
                        void (*handle)(NetSockState* s, const uint8_t* packet, uint32_t length, uint32_t address,
                                       uint16_t port));
