// NetSock's four threads: their starters, loops, passes and ends. A loop
// calls its pass with the runtime's clock and sleeps; a driven state runs
// no thread, its caller calling the passes.
#include "net/net_socket.h"
#include "net/netsock_local.h"
#include "net/netsock_wire.h"
#include "runtime/sys_clock.h"

namespace {

// Serves a NetSockState through four loops for host, client, connecting and searching, each with
// its own NetSockThread record of flags, timer and buffer. A pass drains the socket into its
// dispatcher first and then sends what is queued or due; it runs the same on a thread or from the
// caller of a driven state. Each starter stops the previous instance, resets what that instance
// used, and only then starts again. Stopping joins the thread, whose loop runs its own end
// routine, or calls that routine directly when the state is driven.
constexpr uint32_t kSecondMs = 1000;
constexpr uint32_t kServerSleepMs = 5;
constexpr uint32_t kClientSleepMs = 10;
constexpr uint32_t kSearchSleepMs = 20;
constexpr uint32_t kConnectSleepMs = 1000;
constexpr uint32_t kStopPollMs = 10;
constexpr uint32_t kSearchRepeatPasses = 50;
constexpr uint32_t kSilenceReported = 15;  // seconds of silence before the notices start, and between them

// A datagram that failed on its own; anything else is the socket's failure.
bool failedAlone(int32_t result) {
    return result == kSocketBanned || result == kSocketBadCheck || result == kSocketTooBig ||
           result == kSocketNoCompression;
}

void serverEnd(NetSockState* s) {
    netsock_QueueClear(&s->serverIn);
    netsock_QueueClear(&s->serverOut);
    s->serverThread.running = 0;
}

void clientEnd(NetSockState* s) {
    netsock_QueueClear(&s->clientIn);
    netsock_QueueClear(&s->clientOut);
    s->clientThread.running = 0;
}

// Only a cancelled join clears running. After a join that settled by itself the loop has returned
// but running stays 1, so the flag does not tell whether a thread is executing.
void connectEnd(NetSockState* s) {
    if (s->cancel) s->connectThread.running = 0;
}

void searchEnd(NetSockState* s) { s->searchThread.running = 0; }

// Sends the first requests at once; without it a search would stay silent until its pass counter
// first ran over.
void searchBegin(NetSockState* s) {
    netsock_SendRelayAnnounce(s);
    netsock_SendQuery(s, s->openAddress);
}

// The thread's passes with their sleeps until it is asked to stop.
void runPasses(NetSockState* s, NetSockThread* t, void (*pass)(NetSockState*, uint32_t), uint32_t sleepMs) {
    while (!t->stop) {
        pass(s, sys_GetTickCount());
        // A stop raised during the pass skips the sleep, so the joining caller does not wait for
        // it.
        if (t->stop) break;
        sys_Sleep(sleepMs);
    }
}

void serverLoop(NetSockState* s) {
    // Starts the first second here; a timer left from an earlier run would fire the tick on the
    // first pass.
    s->serverThread.timer = sys_GetTickCount();
    runPasses(s, &s->serverThread, netsock_ServerPass, kServerSleepMs);
    serverEnd(s);
}

void clientLoop(NetSockState* s) {
    s->clientThread.timer = sys_GetTickCount();
    runPasses(s, &s->clientThread, netsock_ClientPass, kClientSleepMs);
    clientEnd(s);
}

// A second between connect requests, cut short by a stop.
void connectLoop(NetSockState* s) {
    NetSockThread* t = &s->connectThread;
    while (!t->stop && s->joinStatus == kNetSockJoining) {
        netsock_ConnectPass(s, sys_GetTickCount());
        // The wait is cut into 10 ms slices, up to 100 of them, so a stop or a settled join is
        // noticed within about one slice.
        for (uint32_t slept = 0; slept < kConnectSleepMs && !t->stop && s->joinStatus == kNetSockJoining;
             slept += kStopPollMs)
            sys_Sleep(kStopPollMs);
    }
    connectEnd(s);
}

void searchLoop(NetSockState* s) {
    searchBegin(s);
    runPasses(s, &s->searchThread, netsock_SearchPass, kSearchSleepMs);
    searchEnd(s);
}

// Both flags are set before the thread exists: the loop tests stop first, and its end routine's
// running = 0 must not be overwritten. begin runs here only for a driven state; searchLoop calls
// searchBegin itself.
void start(NetSockState* s, NetSockThread* t, void (*loop)(NetSockState*), void (*begin)(NetSockState*)) {
    t->stop = 0;
    t->running = 1;
    if (s->driven) {
        if (begin) begin(s);
        return;
    }
    // Assigning over a joinable std::thread terminates the program, so every starter calls
    // netsock_StopThread first.
    t->thread = std::thread(loop, s);
}

// The server's or the client's thread, after its previous instance, with
// its two rings made afresh and the loss mask read.
void startWithRings(NetSockState* s, NetSockThread* t, NetSockQueue* in, NetSockQueue* out,
                    void (*loop)(NetSockState*)) {
    // Has to precede the ring setup, because the old thread uses both rings until it is joined.
    netsock_StopThread(s, t);
    netsock_QueueInit(in);
    netsock_QueueInit(out);
    netsock_ReadLossMask(t);
    if (s->driven) t->timer = sys_GetTickCount();
    start(s, t, loop, nullptr);
}

void handleServer(NetSockState* s, const uint8_t* p, uint32_t n, uint32_t a, uint16_t port) {
    netsock_ServerDispatch(s, p, n, a, port);
}
void handleClient(NetSockState* s, const uint8_t* p, uint32_t n, uint32_t a, uint16_t port) {
    netsock_ClientDispatch(s, p, n, a, port);
}
void handleConnect(NetSockState* s, const uint8_t* p, uint32_t n, uint32_t a, uint16_t port) {
    netsock_HandleConnectReply(s, p, n, a, port);
}
void handleSearch(NetSockState* s, const uint8_t* p, uint32_t n, uint32_t a, uint16_t port) {
    netsock_HandleSearchAnswer(s, p, n, a, port);
}

// Every message of the ring to its address and port.
void flush(NetSockThread* t, NetSockQueue* q, bool compressed) {
    uint32_t size = 0, address = 0, port = 0;
    while (netsock_QueuePop(t->buffer, kNetSockBufferSize, &size, q, &address, &port) != 0) {
        if (!size) continue;
        if (compressed)
            socket_SendCompressedTo(t->buffer, size, address, static_cast<uint16_t>(port));
        else
            socket_SendTo(t->buffer, size, address, static_cast<uint16_t>(port));
    }
}

}  // namespace

