// The game's sound layer over the sound-set banks: the mission's two banks
// and its named sounds, the listener (the camera), plays of a bank entry at
// a point of the world (out of range nothing, blocked sight lines weaken
// it, its direction gives the azimuth, far sounds arrive late) and without
// one, and the clamped ramp and the Doppler factor that engine sounds use.
// Every play does nothing while mp_LocalOutput is 0 (a dedicated host),
// sound_PlayWithDistance excepted.
#pragma once

#include <cstdint>

#include "runtime/math_fixed.h"
#include "sound/sndtrig.h"

struct DCB;

// Process lifetime: the effects and dialogue levels (0..255), copied from
// the configuration at start-up.
extern uint32_t sound_EffectsLevel;
extern uint32_t sound_DialogueLevel;
// Both levels, each held in 0..255.
void sound_SetLevels(int32_t effects, int32_t dialogue);

// The listener: position, heading (a binary angle counter-clockwise from
// +x, as the azimuth), the fifth word the camera gives (kept, unread), and
// its velocity in 16.16 units a game step; the step of the last stored
// update, and whether one was stored since the mission load.
struct SoundListener {
    FixVec pos;
    BinAngle heading;
    uint32_t word5;
    FixVec velocity;
    int32_t lastStep;
    int32_t stored;
};
// A listener whose velocity changes by more than this a step on any axis
// has jumped: its velocity becomes 0.
constexpr int32_t kSoundListenerJump = 105703;
constexpr int32_t kSoundSpeedOfSound = 330 << 16;  // 16.16 units a second
constexpr uint32_t kSoundStepsPerSecond = 62;
constexpr uint32_t kSoundDelayedSlots = 128;

struct SoundDelayed {
    uint32_t inUse;
    const SoundEntry* entry;
    FixVec pos;
    uint32_t framesLeft;
};

// The names game code plays, one slot each; the mission load fills them
// from the game bank (null for a name it lacks).
enum SoundSlot : uint32_t {
    kSndWrhndeBayOpen,
    kSndWrhndeBayClose,
    kSndWrhndeGearDown,
    kSndWrhndeGearUp,
    kSndEfamsOff,
    kSndGs20mmtail,
    kSndEngWrhndStrt,
    kSndFarpStart,
    kSndFarpSelect,
    kSndFarpIncdec,
    kSndFarpDone,
    kSndFarpRepairdone,
    kSndOcvGearup,
    kSndOcvGeardown,
    kSndOcvGeardmg,
    kSndOcvBayopen,
    kSndOcvBayclosed,
    kSndOcvBaydmg,
    kSndOcvCannondmg,
    kSndOcvRocketdmg,
    kSndOcvMissiledmg,
    kSndOcvTadsdmg,
    kSndOcvTargetingdmg,
    kSndOcvFantaildmg,
    kSndOcvRotordmg,
    kSndOcvEnginesdmg,
    kSndOcvPasswaypnt,
    kSndImpDebsmlWater,
    kSndImpDebsmlLand,
    kSndImpDebmedWater,
    kSndImpDebmedLand,
    kSndImpDeblrgWater,
    kSndImpDeblrgLand,
    kSndImpVclDrop,
    kSndExploShipTiny,
    kSndExploShipSm,
    kSndExploShipMed,
    kSndExploShipLg,
    kSndExploShipSm2,
    kSndExploVehclLg,
    kSndExploHeloWater,
    kSndExploHeloLand,
    kSndExploHeloAir,
    kSndShipFirealarm,
    kSndShipGnrlalarm,
    kSndShipHorn,
    kSndShipGone,
    kSndShipHeel,
    kSndShipWaterflow,
    kSndShipCreak,
    kSndShipGurgle,
    kSndShipCrush,
    kSndShipWatersuck,
    kSndFlameOn,
    kSndFlameOff,
    kSndShsmWaterflow,
    kSndShsmCreak,
    kSndShsmGurgle,
    kSndShsmCrush,
    kSndShsmHeel,
    kSndShsmWatersuck,
    kSndShsmGone,
    kSndWingMytarget,
    kSndWingRoger,
    kSndWingPatrol,
    kSndWingRtb,
    kSndWingFolloweng,
    kSndWingFollowevd,
    kSndImpWrhndeGrnd,
    kSndImpRotorThing,
    kSndVxBerzerker,
    kSndTireSkid,
    kSndWinWhoosh,
    kSndTextEnd,
    kSndThunder,
    kSndFsDirtL,
    kSndFsDirtR,
    kSndGlassSmash,
    kSndMedicKitUse,
    kSndWaterGag,
    kSndFlagDoOt,
    kSndFlagPuOt,
    kSndFlagSvOt,
    kSndFlagDoT,
    kSndFlagPuT,
    kSndFlagSvT,
    kSndFlagDoP,
    kSndFlagPuP,
    kSndFlagSvP,
    kSndFlagVxdoOt,
    kSndFlagVxpuOt,
    kSndFlagVxsvOt,
    kSndFlagVxdoT,
    kSndFlagVxpuT,
    kSndFlagVxsvT,
    kSndFlagVxdoP,
    kSndFlagVxpuP,
    kSndFlagVxsvP,
    kSndSpgoalPu,
    kSndPspThreatT,
    kSndPspThreatOt,
    kSndPspWin,
    kSndPspLost,
    kSndPuCscreenButn,
    kSndPuCscreenClose,
    kSndPuCscreenOpen,
    kSndPuExitConfirm,
    kSndPuStatmessage,
    kSndPromotion,
    kSndMedicRequest,
    kSndToCrouch,
    kSndToProne,
    kSndToStand,
    kSoundSlotCount
};
constexpr uint32_t kSoundNamedRecords = 114;
struct SoundNamedSlot {
    const char* name;
    SoundSlot slot;
};
extern const SoundNamedSlot sound_NamedSlots[kSoundNamedRecords];

