// The joystick and force feedback over the fake backend, opened for one test
// and closed again, with the calls that reached the fake as a list.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "fakes/joystick_fake.h"
#include "runtime/ffb.h"
#include "runtime/joy.h"

// Fake devices are added in the test body; Open runs joy_Init over them.
class FakeJoystickTest : public ::testing::Test {
protected:
    void SetUp() override {
        joyfake_Reset();
        joy_SetBackend(joyfake_Backend());
    }
    void TearDown() override {
        ffb_Release();
        joy_Release();
        joy_SetBackend(nullptr);
        EXPECT_EQ(joyfake_State.openCount, 0);
        for (const JoyFakeDevice& d : joyfake_State.devices) EXPECT_EQ(d.live, 0);
        for (const JoyFakeEffect& e : joyfake_State.effects) EXPECT_EQ(e.used, 0);
    }
    // One attached stick that can play every effect.
    static JoyFakeDevice* AddForceStick(const char* name = "Force Stick") {
        JoyFakeDevice* d = joyfake_AddDevice(name);
        d->caps.forceFeedback = 1;
        return d;
    }
    static void Open() { ASSERT_EQ(joy_Init(nullptr, nullptr), 0); }
    // The stick above, opened, with its effects made and the log cleared.
    static void OpenForceFeedback() {
        AddForceStick();
        Open();
        ASSERT_EQ(ffb_Probe(), 0);
        joyfake_ClearCalls();
    }
    static std::vector<JoyFakeCall> Calls() {
        return std::vector<JoyFakeCall>(joyfake_State.calls, joyfake_State.calls + joyfake_State.callCount);
    }
    static std::vector<JoyFakeOp> Ops() {
        std::vector<JoyFakeOp> ops;
        for (const JoyFakeCall& c : Calls()) ops.push_back(c.op);
        return ops;
    }
    static int Slot(const PlatJoyEffect* e) { return joyfake_EffectSlot(e); }
};
