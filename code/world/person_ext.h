// The person extension: what a thinking object's controller knows and
// intends beyond its DCB. Every object whose definition has "Aidata" owns
// one; DCB::person points to it and owner points back.
#pragma once

#include <cstdint>

#include "runtime/math_fixed.h"
#include "world/dcb.h"

struct DCB;
struct AIController;

// aiFlags bits.
constexpr uint32_t PEXT_NO_ENEMIES = 0x1;
constexpr uint32_t PEXT_HOLDING = 0x2;
constexpr uint32_t PEXT_SPOTTED_DEAD = 0x40;
constexpr uint32_t PEXT_STATE80 = 0x80;
constexpr uint32_t PEXT_LADDERS = 0x400;
constexpr uint32_t PEXT_COVER2 = 0x10000;
constexpr uint32_t PEXT_HOVER = 0x40000;
constexpr uint32_t PEXT_ALT_AMMO = 0x80000;

// goalMode values other than a waypoint group number.
constexpr uint32_t kGoalFollowObject = 125;
constexpr uint32_t kGoalAiTask = 126;
constexpr uint32_t kGoalFollowPlayer = 127;
constexpr uint16_t kNodeNone = 0xFFFF;

struct PersonExt {
    DCB* owner;  // none: a free record
    uint32_t reserved0[12];
    uint32_t aiFlags;  // PEXT_*
    uint32_t extraFlags;
    int32_t timers[8];
    DcbRef target;  // a freed target resolves to none
    FixVec lookPoint;
    FixVec storedPos;
    BinAngle storedYaw;
    uint32_t reserved1;
    int32_t bmsValueA, bmsValueB;
    uint32_t reserved2;
    int32_t countdown;
    int32_t accuracyLoss;  // 0..100
    int32_t accuracyInv;   // 16.16
    int32_t chanceA;       // 16.16
    int32_t chanceB;       // 16.16
    int32_t angleA;        // 1/256 turns
    int32_t engageRange;   // 16.16
    int32_t closeRange;    // 16.16
    int32_t sightRange;    // 16.16
    int32_t times[4];      // steps
    int32_t reactionTime;  // steps
    uint32_t aiWords[16];  // kept by savegames, used by the AI
    int32_t angleB;        // 1/65536 turns
    uint8_t runner;
    uint8_t savedBytes[3];
    uint32_t reserved3[2];
    uint32_t loadCleared;
    uint32_t savedWord0;
    uint32_t patrolActive;
    uint32_t savedWords[5];
    DCB* goalObject;
    int32_t countdown2;
    uint32_t goalMode;   // kGoal* or a waypoint group number
    uint32_t goalIndex;  // waypoint index, or the followed object's id
    char label[16];
    uint32_t routeWords0[2];
    uint16_t linkFlags;
    uint16_t previousNode;
    uint16_t currentNode;  // kNodeNone: none
    uint8_t reserved4[2];
    int16_t pathIndex;
    uint8_t reserved5[6];
    uint32_t directApproach;
    uint32_t routeWord1;
    uint32_t savedWord1;
    uint32_t routeWords2[3];
    uint16_t coverNode;
    uint8_t reserved6[2];
    uint32_t jumpState;  // 0..8
    uint16_t jumpFromNode;
    uint16_t jumpToNode;
    AIController* controller;
    // The tracer cadence of the person's shots: the game frame of the last
    // one and the rounds since the last tracer.
    uint32_t lastShotFrame;
    uint8_t tracerCount;
    // The velocity and spin of the last round that hit the person's hull.
    FixVec lastHitVelocity;
    uint32_t lastHitSpin[3];
};

// Process lifetime: the table, cleared with the object arrays, and one above
// the highest record attached since then (whoever fills a record raises
// it): those above it are zero, so the reset clears only those below.
constexpr int32_t kPersonExtCount = 1456;
extern PersonExt personext_Table[kPersonExtCount];
extern int32_t personext_Used;
void personext_ResetAll();
// The first free record, zeroed and linked with the object, with the
// object's AI controller; a person of the org0 or org1 update joins the AI
// team of its group (none for group 0), one of org2 team 1. None when all
// records are taken.
PersonExt* dcb_AttachPersonExt(DCB* object);