// Mission lifetime: the listener, the speed of sound, the delayed sounds,
// the two banks ("kuvgame.lwf", and "ckuvnew.lwf" when it exists) with
// whether each loaded, and the named slots.
extern SoundListener sound_Listener;
extern int32_t sound_SpeedOfSound;
extern SoundDelayed sound_Delayed[kSoundDelayedSlots];
extern SoundBank sound_GameBank;
extern SoundBank sound_SecondBank;
extern int32_t sound_GameBankLoaded;
extern int32_t sound_SecondBankLoaded;
extern SoundEntry* sound_Entries[kSoundSlotCount];
// The game layer's words back to their values at program start (the
// banks' records are forgotten, not freed).
void sound_ResetGameLayer();

// The mission load: the speed of sound, the emitters' last update, both
// banks, the mission's dialog file (its name with "dbf") handed to the
// dialog manager with the sound layer's hooks, the named slots, and the
// radio queue and delayed sounds emptied. Always 0.
int32_t sound_LoadSoundSets(const char* gameBank, const char* secondBank);

// From the camera once per drawn frame; nothing before the first game step
// of a mission. The velocity is the position's change over the game steps
// since the last stored update (none stored while no step has passed); a
// change over kSoundListenerJump a step on any axis counts as a jump: 0.
void sound_SetListener(int32_t x, int32_t y, int32_t z, BinAngle heading, uint32_t word5);

// Plays: the voices started. sound_PlayAt3D is the positional core:
// nothing past the entry's range (per axis, then by the fast distance,
// then by the distance as the two sight lines from the local player to
// source lengthen it to 1.5 or 2 times); volume 0..255 times the effects
// level. The others are it with their defaults.
int32_t sound_PlayAt3D(const SoundEntry* entry, const FixVec* pos, DCB* source, uint32_t volume);
int32_t sound_PlayAtObject(const SoundEntry* entry, const FixVec* pos, DCB* source);
int32_t sound_PlayAt(const SoundEntry* entry, const FixVec* pos);
int32_t sound_PlayAtVolume(const SoundEntry* entry, const FixVec* pos, uint32_t volume);
// As sound_PlayAtObject, but from 30 units on it waits the sound's travel
// time in game steps (at least 1) in one of the delayed slots, without its
// source; dropped when all are taken.
void sound_PlayAtDelayed(const SoundEntry* entry, const FixVec* pos, DCB* source);
// Once a game step: the delayed sounds counted down, those due played.
void sound_TickDelayed();
// Plays with distance distance (16.16) and azimuth at the effects level;
// tests no output flag (the mission script's "sound").
int32_t sound_PlayWithDistance(const SoundEntry* entry, uint32_t distance, uint32_t azimuth);

// The entry's range in 16.16 units, 0 for none.
int64_t sound_GetRange(const SoundEntry* entry);
// y0 below x0, y1 above x1, the straight line between; nothing written when
// x0 >= x1.
void sound_RampValue(int32_t* out, int32_t x, int32_t x0, int32_t x1, int32_t y0, int32_t y1);
// The rate as the source's and the listener's motion (16.16 units a step)
// shift it: by (c + delta) / c, with delta the step's closing distance held
// within half the speed of sound c a step either way (so 0.5x to 1.5x).
// Unchanged when nothing moves or the distance does not change.
void sound_ApplyDoppler(uint32_t* rate, const FixVec* listenerPos, const FixVec* listenerVelocity,
                        const FixVec* sourcePos, const FixVec* sourceVelocity);

// What sound_PlayAt3D and the emitters share: the 8-bit azimuth of an
// offset from the listener (0 within a quarter unit horizontally), and the
// distance the sight lines from the local player to source leave of d.
uint8_t sound_AzimuthOf(int64_t dx, int64_t dy);
// math_FastDistance over absolute 64-bit offsets: positions differ by up to
// 2^32, and ranges from 32,768 units on pass the 32-bit form's top.
int64_t sound_FastDistance(int64_t a, int64_t b, int64_t c);
int64_t sound_OccludedDistance(int64_t d, const FixVec* pos, DCB* source);

// The music script's random numbers from a to b (a when b - a + 1 is 0);
// the state starts at its seed with sndtrig_Reset.
int32_t sndtrig_GGRnd(int32_t a, int32_t b);
