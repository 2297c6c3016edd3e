/*
 * Runs the client link against a peer built on the same link functions, in one process and on a
 * clock that moves only by frames, then checks what each side was handed. Each Frame lets the peer
 * receive and send, then the client. Datagrams given to Post are dropped, copied and delayed from
 * a seeded generator; outside Transport mode the peer sends through the server calls instead.
 * QueueOn records what was queued, the message handlers fill the inboxes through Deliver, and
 * Check compares the two. The callbacks reach the object through g_harness, so only one harness
 * may live at a time.
 */
#include "seam_harness.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include "net/net.h"
#include "runtime/le32.h"
#include "runtime/sys_clock.h"
#include "session/session.h"

namespace {

constexpr uint8_t kOrdered = 1, kMustDeliver = 2, kSendOnce = 3;
constexpr uint32_t kHostPlayer = 1;
constexpr uint32_t kFrameMs = 16;
// The tick count wraps a thousand frames into the run.
constexpr uint32_t kClockStart = 0xFFFFFFFFu - 1000 * kFrameMs;

SeamHarness* g_harness = nullptr;
uint32_t g_now = 0;

uint32_t tick() { return g_now; }
void sleepNot(uint32_t) {}
// Time advances only when Frame adds to g_now, and sleeping returns at once, so a run does not
// depend on the speed of the machine.
const SysClock kClock = {tick, sleepNot};

void onClient(uintptr_t peer, const uint8_t* payload, uint32_t length) {
    g_harness->Deliver(true, peer, payload, length);
}
void onPeer(uintptr_t peer, const uint8_t* payload, uint32_t length) {
    g_harness->Deliver(false, peer, payload, length);
}
// Each side's table; the id comes back through the handler's row.
const MessageTableRecord kClientTable[] = {
    {kOrdered, 1, onClient, 0}, {kMustDeliver, 1, onClient, 0}, {kSendOnce, 1, onClient, 0}, {0, 0, nullptr, 0}};
const MessageTableRecord kPeerTable[] = {
    {kOrdered, 1, onPeer, 0}, {kMustDeliver, 1, onPeer, 0}, {kSendOnce, 1, onPeer, 0}, {0, 0, nullptr, 0}};

const uint8_t* receiveNext() { return g_harness->TransportReceiveNext(); }
int32_t sendToHost(const uint8_t* data, uint32_t size) {
    g_harness->TransportSendToHost(data, size);
    return 0;
}
int32_t sendToPlayerNever(const uint8_t*, uint32_t, uint32_t) {
    std::abort();  // the client never addresses a player
}
const TransportTable kTable = [] {
    TransportTable t{};
    t.receiveNext = receiveNext;
    t.sendToHost = sendToHost;
    t.sendToPlayer = sendToPlayerNever;
    return t;
}();

int32_t peerSink(void* harness, const uint8_t* bytes, uint32_t length) {
    return static_cast<SeamHarness*>(harness)->PeerSend(bytes, length);
}

}  // namespace

// Each byte is mixed in before a multiplication, so the order of bytes counts, and the length goes
// into the start value, so an empty payload has a fingerprint too. QueueOn and Deliver must pass
// the same id, here 0, or nothing would match in Check.
uint64_t seam_Fingerprint(uint8_t id, const uint8_t* payload, uint32_t length) {
    uint64_t h = 1469598103934665603ull ^ id ^ (static_cast<uint64_t>(length) << 8);
    for (uint32_t i = 0; i < length; ++i) h = (h ^ payload[i]) * 1099511628211ull;
    return h;
}