// Takes at most kNetSockQueueSlots datagrams, so steady traffic cannot keep a pass from sending.
// Skipped and failed datagrams count towards that bound too.
void netsock_ReceiveAll(NetSockState* s, NetSockThread* t, bool applyLoss,
                        void (*handle)(NetSockState* s, const uint8_t* packet, uint32_t length, uint32_t address,
                                       uint16_t port)) {
    for (uint32_t n = 0; n < kNetSockQueueSlots; ++n) {
        uint32_t address = 0, length = 0;
        uint16_t port = 0;
        const int32_t result = socket_Receive(t->buffer, kNetSockBufferSize, &address, &port, &length);
        if (result != 0) {
            if (failedAlone(result)) continue;
            return;
        }
        if (length == 0) return;
        // A mask of 0 turns the loss off. With mask 3, a random value of 0x40 gives 4 & 3 = 0 and
        // the datagram is dropped, while 0x50 gives 1 and it is kept.
        if (applyLoss && t->lossMask && ((netsock_Random(&t->random) >> 4) & t->lossMask) == 0) continue;
        if (address != 0) handle(s, t->buffer, length, address, port);
    }
}

// Must not be called from the thread being stopped, which cannot join itself. After a join nothing
// more is done, since the loop has already run its end routine.
void netsock_StopThread(NetSockState* s, NetSockThread* t) {
    t->stop = 1;
    if (t->thread.joinable()) {
        t->thread.join();
        return;
    }
    if (!s->driven || !t->running) return;
    if (t == &s->serverThread)
        serverEnd(s);
    else if (t == &s->clientThread)
        clientEnd(s);
    else if (t == &s->connectThread)
        connectEnd(s);
    else
        searchEnd(s);
}

