// The game layer's words: the levels, the listener, the delayed sounds, the
// mission's banks and the named slots with their names.
#include <cstring>

#include "sound/sndtrig_game.h"

// Process lifetime.
uint32_t sound_EffectsLevel = 255;
// Both levels start at full and stay there until sound_SetLevels is called.
uint32_t sound_DialogueLevel = 255;

// Mission lifetime.
SoundListener sound_Listener{};
// 330 << 16 is 21,626,880. At 62 game steps a second, sound covers about 5.32 units in a step, so
// the Doppler limit of half that speed is about 2.66 units a step.
int32_t sound_SpeedOfSound = kSoundSpeedOfSound;
// A fixed pool of 128 slots. All-zero bytes mean inUse is 0, so clearing the array with memset, as
// the mission load and the reset do, frees every slot at once.
SoundDelayed sound_Delayed[kSoundDelayedSlots]{};
// The zeroed state matters: the loader reads a file only into a bank whose loaded word is 0, and
// returns at once for one already loaded.
SoundBank sound_GameBank{};
SoundBank sound_SecondBank{};
// These two hold the loader's result, 1 or 0, and are written again at each mission load.
int32_t sound_GameBankLoaded = 0;
int32_t sound_SecondBankLoaded = 0;
// Borrowed pointers into the entry array of sound_GameBank, never freed through this table. They
// are good only while that array lives, so a bank that is freed or replaced needs its names looked
// up again, as sound_LoadSoundSets does after loading.
SoundEntry* sound_Entries[kSoundSlotCount]{};

namespace {
// Holds a level in 0..255: -5 gives 0, 300 gives 255, 128 stays 128. The test for negatives comes
// before the cast, which would otherwise turn -5 into a huge unsigned number.
uint32_t level(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : static_cast<uint32_t>(v); }
}  // namespace

void sound_SetLevels(int32_t effects, int32_t dialogue) {
    sound_EffectsLevel = level(effects);
    sound_DialogueLevel = level(dialogue);
}

// Returns no memory: clearing the banks drops the only pointers kept here to their records and
// samples. A bank whose blocks should go back to the allocator has to pass through
// sndtrig_FreeBank before this call.
void sound_ResetGameLayer() {
    sound_EffectsLevel = 255;
    sound_DialogueLevel = 255;
    // Clears stored as well, so the listener counts as having had no update yet.
    sound_Listener = SoundListener{};
    sound_SpeedOfSound = kSoundSpeedOfSound;
    std::memset(sound_Delayed, 0, sizeof(sound_Delayed));
    // Besides dropping the records, this zeroes the bank's loaded word, without which the next
    // load would return early and read nothing.
    std::memset(&sound_GameBank, 0, sizeof(sound_GameBank));
    std::memset(&sound_SecondBank, 0, sizeof(sound_SecondBank));
    sound_GameBankLoaded = sound_SecondBankLoaded = 0;
    // The slots must go together with the game bank, since they point into the entry array that
    // was just forgotten.
    std::memset(sound_Entries, 0, sizeof(sound_Entries));
}

