// The .ptl definition files: sections of the bracketed section reader
// (runtime/defparse.h), each a [particledef], [effectdef] or [tabledef].
//
// Values: a float, int or text is the first item; a vec3 the first three
// floats and a colour the first three integers, packed as 0x00RRGGBB with
// each component & 255 (under three items keep the default). A curve is a
// table id, and when the text holds a blank, modifier words after it
// ("invert", "reverse", anywhere); without a blank the curve keeps the
// modifier it had. Flags and move are names matched by substring (case
// counts), each found name giving its bit; a blend text is lower-cased and
// tested against the blend names, longer ones first.
//
// Texts longer than their buffers are cut, members past 32 dropped and
// flip_frames clamped to 1 ... 16 (a frame list needs ".tga" in the texture
// name, else the graphic keeps one frame); each of these sends a kind-5
// message. graphic1 ... graphic4 fill the graphic slots in number order, so
// the first graphicCount slots are always the ones given.
//
// The canonical text written back is one section per definition with
// numbers as "%5.3f" in the C locale, whatever the program's locale.
#pragma once

#include <cstdint>
#include <cstdio>

#include "particles/ptl_data.h"
#include "runtime/defparse.h"

constexpr uint32_t kPtlMessageKind = 5;

// Where the readers send what they could not keep whole; send null sends
// nowhere.
struct PtlMessageSink {
    void (*send)(void* user, uint32_t kind, const char* text);
    void* user;
};

struct PtlName {
    const char* name;
    uint32_t bit;
};
constexpr int32_t kPtlFlagNames = 27;
constexpr int32_t kPtlMoveNames = 5;
extern const PtlName kPtlFlagTable[kPtlFlagNames];  // in table order, bit = 1 << index
extern const PtlName kPtlMoveTable[kPtlMoveNames];  // NORMAL, GRAVITATE, WANDER, BUBBLE, ORBIT

// The OR of the bits of every name that occurs in text.
uint32_t ptl_ParseNames(const char* text, const PtlName* table, int32_t count);
// 2 when "reverse" occurs, plus 1 when "invert" occurs.
uint32_t ptl_ParseCurveModifier(const char* text);
// Cuts the name at its first blank and takes the modifier from the rest;
// a name without a blank is left with its modifier.
void ptl_SplitCurveRef(CurveRef* ref);
// 0 ... 6 by the blend names; no match 0.
uint32_t ptl_ParseBlendMode(const char* text);
// "blend", "additive", "premult", "bump", "mod", "mod2x", "bumpadd"; any
// other mode "blend".
const char* ptl_BlendName(uint32_t mode);

// Over data as SetDefaults left it: what the section gives, then the graphics.
void ptl_ReadParticleDef(const DefSection* section, ParticleDefData* out, const PtlMessageSink* messages);
// Over a zeroed record.
void ptl_ReadEffectDef(const DefSection* section, EffectDefData* out, const PtlMessageSink* messages);
// The id and the 256 entries (those no line reaches are 0), modifier 0.
void ptl_ReadTableDef(const DefSection* section, TableData* out, const PtlMessageSink* messages);

// The canonical texts; each returns 1. A variant table writes nothing.
int32_t ptl_WriteParticleDef(FILE* file, const ParticleDefData& data);
int32_t ptl_WriteEffectDef(FILE* file, const char* id, const char (*memberIds)[kPtlIdSize], int32_t memberCount);
int32_t ptl_WriteTableDef(FILE* file, const TableData& table);
