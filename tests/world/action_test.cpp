// The action table: the block parser with its names, numbers and refusals,
// the control-register pulses, and what the default action plays and emits.
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "combat/weapon.h"
#include "fakes/combat_fake.h"
#include "runtime/errlog.h"
#include "runtime/tokenize.h"
#include "sound/sndtrig_game.h"
#include "world/action.h"
#include "world/world.h"
#include "world_3di.h"

namespace {

class ActionTest : public World3diTest {
protected:
    void SetUp() override {
        World3diTest::SetUp();
        std::strcpy(sounds[0].name, "wpn_cock");
        std::strcpy(sounds[1].name, "wpn_drop");
        sound_GameBank.entries = sounds;
        sound_GameBank.entryCount = 2;
        errlog_Enable(1);
    }
    void TearDown() override {
        sound_GameBank.entries = nullptr;
        sound_GameBank.entryCount = 0;
        World3diTest::TearDown();
    }
    // One line through the parser, as a definition reader hands it over.
    int32_t Line(const char* text, const char* prefix = nullptr) {
        TokenList t;
        text_Tokenize(&t, text);
        return action_ParseLine(&t, nullptr, prefix);
    }
    // The lines of a block; every result 0.
    ActionRecord* Block(const std::vector<const char*>& lines, const char* prefix = nullptr) {
        ActionRecord* r = nullptr;
        for (const char* l : lines) {
            EXPECT_EQ(Line(l, prefix), 0) << l;
            if (r == nullptr) r = action_GetCurrentParse();
        }
        return r;
    }
    std::string ErrorLog() {
        std::ifstream f("_errlog.txt");
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    SoundEntry sounds[2] = {};
};

TEST_F(ActionTest, ABlockFillsTheRecordOfItsPrefixedName) {
    ActionRecord* r = Block({"action fire", "particle muzzle", "particleuserpoint 01234567890123456789",
                             "soundset WPN_COCK", "soundsetend wpn_drop", "delaystart auto", "delay 7",
                             "ctrlreg wpn_trigger", "ctrlreginc -5", "anim anim_wpn_fire", "wizard 3", "end"},
                            "rifle");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(action_GetCurrentParse(), nullptr);
    EXPECT_STREQ(r->name, "rifle_fire");
    EXPECT_EQ(action_FindByName("RIFLE_FIRE"), r);
    EXPECT_EQ(r->particle, 1 + 6);  // the fake's handle of "muzzle"
    EXPECT_STREQ(r->userPointName, "01234567890123456");  // cut to 17
    EXPECT_EQ(r->startSound, &sounds[0]);
    EXPECT_EQ(r->endSound, &sounds[1]);
    EXPECT_EQ(r->delayStart, kActionAuto);
    EXPECT_EQ(r->delay, 7);
    EXPECT_EQ(r->ctrlReg, 7);
    EXPECT_EQ(r->ctrlRegInc, -5);
    EXPECT_STREQ(r->animName, "anim_wpn_fire");
    EXPECT_EQ(r->anim, -1);
    EXPECT_EQ(r->handler, action_Null);
    // Without a prefix the plain name; "delayend" is the same field as
    // "delay"; a re-read resets and refills the same record.
    ActionRecord* plain = Block({"action fire", "delayend 12", "end"});
    EXPECT_STREQ(plain->name, "fire");
    EXPECT_EQ(plain->delay, 12);
    ActionRecord* again = Block({"action FIRE", "end"}, "Rifle");
    EXPECT_EQ(again, r);
    EXPECT_EQ(again->particle, 0);
    EXPECT_EQ(again->ctrlRegInc, kActionDefaultCtrlRegInc);
    // Lines outside a block are ignored.
    EXPECT_EQ(Line("delay 99"), 0);
    EXPECT_EQ(plain->delay, 12);
}

TEST_F(ActionTest, FunctionNumbersArePackedByTheWordsOnTheLine) {
    const struct {
        const char* line;
        uint32_t params;
    } cases[] = {
        {"function wpn_std_fire 7", 7u},
        {"function wpn_std_fire -5", 0xFFFFFFFBu},
        {"function wpn_std_fire 1 2", (1u << 16) | 2u},
        {"function wpn_std_fire 1 -2", (1u << 16) | 0xFFFEu},
        {"function wpn_std_fire 1 2 3", (1u << 16) | (2u << 8) | 3u},
        {"function wpn_std_fire 1 2 3 4", (1u << 24) | (2u << 16) | (3u << 8) | 4u},
        {"function wpn_std_fire 200 0 0 0", 0xC8000000u},
        {"function wpn_std_fire 1 2 3 4 5", 0x5555u},  // unchanged
        {"function wpn_std_fire", 0x5555u},
        {"function wpn_std_fire x", 0u},  // text without digits reads as 0
    };
    for (const auto& c : cases) {
        ActionRecord* r = Block({"action a"});
        r->params = 0x5555u;
        EXPECT_EQ(Line(c.line), 0);
        EXPECT_EQ(r->params, c.params) << c.line;
        EXPECT_EQ(r->handler, wpn_std_fire);
        Line("end");
    }
    ActionRecord* r = Block({"action b", "function POWERUP_RESPAWN", "end"});
    EXPECT_EQ(r->handler, powerup_respawn);
    EXPECT_EQ(action_FindFunction("Null"), action_Null);
    EXPECT_EQ(action_FindFunction("wpn_std_null"), wpn_std_null);
}

TEST_F(ActionTest, ErrorsAreLoggedWithTheirResults) {
    const struct {
        std::vector<const char*> before;
        const char* line;
        int32_t result;
        const char* message;
    } cases[] = {
        {{"action a"}, "action b", 1, "Error parsing action w_b: forgot an end"},
        {{"action a"}, "particle unknownfx", 1, "Couldn't find particle (unknownfx) for action (w_a)"},
        {{"action a"}, "soundset nosuch", 1, "Couldn't find soundset (nosuch) for action (w_a)"},
        {{"action a"}, "soundsetend nosuch", 1, "Couldn't find soundsetend (nosuch) for action (w_a)"},
        {{"action a"}, "ctrlreg NOREG", 1, "Couldn't find ctrlreg (NOREG) for action (w_a)"},
        {{"action a"}, "function shoot 1 2", 0, "Couldn't find function (shoot) for action (w_a)"},
        {{}, "action", 1, "Error parsing action w_: bad name"},
        {{}, "action \"\"", 1, "Error parsing action w_: bad name"},
    };
    for (const auto& c : cases) {
        fake_ResetProcess();
        std::remove("_errlog.txt");
        errlog_Enable(1);
        for (const char* l : c.before) EXPECT_EQ(Line(l, "w"), 0) << l;
        ActionRecord* open = action_GetCurrentParse();
        EXPECT_EQ(Line(c.line, "w"), c.result) << c.line;
        EXPECT_EQ(ErrorLog().find(c.message), 0u) << c.line << ": " << ErrorLog();
        EXPECT_EQ(action_GetCurrentParse(), open) << c.line;  // the open block stays current
        if (open != nullptr) {
            EXPECT_EQ(open->particle, 0);
            EXPECT_EQ(open->ctrlReg, 0);
        }
    }
    // An unknown function resets the handler and keeps the numbers.
    Line("end");
    ActionRecord* r = Block({"action f", "function wpn_std_fire 3"});
    EXPECT_EQ(Line("function shoot 1 2"), 0);
    EXPECT_EQ(r->handler, action_Null);
    EXPECT_EQ(r->params, 3u);
}

TEST_F(ActionTest, NamesThatWouldReadAsFreeOrCutAreRefused) {
    // 63 characters fit the name with its zero; 64, prefix included, do not.
    const std::string fits(61, 'n');  // "w_" + 61
    const std::string over(62, 'n');
    EXPECT_EQ(Line(("action " + fits).c_str(), "w"), 0);
    EXPECT_EQ(std::strlen(action_GetCurrentParse()->name), 63u);
    Line("end");
    EXPECT_EQ(Line(("action " + over).c_str(), "w"), 1);
    EXPECT_EQ(action_GetCurrentParse(), nullptr);
    EXPECT_EQ(ErrorLog().find("Error parsing action w_nnn"), 0u);
    EXPECT_NE(ErrorLog().find(": bad name"), std::string::npos);
    EXPECT_EQ(action_FindByName(""), nullptr);
    // An overlong animation name is cut, not refused.
    ActionRecord* r = Block({"action a", ("anim " + std::string(80, 'x')).c_str(), "end"});
    EXPECT_EQ(std::strlen(r->animName), 63u);
}

TEST_F(ActionTest, TheTableRunsOutAfter512Records) {
    for (int32_t i = 0; i < kActionRecords; ++i) {
        const std::string l = "action a" + std::to_string(i);
        ASSERT_EQ(Line(l.c_str()), 0);
        Line("end");
    }
    EXPECT_EQ(action_FindFree(), nullptr);
    EXPECT_EQ(Line("action a7"), 0);  // a known name is reused
    Line("end");
    EXPECT_EQ(Line("action more"), 1);
    EXPECT_EQ(action_GetCurrentParse(), nullptr);
    EXPECT_EQ(ErrorLog().find("Error parsing action more: ran out of action table space"), 0u);
}

// A default record by name: the existing one kept as it is, else the lowest
// free one made fresh under the name; none for a name it cannot hold or a
// full table.
TEST_F(ActionTest, FindOrClaimKeepsAKnownRecordAndNamesAFreshOne) {
    ActionRecord* known = Block({"action fire", "delaystart 7", "end"}, "rifle");
    ASSERT_NE(known, nullptr);
    EXPECT_EQ(action_FindOrClaim("RIFLE_FIRE"), known);
    EXPECT_EQ(known->delayStart, 7);
    ActionRecord* free = action_FindFree();
    free->delayStart = 9;  // left over from an earlier owner
    ActionRecord* fresh = action_FindOrClaim("rifle_idle");
    EXPECT_EQ(fresh, free);
    EXPECT_STREQ(fresh->name, "rifle_idle");
    EXPECT_EQ(fresh->delayStart, 0);
    EXPECT_EQ(fresh->handler, action_Null);
    EXPECT_EQ(action_FindByName("RIFLE_IDLE"), fresh);
    EXPECT_EQ(action_FindOrClaim(""), nullptr);
    EXPECT_EQ(action_FindOrClaim(nullptr), nullptr);
    EXPECT_EQ(action_FindOrClaim(std::string(64, 'n').c_str()), nullptr);
    EXPECT_NE(action_FindOrClaim(std::string(63, 'n').c_str()), nullptr);
    while (action_FindFree() != nullptr) action_NameRecord(action_FindFree(), "filler");
    EXPECT_EQ(action_FindOrClaim("rifle_reload"), nullptr);
    EXPECT_EQ(action_FindOrClaim("rifle_idle"), fresh);
}

// The names' index follows every change of a record's name: a re-used,
// cleared, renamed or reset record is found only under its present name, in
// any case, and the lowest free record is the next one taken.
TEST_F(ActionTest, TheNameIndexFollowsEveryRename) {
    ActionRecord* a = Block({"action Fire", "end"}, "Rifle");
    ActionRecord* b = Block({"action reload", "end"}, "rifle");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(action_FindByName("RIFLE_FIRE"), a);
    EXPECT_EQ(action_FindByName("rifle_reload"), b);
    EXPECT_EQ(Block({"action fire", "end"}, "rifle"), a);  // the same record re-opened
    EXPECT_EQ(action_FindByName("rifle_fire"), a);

    action_InitRecord(a);  // cleared: free and no longer found
    EXPECT_EQ(action_FindByName("rifle_fire"), nullptr);
    EXPECT_EQ(action_FindFree(), a);
    action_NameRecord(a, "pistol_idle");
    EXPECT_EQ(action_FindByName("pistol_idle"), a);
    EXPECT_EQ(action_FindByName("rifle_fire"), nullptr);
    EXPECT_NE(action_FindFree(), a);
    action_NameRecord(b, "");  // an empty name frees the record
    EXPECT_EQ(action_FindByName("rifle_reload"), nullptr);
    EXPECT_EQ(action_FindFree(), b);

    // A name written past the index is never found under the old one.
    std::strcpy(a->name, "other");
    EXPECT_EQ(action_FindByName("pistol_idle"), nullptr);

    // Of two records of one name the first is found.
    action_NameRecord(&action_Words.records[9], "twin");
    action_NameRecord(&action_Words.records[4], "TWIN");
    EXPECT_EQ(action_FindByName("Twin"), &action_Words.records[4]);

    action_Reset();
    EXPECT_EQ(action_FindByName("twin"), nullptr);
    EXPECT_EQ(action_FindFree(), &action_Words.records[0]);
}

class ActionPulseTest : public ActionTest {
protected:
    ActionRecord* Pulsing(const char* name, int32_t inc = kActionDefaultCtrlRegInc) {
        ActionRecord* r = Block({name, "ctrlreg WPN_HAMMER", "end"});
        r->ctrlRegInc = inc;
        return r;
    }
    std::vector<int32_t> Writes(int32_t steps) {
        std::vector<int32_t> w;
        for (int32_t i = 0; i < steps; ++i) {
            ctrlreg_Values[8] = -1;
            action_StepPulses();
            if (ctrlreg_Values[8] != -1) w.push_back(ctrlreg_Values[8]);
        }
        return w;
    }
    WeaponSlot slot{};
};

TEST_F(ActionPulseTest, ASlotsPulseFallsFromFullAndOneWithoutRisesFirst) {
    ActionRecord* r = Pulsing("action p");
    action_StartPulse(r, &slot, nullptr);
    EXPECT_EQ(Writes(8), (std::vector<int32_t>{65535, 57343, 49151, 40959, 32767, 24575, 16383, 8191}));
    EXPECT_NE(action_Words.pulses[0].action, 0);
    EXPECT_EQ(Writes(1), std::vector<int32_t>{});  // step 9 frees it
    EXPECT_EQ(action_Words.pulses[0].action, 0);
    action_StartPulse(r, nullptr, nullptr);
    EXPECT_EQ(Writes(20), (std::vector<int32_t>{8192, 16384, 24576, 32768, 40960, 49152, 57344, 65535, 57343, 49151,
                                                40959, 32767, 24575, 16383, 8191}));
    EXPECT_EQ(action_Words.pulses[0].action, 0);
}

TEST_F(ActionPulseTest, NoPulseWithoutARegisterAStepOrAFreeEntry) {
    for (int32_t inc : {0, -8192}) {
        action_StartPulse(Pulsing("action p", inc), &slot, nullptr);
        EXPECT_EQ(action_Words.pulses[0].action, 0) << inc;
    }
    ActionRecord* none = Block({"action q", "end"});
    action_StartPulse(none, nullptr, nullptr);
    EXPECT_EQ(action_Words.pulses[0].action, 0);
    // A large step stays in range: the sum is taken in 64 bits.
    ActionRecord* big = Pulsing("action big", 0x7FFFFFFF);
    action_StartPulse(big, &slot, nullptr);
    EXPECT_EQ(Writes(2), std::vector<int32_t>{65535});
    ActionRecord* r = Pulsing("action p");
    for (int32_t i = 0; i < kActionPulses + 1; ++i) action_StartPulse(r, nullptr, nullptr);
    for (const ActionPulse& p : action_Words.pulses) EXPECT_EQ(p.action, static_cast<int32_t>(r - action_Words.records) + 1);
    // An entry whose action lies outside the table is passed over.
    action_Words.pulses[0].action = kActionRecords + 5;
    action_StepPulses();
    EXPECT_EQ(action_Words.pulses[0].action, kActionRecords + 5);
    EXPECT_EQ(action_Words.pulses[1].value, 8192);
}

TEST_F(ActionTest, TheDefaultActionPlaysItsSoundsAndEmitsAtTheObject) {
    DCB* who = Place(0, &itemdef_Table[kDefSoldier], 1);
    who->pos = FixVec{0x10000, 0x20000, 0x30000};
    ActionRecord* r = Block({"action a", "soundset wpn_cock", "soundsetend wpn_drop", "particle smoke", "end"});
    const struct {
        bool withSlot;
        uint8_t phase;
        std::vector<std::string> calls;
    } cases[] = {
        {false, 0, {"sound_PlayAtObject(wpn_cock,65536,131072,196608)", "sound_PlayAtObject(wpn_drop,65536,131072,196608)",
                    "particle_SpawnEffect(0,6,65536,131072,196608,0)"}},
        {true, 0,
         {"sound_PlayAtObject(wpn_cock,65536,131072,196608)", "sound_PlayAtObject(wpn_drop,65536,131072,196608)",
          "particle_SpawnEffect(0,6,65536,131072,196608,0)"}},
        // A state replayed from the network leaves out its closing sound.
        {true, kWeaponPhaseNetwork,
         {"sound_PlayAtObject(wpn_cock,65536,131072,196608)", "particle_SpawnEffect(0,6,65536,131072,196608,0)"}},
    };
    for (const auto& c : cases) {
        fake_ResetLog();
        WeaponSlot slot{};
        slot.phase = c.phase;
        EXPECT_EQ(action_Null(r, c.withSlot ? &slot : nullptr, who, 0), 0);
        std::vector<std::string> calls(fake_Log.call, fake_Log.call + fake_Log.count);
        EXPECT_EQ(calls, c.calls) << c.withSlot << " " << int{c.phase};
    }
    EXPECT_EQ(action_Null(nullptr, nullptr, who, 0), 0);
    // In the fire state the heat rises by 4 and the slot's first byte, at
    // most 20.
    WeaponSlot slot{};
    slot.currentState = kWeaponStateFire;
    slot.countdown = 0x103;
    action_Null(r, &slot, who, 0);
    EXPECT_EQ(slot.heat, 7);
    action_Null(r, &slot, who, 0);
    action_Null(r, &slot, who, 0);
    EXPECT_EQ(slot.heat, kWeaponHeatMax);
    // Kept with a slot, the system is the slot's.
    action_SpawnParticle(r, &slot, who, 1);
    EXPECT_NE(slot.attachedSystem, nullptr);
    EXPECT_EQ(slot.attachedState, kWeaponStateFire);
}

// The emitter point: a user point of the weapon's world model (the
// first-person model's in first-person view) placed where the person holds
// the weapon; the object's position without one.
class ActionEmitterTest : public ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        math_InitSineTable();
        world = Model("kind M\nvertices 8\nattach MUZZLE\nattach EJECT\n");
        view = Model("kind M\nvertices 8\nattach VIEWMUZZLE\n");
        const int32_t muzzle[6] = {2 * 65536, 0, 0, 65536, 0, 0};
        std::memcpy(world->header.blocks.attachPoints, muzzle, sizeof muzzle);
        const int32_t fp[6] = {0, 0, 65536, 0, 0, 65536};
        std::memcpy(view->header.blocks.attachPoints, fp, sizeof fp);
        combat_Fake.weaponTypeCount = 1;
        combat_Fake.worldModel = world;
        who = Place(0, &itemdef_Table[kDefSoldier], 1);
        who->pos = FixVec{10 * 65536, 0, 0};
        math_FixMatrixFromAngles(&who->matrix, &placed);
        r = Block({"action a", "particle smoke", "end"});
    }
    ParticleEmitterRec Emit() {
        ParticleEmitterRec e{};
        action_GetEmitterPoint(&e, who, r, wpn_GetType(who->weaponIndex));
        return e;
    }
    const FixPose placed{{10 * 65536, 0, 0}, 0, 0, 0};
    ModelRecord *world = nullptr, *view = nullptr;
    DCB* who = nullptr;
    ActionRecord* r = nullptr;
};

