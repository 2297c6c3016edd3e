// The behaviour slots that the class, tag and control-code tables bind into
// a definition and an object: one function type per slot, none = nullptr.
#pragma once

#include <cstdint>

#include "runtime/math_fixed.h"

struct DCB;
struct ModelRecord;  // a loaded model of the model manager

// Class message handler: (object, message code, argument); codes below.
using ObjMessageFn = void (*)(DCB* object, int32_t code, int32_t argument);
// Spawn set-up, once an object of the definition is placed in the world.
using ObjSpawnFn = void (*)(DCB* object);
// Target query: the object's current target and that target's pose, each
// written only when its output is given; the class's view-angle record.
using ObjTargetFn = const void* (*)(DCB* object, int32_t argument, FixPose* pose, DCB** target);
// Network state: writes or reads the object's state record as the record
// asks; 0, or -1 for a mode or code the class does not handle.
struct ObjNetIO;
using ObjNetStateFn = int32_t (*)(ObjNetIO* io);
// Control update once a step, and the second control function (every tick
// for people).
using CtrlUpdateFn = void (*)(DCB* object);
using CtrlTickFn = void (*)(DCB* object);
// A tag's draw (model, word, object, level), its pre-draw that sets the
// control registers, and its part matrices (a shared array, none for no
// matrices).
using TagDrawFn = void (*)(ModelRecord* model, int32_t word, DCB* object, int32_t level);
using TagPreDrawFn = void (*)(DCB* object);
using TagPartMatricesFn = FixMatrix* (*)(ModelRecord* model, DCB* object);

// Class message codes.
constexpr int32_t kObjMsgThink = 0;
constexpr int32_t kObjMsgHit = 1;
constexpr int32_t kObjMsgZoneDamage = 2;
constexpr int32_t kObjMsgKnife = 3;
constexpr int32_t kObjMsgHostKilled = 4;
constexpr int32_t kObjMsgToggleDoors = 6;
constexpr int32_t kObjMsgOpenDoors = 7;
constexpr int32_t kObjMsgCloseDoors = 8;

// The shared do-nothing and constant handlers, one overload per slot type,
// so that a slot bound to one of them compares equal to it exactly.
void sys_Nop(DCB* object, int32_t code, int32_t argument);
void sys_Nop(DCB* object);
const void* sys_Nop(DCB* object, int32_t argument, FixPose* pose, DCB** target);
int32_t sys_Nop(ObjNetIO* io);
void sys_Nop(ModelRecord* model, int32_t word, DCB* object, int32_t level);
FixMatrix* sys_Nop(ModelRecord* model, DCB* object);
int32_t sys_ReturnZero(ObjNetIO* io);
FixMatrix* sys_ReturnZero(ModelRecord* model, DCB* object);
int32_t sys_ReturnOne(ObjNetIO* io);