// Two records name EXPLO_SHIP_SM (two slots), two WING_ROGER (one slot).
const SoundNamedSlot sound_NamedSlots[kSoundNamedRecords] = {
    {"WRHNDE_BAY_OPEN", kSndWrhndeBayOpen},
    {"WRHNDE_BAY_CLOSE", kSndWrhndeBayClose},
    {"WRHNDE_GEAR_DOWN", kSndWrhndeGearDown},
    {"WRHNDE_GEAR_UP", kSndWrhndeGearUp},
    {"EFAMS_OFF", kSndEfamsOff},
    {"GS_20MMTAIL", kSndGs20mmtail},
    {"ENG_WRHND_STRT", kSndEngWrhndStrt},
    {"FARP_START", kSndFarpStart},
    {"FARP_SELECT", kSndFarpSelect},
    {"FARP_INCDEC", kSndFarpIncdec},
    {"FARP_DONE", kSndFarpDone},
    {"FARP_REPAIRDONE", kSndFarpRepairdone},
    {"OCV_GEARUP", kSndOcvGearup},
    {"OCV_GEARDOWN", kSndOcvGeardown},
    {"OCV_GEARDMG", kSndOcvGeardmg},
    {"OCV_BAYOPEN", kSndOcvBayopen},
    {"OCV_BAYCLOSED", kSndOcvBayclosed},
    {"OCV_BAYDMG", kSndOcvBaydmg},
    {"OCV_CANNONDMG", kSndOcvCannondmg},
    {"OCV_ROCKETDMG", kSndOcvRocketdmg},
    {"OCV_MISSILEDMG", kSndOcvMissiledmg},
    {"OCV_TADSDMG", kSndOcvTadsdmg},
    {"OCV_TARGETINGDMG", kSndOcvTargetingdmg},
    {"OCV_FANTAILDMG", kSndOcvFantaildmg},
    {"OCV_ROTORDMG", kSndOcvRotordmg},
    {"OCV_ENGINESDMG", kSndOcvEnginesdmg},
    {"OCV_PASSWAYPNT", kSndOcvPasswaypnt},
    {"IMP_DEBSML_WATER", kSndImpDebsmlWater},
    {"IMP_DEBSML_LAND", kSndImpDebsmlLand},
    {"IMP_DEBMED_WATER", kSndImpDebmedWater},
    {"IMP_DEBMED_LAND", kSndImpDebmedLand},
    {"IMP_DEBLRG_WATER", kSndImpDeblrgWater},
    {"IMP_DEBLRG_LAND", kSndImpDeblrgLand},
    {"IMP_VCL_DROP", kSndImpVclDrop},
    {"EXPLO_SHIP_TINY", kSndExploShipTiny},
    {"EXPLO_SHIP_SM", kSndExploShipSm},
    {"EXPLO_SHIP_MED", kSndExploShipMed},
    {"EXPLO_SHIP_LG", kSndExploShipLg},
    {"EXPLO_SHIP_SM", kSndExploShipSm2},
    {"EXPLO_VEHCL_LG", kSndExploVehclLg},
    {"EXPLO_HELO_WATER", kSndExploHeloWater},
    {"EXPLO_HELO_LAND", kSndExploHeloLand},
    {"EXPLO_HELO_AIR", kSndExploHeloAir},
    {"SHIP_FIREALARM", kSndShipFirealarm},
    {"SHIP_GNRLALARM", kSndShipGnrlalarm},
    {"SHIP_HORN", kSndShipHorn},
    {"SHIP_GONE", kSndShipGone},
    {"SHIP_HEEL", kSndShipHeel},
    {"SHIP_WATERFLOW", kSndShipWaterflow},
    {"SHIP_CREAK", kSndShipCreak},
    {"SHIP_GURGLE", kSndShipGurgle},
    {"SHIP_CRUSH", kSndShipCrush},
    {"SHIP_WATERSUCK", kSndShipWatersuck},
    {"FLAME_ON", kSndFlameOn},
    {"FLAME_OFF", kSndFlameOff},
    {"SHSM_WATERFLOW", kSndShsmWaterflow},
    {"SHSM_CREAK", kSndShsmCreak},
    {"SHSM_GURGLE", kSndShsmGurgle},
    {"SHSM_CRUSH", kSndShsmCrush},
    {"SHSM_HEEL", kSndShsmHeel},
    {"SHSM_WATERSUCK", kSndShsmWatersuck},
    {"SHSM_GONE", kSndShsmGone},
    {"WING_MYTARGET", kSndWingMytarget},
    {"WING_ROGER", kSndWingRoger},
    {"WING_PATROL", kSndWingPatrol},
    {"WING_RTB", kSndWingRtb},
    {"WING_FOLLOWENG", kSndWingFolloweng},
    {"WING_FOLLOWEVD", kSndWingFollowevd},
    {"WING_ROGER", kSndWingRoger},
    {"IMP_WRHNDE_GRND", kSndImpWrhndeGrnd},
    {"IMP_ROTOR_THING", kSndImpRotorThing},
    {"VX_BERZERKER", kSndVxBerzerker},
    {"TIRE_SKID", kSndTireSkid},
    {"WIN_WHOOSH", kSndWinWhoosh},
    {"TEXT_END", kSndTextEnd},
    {"THUNDER", kSndThunder},
    {"FS_DIRT_L", kSndFsDirtL},
    {"FS_DIRT_R", kSndFsDirtR},
    {"GLASS_SMASH", kSndGlassSmash},
    {"MEDIC_KIT_USE", kSndMedicKitUse},
    {"WATER_GAG", kSndWaterGag},
    {"FLAG_DO_OT", kSndFlagDoOt},
    {"FLAG_PU_OT", kSndFlagPuOt},
    {"FLAG_SV_OT", kSndFlagSvOt},
    {"FLAG_DO_T", kSndFlagDoT},
    {"FLAG_PU_T", kSndFlagPuT},
    {"FLAG_SV_T", kSndFlagSvT},
    {"FLAG_DO_P", kSndFlagDoP},
    {"FLAG_PU_P", kSndFlagPuP},
    {"FLAG_SV_P", kSndFlagSvP},
    {"FLAG_VXDO_OT", kSndFlagVxdoOt},
    {"FLAG_VXPU_OT", kSndFlagVxpuOt},
    {"FLAG_VXSV_OT", kSndFlagVxsvOt},
    {"FLAG_VXDO_T", kSndFlagVxdoT},
    {"FLAG_VXPU_T", kSndFlagVxpuT},
    {"FLAG_VXSV_T", kSndFlagVxsvT},
    {"FLAG_VXDO_P", kSndFlagVxdoP},
    {"FLAG_VXPU_P", kSndFlagVxpuP},
    {"FLAG_VXSV_P", kSndFlagVxsvP},
    {"SPGOAL_PU", kSndSpgoalPu},
    {"PSP_THREAT_T", kSndPspThreatT},
    {"PSP_THREAT_OT", kSndPspThreatOt},
    {"PSP_WIN", kSndPspWin},
    {"PSP_LOST", kSndPspLost},
    {"PU_CSCREEN_BUTN", kSndPuCscreenButn},
    {"PU_CSCREEN_CLOSE", kSndPuCscreenClose},
    {"PU_CSCREEN_OPEN", kSndPuCscreenOpen},
    {"PU_EXIT_CONFIRM", kSndPuExitConfirm},
    {"PU_STATMESSAGE", kSndPuStatmessage},
    {"PROMOTION", kSndPromotion},
    {"MEDIC_REQUEST", kSndMedicRequest},
    {"TO_CROUCH", kSndToCrouch},
    {"TO_PRONE", kSndToProne},
    {"TO_STAND", kSndToStand},
};