SeamHarness::SeamHarness(SeamMode mode, const SeamFaults& faults, uint64_t seed)
    : mode_(mode), faults_(faults), rng_(seed), peerRecord_(new ConnectionRecord) {
    g_harness = this;
    g_now = kClockStart;
    sys_SetClock(&kClock);
    // Loopback is a host without multiplayer, Transport a multiplayer client that is not the host,
    // and the remaining case a multiplayer host.
    mp_IsMultiplayer = mode != SeamMode::Loopback;
    mp_IsHost = mode != SeamMode::Transport;
    client_SessionLost = 0;
    net_Front.initialised = 1;
    transportTable = &kTable;
    transportHostPlayerId = transportLocalPlayerId = mode == SeamMode::Transport ? 0 : kHostPlayer;
    que_LoopbackReset(&que_ClientToHost);
    client_OpenLink(mode == SeamMode::Transport ? kLinkToRemoteHost : kLinkToOwnHost, kClientTable);
    // The peer has no open call like the client's: its record, early list and handler index are
    // set up by hand, and the NetLink built in each frame points at them.
    que_InitConnection(peerRecord_, 0);
    que_ReorderListInit(&peerEarly_);
    net_BuildHandlerIndex(&peerIndex_, &peerCount_, kPeerTable);
}

SeamHarness::~SeamHarness() {
    // The link closes while the table, the clock and g_harness are still in place, so whatever it
    // calls through them still finds them.
    client_CloseLink();
    que_ReorderListFree(&peerEarly_);
    net_FreeHandlerIndex(&peerIndex_, &peerCount_);
    delete peerRecord_;
    transportTable = nullptr;
    net_Front.initialised = 0;
    sys_SetClock(nullptr);
    g_harness = nullptr;
}

// A chance of 0 draws no number, so a fault that is switched off does not shift the random
// sequence for the others. With 25, the remainders 0 to 24 count as a hit.
bool SeamHarness::Chance(uint32_t percent) { return percent && rng_() % 100 < percent; }

bool SeamHarness::alive() const { return !client_Link.overflow && !peerRecord_->overflow; }

void SeamHarness::Post(std::vector<Datagram>* channel, const uint8_t* bytes, uint32_t length, bool toClient) {
    largest_ = std::max(largest_, length);
    const SeamFaults& f = faults_;
    if (!toClient) ++clientSent_;
    if (faulty_) {
        if (Chance(f.lossPercent)) return;
        // clientSent_ was raised above and also counts datagrams of clean frames, so the burst is
        // placed by sending number: burstAt 10 and burstLength 3 lose the 11th, 12th and 13th.
        if (!toClient && clientSent_ > f.burstAt && clientSent_ <= f.burstAt + f.burstLength) return;
        if (toClient && frame_ >= f.silenceAt && frame_ < f.silenceAt + f.silenceFrames) return;
    }
    const int copies = faulty_ && Chance(f.duplicatePercent) ? 2 : 1;
    for (int c = 0; c < copies; ++c) {
        // The peer receives before the client sends, so a client datagram can arrive in the next
        // frame at the earliest. The other way the client receives after the peer's pump, so the
        // same frame will do.
        int64_t due = frame_ + (toClient ? 0 : 1);
        if (faulty_) {
            due += f.delayFrames;
            // A delaySpread of 2 draws 0 to 4 and takes off 2, giving a shift of -2 to 2 frames.
            // Each copy of a duplicate draws its own.
            if (f.delaySpread) due += static_cast<int64_t>(rng_() % (2 * f.delaySpread + 1)) - f.delaySpread;
            if (f.reorderFrames && Chance(f.reorderPercent)) due += 1 + rng_() % f.reorderFrames;
        }
        // The shift may point before the present, so the frame is held at frame_ or later. order_
        // keeps the sending order for the receivers to choose by.
        channel->push_back(Datagram{static_cast<uint32_t>(std::max<int64_t>(due, frame_)), order_++,
                                    std::vector<uint8_t>(bytes, bytes + length)});
    }
}

void SeamHarness::TransportSendToHost(const uint8_t* bytes, uint32_t length) {
    ++tableCalls_;
    ++tableSends_;
    Post(&toPeer_, bytes, length, false);
}

