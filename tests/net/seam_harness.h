// A client's link steps against a peer's link, frame by frame, over a
// seeded fake transport table that loses, duplicates, reorders and delays
// datagrams, or over the loopback queues of a host and its own client.
// Each side queues an ordered or must-deliver message of 0..640 bytes every
// frame and a send-once message every 6th; what each side delivers is kept
// so that the delivery properties can be checked.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "net/net_link.h"

struct SeamFaults {
    uint32_t lossPercent = 0;
    uint32_t duplicatePercent = 0;
    uint32_t reorderPercent = 0;  // a reordered datagram is held back 1..reorderFrames frames
    uint32_t reorderFrames = 0;
    uint32_t delayFrames = 0, delaySpread = 0;  // every datagram: delay +- spread frames
    uint32_t burstAt = 0, burstLength = 0;      // client-to-peer datagrams lost in a row
    uint32_t silenceAt = 0, silenceFrames = 0;  // frames in which nothing reaches the client
};

enum class SeamMode {
    Transport,     // a remote client, the peer behind the fake table
    Loopback,      // single play: the host end and its own client
    LoopbackHost,  // a hosting process in a session: its own client still loops back
};

// What one side delivered of the other's messages.
struct SeamInbox {
    std::vector<uint64_t> ordered;   // fingerprints, in delivery order
    std::vector<uint32_t> sendOnce;  // serials
};

class SeamHarness {
public:
    SeamHarness(SeamMode mode, const SeamFaults& faults, uint64_t seed);
    ~SeamHarness();
    SeamHarness(const SeamHarness&) = delete;
    SeamHarness& operator=(const SeamHarness&) = delete;

    // One frame of both sides; faults apply while faulty is set.
    void Frame(bool faulty);
    // Fills the host-to-client queue before the host's next send.
    void FillHostQueue() { fillHostQueue_ = true; }

    // Checks of the properties, "" when they hold: ordered and
    // must-deliver messages exactly once and in queue order, at least those
    // queued before frame `before`; send-once ones at most once (all of
    // those queued before `before` when complete is set).
    std::string Check(uint32_t before, bool sendOnceComplete) const;

    uint32_t frame() const { return frame_; }
    uint32_t largestDatagram() const { return largest_; }
    uint32_t tableCalls() const { return tableCalls_; }
    uint32_t tableSends() const { return tableSends_; }
    bool alive() const;

    // For the fuzz target: the faults chosen by its bytes.
    SeamFaults& faults() { return faults_; }

    struct Datagram {
        uint32_t due;
        uint64_t order;
        std::vector<uint8_t> bytes;
    };
    struct Side {
        std::vector<uint64_t> queued;          // ordered fingerprints in queue order
        std::vector<uint32_t> queuedFrame;     // the frame each was queued in
        std::vector<uint32_t> sendOnceFrame;   // by serial
        SeamInbox inbox;
    };

    // The fake table's and the peer's doors (static trampolines use them).
    void TransportSendToHost(const uint8_t* bytes, uint32_t length);
    const uint8_t* TransportReceiveNext();
    int32_t PeerSend(const uint8_t* bytes, uint32_t length);
    void Deliver(bool toClient, uintptr_t peer, const uint8_t* payload, uint32_t length);

private:
    void Post(std::vector<Datagram>* channel, const uint8_t* bytes, uint32_t length, bool toClient);
    void QueueOn(Side* side, ConnectionRecord* record);
    void PeerReceive();
    bool Chance(uint32_t percent);

    SeamMode mode_;
    SeamFaults faults_;
    std::mt19937_64 rng_;
    bool faulty_ = false;
    bool fillHostQueue_ = false;
    uint32_t frame_ = 0;
    uint32_t largest_ = 0;
    uint32_t tableCalls_ = 0;
    uint32_t tableSends_ = 0;
    uint32_t clientSent_ = 0;  // datagrams the client handed the transport
    uint64_t order_ = 0;
    std::vector<Datagram> toPeer_, toClient_;
    std::vector<uint8_t> received_;  // the datagram receiveNext handed out last
    ConnectionRecord* peerRecord_;
    ReorderList peerEarly_{};
    const MessageTableRecord** peerIndex_ = nullptr;
    uint32_t peerCount_ = 0;
    Side client_, peer_;  // what each queued, and what it delivered of the other's
};

// The fingerprint of an ordered message's payload, and the payload of the
// k-th ordered message a side queues.
uint64_t seam_Fingerprint(uint8_t id, const uint8_t* payload, uint32_t length);