TEST_F(ActionEmitterTest, AUserPointOutsideTheModelsEmitsFromTheObject) {
    for (int8_t point : {0, 3, -1}) {
        r->userPoint = point;
        const ParticleEmitterRec e = Emit();
        EXPECT_EQ(e.mode, 0u) << int{point};
        EXPECT_EQ(e.pos.x, who->pos.x) << int{point};
    }
    r->userPoint = 1;
    ParticleEmitterRec e = Emit();
    EXPECT_EQ(e.mode, kEmitterAtPoint);
    EXPECT_EQ(e.effect, r->particle);
    EXPECT_NEAR(e.pos.x, 12 * 65536, 64);
    EXPECT_NEAR(e.dir.x, 65536, 64);
    // The local player in first person with a first-person point: that one.
    combat_Fake.viewModel = view;
    r->fpUserPoint = 1;
    player_LocalObject = who;
    math_FixMatrixFromAngles(&combat_Fake.viewWeaponMatrix, &placed);
    e = Emit();
    EXPECT_NEAR(e.pos.x, 10 * 65536, 64);
    EXPECT_NEAR(e.pos.z, 65536, 64);
    // Through the optics: the world model's point again.
    who->flags |= DCB_OPTICS;
    e = Emit();
    EXPECT_NEAR(e.pos.x, 12 * 65536, 64);
    player_LocalObject = nullptr;
    // The spawn carries the point; without a type the object's position.
    fake_ResetLog();
    action_SpawnParticle(r, nullptr, who, 0);
    ASSERT_EQ(fake_Log.count, 1);
    EXPECT_EQ(std::string(fake_Log.call[0]).rfind("particle_SpawnEffect(2,6,", 0), 0u) << fake_Log.call[0];
    combat_Fake.weaponTypeCount = 0;
    fake_ResetLog();
    action_SpawnParticle(r, nullptr, who, 0);
    EXPECT_STREQ(fake_Log.call[0], "particle_SpawnEffect(0,6,655360,0,0,0)");
}

TEST_F(ActionEmitterTest, TheFirstShotOfAColdWeaponPlaysItsHeadSound) {
    combat_Fake.headSound = &sounds[1];
    combat_Fake.heatIncrement = 2;
    WeaponSlot slot{};
    slot.type = wpn_GetType(0);
    slot.currentState = kWeaponStateFire;
    ActionRecord* quiet = Block({"action q", "end"});
    fake_ResetLog();
    action_Null(quiet, &slot, who, 0);
    EXPECT_EQ(slot.heat, 6);
    action_Null(quiet, &slot, who, 0);
    EXPECT_EQ(slot.heat, 12);
    ASSERT_EQ(fake_Log.count, 1);  // only while cold
    EXPECT_STREQ(fake_Log.call[0], "sound_PlayAtObject(wpn_drop,655360,0,0)");
}

}  // namespace