const uint8_t* SeamHarness::TransportReceiveNext() {
    ++tableCalls_;
    if (mode_ != SeamMode::Transport) return nullptr;  // nobody else is in the session
    auto best = toClient_.end();
    // Among the datagrams that are due, the one sent first wins; one still delayed is passed over,
    // and so gets overtaken.
    for (auto it = toClient_.begin(); it != toClient_.end(); ++it)
        if (it->due <= frame_ && (best == toClient_.end() || it->order < best->order)) best = it;
    if (best == toClient_.end()) return nullptr;
    // received_ owns the bytes behind the returned pointer, which therefore holds only until the
    // next datagram is taken.
    received_ = std::move(best->bytes);
    toClient_.erase(best);
    transportFromId = kHostPlayer;
    transportLastLength = static_cast<uint32_t>(received_.size());
    // A datagram of no bytes still needs an address to be told from none.
    received_.push_back(0);
    return received_.data();
}

int32_t SeamHarness::PeerSend(const uint8_t* bytes, uint32_t length) {
    if (mode_ == SeamMode::Transport) {
        Post(&toClient_, bytes, length, true);
        return 0;
    }
    largest_ = std::max(largest_, length);
    // This path does not go through Post, so the losses and delays do not touch what the peer
    // sends outside Transport mode.
    return server_SendDatagram(kHostPlayer, bytes, length);
}

// A handler is not told its id: a send-once payload starts with its id,
// which no other payload does.
void SeamHarness::Deliver(bool toClient, uintptr_t, const uint8_t* payload, uint32_t length) {
    SeamInbox& inbox = toClient ? client_.inbox : peer_.inbox;
    if (length > 0 && payload[0] == kSendOnce) {
        // The number after the id byte is the message's index in the sender's sendOnceFrame.
        inbox.sendOnce.push_back(le32_Read(payload + 1));
        return;
    }
    inbox.ordered.push_back(seam_Fingerprint(0, payload, length));
}

void SeamHarness::QueueOn(Side* side, ConnectionRecord* record) {
    uint8_t payload[kLinkPayloadMax];
    const uint32_t length = static_cast<uint32_t>(rng_() % (kLinkPayloadMax + 1));
    for (uint32_t i = 0; i < length; ++i) payload[i] = static_cast<uint8_t>(rng_());
    // A random payload that began with the send-once id would be misfiled by Deliver. The byte is
    // changed before the fingerprint is taken, so both ends hash the same bytes.
    if (length > 0 && payload[0] == kSendOnce) payload[0] = 0;
    const bool must = rng_() & 1;
    que_QueueMessage(record, must ? kMustDeliver : kOrdered, must ? kQueKeep : kQueOrdered, must ? 0 : 20, payload,
                     static_cast<int32_t>(length));
    // Ordered and must-deliver messages share one list, so Check demands a single order across
    // both kinds.
    side->queued.push_back(seam_Fingerprint(0, payload, length));
    side->queuedFrame.push_back(frame_);
    if (frame_ % 6 == 0) {
        uint8_t once[5] = {kSendOnce};
        // The list's size before the push is the new message's index: the third one carries the
        // bytes 3, 2, 0, 0, 0.
        le32_Write(once + 1, static_cast<uint32_t>(side->sendOnceFrame.size()));
        que_QueueMessage(record, kSendOnce, kQueSendOnce, 0, once, sizeof once);
        side->sendOnceFrame.push_back(frame_);
    }
}