void netsock_StartServer(NetSockState* s) {
    startWithRings(s, &s->serverThread, &s->serverIn, &s->serverOut, serverLoop);
}

void netsock_StartClient(NetSockState* s) {
    startWithRings(s, &s->clientThread, &s->clientIn, &s->clientOut, clientLoop);
}

void netsock_StartConnect(NetSockState* s) {
    NetSockThread* t = &s->connectThread;
    netsock_StopThread(s, t);
    // Reset only after the stop: the old loop still reads joinStatus, and its end reads cancel.
    // joinStatus must be kNetSockJoining before the start, or connectLoop would leave at once.
    s->cancel = 0;
    s->joinStatus = kNetSockJoining;
    start(s, t, connectLoop, nullptr);
}

void netsock_StartSearchThread(NetSockState* s) {
    NetSockThread* t = &s->searchThread;
    netsock_StopThread(s, t);
    {
        std::lock_guard<std::mutex> hold(s->foundLock);
        for (uint32_t i = 0; i < kNetSockFoundMax; ++i) s->found[i] = {};
    }
    t->passes = 0;
    start(s, t, searchLoop, searchBegin);
}

void netsock_ServerPass(NetSockState* s, uint32_t now) {
    NetSockThread* t = &s->serverThread;
    netsock_ReceiveAll(s, t, true, handleServer);
    // Reuses the receive buffer, so it has to wait until the dispatching is over. Messages queued
    // by a handler leave in this same pass.
    flush(t, &s->serverOut, s->compressHostData != 0);
    if (now - t->timer > kSecondMs) {
        netsock_ServerSecondTick(s);
        // Set to now rather than advanced by 1000, so a pass arriving 3500 ms late makes one tick,
        // not three.
        t->timer = now;
    }
}

void netsock_ClientPass(NetSockState* s, uint32_t now) {
    NetSockThread* t = &s->clientThread;
    netsock_ReceiveAll(s, t, true, handleClient);
    flush(t, &s->clientOut, false);
    netsock_StepRequests(s);
    if (now - t->timer > kSecondMs) {
        t->timer = now;
        ++s->silenceSeconds;
        // The counter moves only once the silence is past 15 seconds. Starting from 0 it is 1 at
        // second 16 and 15 at second 30, which gives the first notice; the next comes at 45.
        if (s->silenceSeconds > kSilenceReported && !s->sessionLost && ++s->reportCounter >= kSilenceReported) {
            s->reportCounter = 0;
            netsock_PushNotice(&s->clientIn, kNetSockSilence, s->silenceSeconds);
        }
    }
    // A timeout of 0 disables this; a timeout of 20 ends the session when the count reaches 21.
    // sessionLost then keeps the notice from repeating and stops the silence notices.
    if (s->timeoutSeconds && s->silenceSeconds > s->timeoutSeconds && !s->sessionLost) {
        netsock_PushNotice(&s->clientIn, kNetSockSessionLost, 0);
        s->sessionLost = 1;
    }
}

void netsock_ConnectPass(NetSockState* s, uint32_t) {
    netsock_ReceiveAll(s, &s->connectThread, false, handleConnect);
    // Replies were handled just above, so a join they settled sends no further request.
    if (s->connectThread.stop || s->joinStatus != kNetSockJoining) return;
    uint8_t packet[kNetSockConnectSize];
    const uint32_t n = netsock_BuildConnect(packet, s->joinConfig.appGuid, s->joinConfig.password);
    socket_SendTo(packet, n, s->connectAddress, s->connectPort);
}

void netsock_SearchPass(NetSockState* s, uint32_t) {
    NetSockThread* t = &s->searchThread;
    netsock_ReceiveAll(s, t, false, handleSearch);
    if (++t->passes > kSearchRepeatPasses) {
        t->passes = 0;
        netsock_SendRelayAnnounce(s);
        netsock_SendQuery(s, s->openAddress);
    }
    netsock_ReportFoundSessions(s);
}
