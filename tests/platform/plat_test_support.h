// A platform opened for one test with one window whose procedure records what
// reaches it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/window/plat_window.h"

struct SeenMsg {
    uint32_t message;
    PlatWParam wParam;
    PlatLParam lParam;
};

class PlatWindowTest : public ::testing::Test {
protected:
    static std::vector<SeenMsg>& seen() {
        static std::vector<SeenMsg> s;
        return s;
    }
    static PlatResult RecordingProc(PlatWindow* w, uint32_t m, PlatWParam wp, PlatLParam lp) {
        seen().push_back({m, wp, lp});
        return plat_DefWindowProc(w, m, wp, lp);
    }
    void SetUp() override {
        seen().clear();
        ASSERT_EQ(plat_Init(), 0);
        const PlatWindowDesc desc{"test", 0, 0, 640, 480, 0, RecordingProc};
        window = plat_CreateWindow(desc);
        ASSERT_NE(window, nullptr);
        Queued();  // what the window's creation queued
    }
    void TearDown() override {
        plat_DestroyWindow(window);
        plat_Quit();
    }
    // Takes every queued message without dispatching it.
    std::vector<PlatMsg> Queued() {
        std::vector<PlatMsg> out;
        PlatMsg m;
        while (plat_PeekMessage(&m, 0, 0, 1)) out.push_back(m);
        return out;
    }
    // Queued messages of one kind range, in order.
    std::vector<PlatMsg> QueuedIn(uint32_t lo, uint32_t hi) {
        std::vector<PlatMsg> out;
        for (const PlatMsg& m : Queued()) {
            if (m.message >= lo && m.message <= hi) out.push_back(m);
        }
        return out;
    }
    PlatWindow* window = nullptr;
};