void SeamHarness::PeerReceive() {
    const NetLink link{peerRecord_, &peerEarly_, peerIndex_, peerCount_, net_IgnoreMessage, 1, peerSink, this, false};
    link_BeginReceive(&link);
    if (mode_ == SeamMode::Transport) {
        std::stable_sort(toPeer_.begin(), toPeer_.end(),
                         [](const Datagram& a, const Datagram& b) { return a.order < b.order; });
        for (auto it = toPeer_.begin(); it != toPeer_.end();) {
            if (it->due > frame_) {
                ++it;
                continue;
            }
            const std::vector<uint8_t> d = std::move(it->bytes);
            it = toPeer_.erase(it);
            link_Process(&link, d.data(), static_cast<uint32_t>(d.size()), kLinkFresh | kLinkKindTransport);
        }
    } else {
        uint8_t buffer[kLinkDatagramMax];
        uint32_t length = 0, kind = 0;
        ClientRecord* from = nullptr;
        while (server_RecvDatagram(&from, buffer, sizeof buffer, &length, &kind) == 0) {
            largest_ = std::max(largest_, length);
            link_Process(&link, buffer, length, kLinkFresh | kind);
        }
    }
    // Datagrams that came too early are replayed once the one before them is in. The loop relies
    // on each replay moving lastInOrder on: with 4 in and 5 and 6 stored, replaying 5 makes 6 the
    // next to find.
    while (StoredDatagram* d = que_FindStored(&peerEarly_, peerRecord_->lastInOrder + 1)) {
        link_Process(&link, d->bytes, d->length, kLinkReplay);
        que_FreeStored(&d);
    }
    // The request waits until after the replay, since this frame's datagrams may have closed the
    // gap.
    if (peerEarly_.gap && peerEarly_.count > 0) link_RequestResend(&link, 1);
}

void SeamHarness::Frame(bool faulty) {
    faulty_ = faulty;
    g_now += kFrameMs;
    // The peer (or the host end) first, then the client.
    PeerReceive();
    QueueOn(&peer_, peerRecord_);
    if (fillHostQueue_) {
        // A datagram already taken fills the queue: the host's next one is lost.
        uint8_t junk[kLinkSendMax - 100] = {};
        le32_Write(junk, 1);
        // The push has to precede link_SendPump, whose datagram is the one to be crowded out. The
        // flag is then cleared, so one request spoils one frame.
        que_LoopbackPush(&que_HostToClient, junk, sizeof junk);
        fillHostQueue_ = false;
    }
    const NetLink link{peerRecord_, &peerEarly_, peerIndex_, peerCount_, net_IgnoreMessage, 1, peerSink, this, false};
    link_SendPump(&link);
    link_TickResends(peerRecord_);

    client_ReceivePump();
    QueueOn(&client_, &client_Link);
    client_SendPump();
    client_TickResends();
    // The frame number rises last, so all that is queued or posted during one call bears the same
    // number, which Check compares with before.
    ++frame_;
}

// Messages queued in frames below before must have arrived; later ones may still be under way and
// are checked only for order and repeats.
std::string SeamHarness::Check(uint32_t before, bool sendOnceComplete) const {
    struct Way {
        const char* name;
        const Side& from;
        const SeamInbox& inbox;
    };
    for (const Way& w : {Way{"to the client", peer_, client_.inbox}, Way{"to the peer", client_, peer_.inbox}}) {
        const std::vector<uint64_t>& got = w.inbox.ordered;
        // What arrived must be an exact beginning of what was queued, which catches a swap, a
        // repeat and a hole alike. The size test comes first because std::equal reads as many
        // queued entries as have arrived.
        if (got.size() > w.from.queued.size() || !std::equal(got.begin(), got.end(), w.from.queued.begin()))
            return std::string("ordered messages ") + w.name + " out of queue order or more than once";
        // queuedFrame never falls, so the search gives the number of messages queued before that
        // frame: for frames 0, 1, 2, 3 and before 3 it is 3.
        const size_t due = static_cast<size_t>(
            std::lower_bound(w.from.queuedFrame.begin(), w.from.queuedFrame.end(), before) -
            w.from.queuedFrame.begin());
        if (got.size() < due)
            return std::string("ordered messages ") + w.name + ": " + std::to_string(got.size()) + " of " +
                   std::to_string(due) + " delivered";
        std::set<uint32_t> seen;
        for (uint32_t s : w.inbox.sendOnce)
            if (!seen.insert(s).second) return std::string("a send-once message ") + w.name + " twice";
        // A repeated send-once message is an error in any run, but a missing one counts only when
        // the caller asks for completeness.
        if (sendOnceComplete)
            for (uint32_t s = 0; s < w.from.sendOnceFrame.size(); ++s)
                if (w.from.sendOnceFrame[s] < before && !seen.count(s))
                    return std::string("send-once message ") + std::to_string(s) + " " + w.name + " lost";
    }
    return "";
}
