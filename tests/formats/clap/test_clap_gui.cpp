// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The CLAP plug-in's editor as a CLAP host opens it: through the gui extension, in an X window of
// ours given as the parent, its messages run from the host's timer (timer-support), driven by
// real X input events (XTest). Needs a display (xvfb-run); skipped without one.

#include "formats/clap/ClapTestHost.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

namespace
{
constexpr int sliderX = 9, sliderY = 76, sliderWidth = 630, sliderHeight = 134;

class ClapGui : public testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display";
        display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);
        for (const char* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_STATE", "WM_TAKE_FOCUS" })
            XInternAtom (display, name, False);
        parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 648, 243, 0, 0, 0);
        XMapWindow (display, parent);
        XSync (display, False);

        instance = std::make_unique<clap_test::Instance> (host);
        plugin = instance->plugin;
        ASSERT_NE (plugin, nullptr);
        gui = instance->extension<clap_plugin_gui> (clapExtGui);
        timer = instance->extension<clap_plugin_timer_support> (clapExtTimerSupport);
        params = instance->extension<clap_plugin_params> (clapExtParams);
        ASSERT_TRUE (gui != nullptr && timer != nullptr && params != nullptr);
        ASSERT_TRUE (plugin->activate (plugin, 48000.0, 1, 512));
        ASSERT_TRUE (plugin->start_processing (plugin));
    }

    void TearDown() override
    {
        if (gui != nullptr && opened)
            gui->destroy (plugin);
        instance.reset();
        if (display != nullptr)
        {
            XDestroyWindow (display, parent);
            XCloseDisplay (display);
        }
    }

    void open()
    {
        ASSERT_TRUE (gui->create (plugin, clapWindowApiX11, false));
        opened = true;
        ASSERT_EQ (host.timerIds.size(), 1u);
        clap_window window {};
        window.api = clapWindowApiX11;
        window.x11 = parent;
        ASSERT_TRUE (gui->set_parent (plugin, &window));
        ASSERT_TRUE (gui->show (plugin));
        pump (300);
    }

    // The host's main loop: its timer, for a while.
    void pump (int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
        while (std::chrono::steady_clock::now() < end)
        {
            for (auto id : host.timerIds)
                timer->on_timer (plugin, id);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    // One block of silence with the given events; returns what the plug-in sent.
    std::vector<clap_test::OutputEvents::Event> process (clap_test::InputEvents& events)
    {
        std::vector<float> l (64), r (64), ol (64), orr (64);
        float* ins[2] = { l.data(), r.data() };
        float* outs[2] = { ol.data(), orr.data() };
        clap_audio_buffer in { ins, nullptr, 2, 0, 0 }, out { outs, nullptr, 2, 0, 0 };
        clap_test::OutputEvents sent;
        clap_process p { 0, 64, nullptr, &in, &out, 1, 1, &events.list, &sent.list };
        EXPECT_EQ (plugin->process (plugin, &p), clapProcessContinue);
        return sent.events;
    }

    void moveTo (int x, int y)
    {
        XRaiseWindow (display, parent);
        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        XFlush (display);
        pump (60);
    }

    void button (bool down)
    {
        XTestFakeButtonEvent (display, 1, down ? True : False, CurrentTime);
        XFlush (display);
        pump (60);
    }

    std::vector<unsigned long> pixels()
    {
        XImage* image = XGetImage (display, parent, 0, 0, 648, 243, AllPlanes, ZPixmap);
        std::vector<unsigned long> result;
        if (image == nullptr)
            return result;
        for (int y = 0; y < 243; ++y)
            for (int x = 0; x < 648; ++x)
                result.push_back (XGetPixel (image, x, y));
        XDestroyImage (image);
        return result;
    }

    static size_t differing (const std::vector<unsigned long>& a, const std::vector<unsigned long>& b)
    {
        size_t n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += a[i] != b[i] ? 1u : 0u;
        return n;
    }

    Display* display = nullptr;
    Window parent = 0;
    clap_test::Host host;
    std::unique_ptr<clap_test::Instance> instance;
    const clap_plugin* plugin = nullptr;
    const clap_plugin_gui* gui = nullptr;
    const clap_plugin_timer_support* timer = nullptr;
    const clap_plugin_params* params = nullptr;
    bool opened = false;
};
} // namespace

// Embedded X11 only, at the editor's one size, not resizable; it draws the editor (a picture of
// many colours filling the window) and shows a value the host sets within the timer's period.
TEST_F (ClapGui, OpensAtItsSizeAndShowsTheHostsValue)
{
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE (gui->get_preferred_api (plugin, &api, &floating));
    EXPECT_STREQ (api, clapWindowApiX11);
    EXPECT_FALSE (floating);
    EXPECT_TRUE (gui->is_api_supported (plugin, clapWindowApiX11, false));
    EXPECT_FALSE (gui->is_api_supported (plugin, clapWindowApiX11, true));
    EXPECT_FALSE (gui->is_api_supported (plugin, clapWindowApiWin32, false));

    open();
    std::uint32_t w = 0, h = 0;
    ASSERT_TRUE (gui->get_size (plugin, &w, &h));
    EXPECT_EQ (w, 648u);
    EXPECT_EQ (h, 243u);
    EXPECT_FALSE (gui->can_resize (plugin));
    clap_gui_resize_hints hints { true, true, false, 0, 0 };
    ASSERT_TRUE (gui->get_resize_hints (plugin, &hints)); // hosts complain without them
    EXPECT_FALSE (hints.can_resize_horizontally || hints.can_resize_vertically);
    EXPECT_FALSE (gui->set_size (plugin, 800, 300));

    moveTo (700, 300); // outside the editor: no hover overlay
    pump (100);
    const auto atZero = pixels();
    ASSERT_EQ (atZero.size(), 648u * 243u);
    EXPECT_GT (std::set<unsigned long> (atZero.begin(), atZero.end()).size(), 50u) << "not the editor's picture";

    clap_test::InputEvents events;
    events.value (10, 0.8);
    EXPECT_TRUE (process (events).empty());
    pump (80);
    const auto atHigh = pixels();
    events.clear();
    events.value (0, 0.0);
    process (events);
    pump (80);
    const auto back = pixels();
    EXPECT_GT (differing (atHigh, atZero), 1000u);
    EXPECT_LT (differing (back, atZero) * 100, differing (atHigh, atZero));
    EXPECT_EQ (host.flushRequests, 0) << "a host's value echoed back";

    gui->destroy (plugin);
    opened = false;
    EXPECT_TRUE (host.timerIds.empty()) << "timer left registered";
}

// A drag on the width control reaches the host as one gesture: begin, the values, end, in the next
// block's output events (a flush is requested), and Amount reports the last value at once.
TEST_F (ClapGui, EditsReachTheHostAsGestures)
{
    open();
    const int y = sliderY + sliderHeight / 2, startX = sliderX + 100;
    moveTo (startX, y);
    button (true);
    for (int dx : { 5, 12, 21 })
        moveTo (startX - dx, y);
    button (false);

    EXPECT_GT (host.flushRequests, 0);
    const float expected = 0.0f - 2.0f / static_cast<float> (sliderWidth) * -21.0f;
    EXPECT_EQ (instance->value(), static_cast<double> (expected));

    clap_test::InputEvents none;
    const auto sent = process (none);
    ASSERT_GE (sent.size(), 3u);
    EXPECT_EQ (sent.front().type, clapEventParamGestureBegin);
    EXPECT_EQ (sent.back().type, clapEventParamGestureEnd);
    double last = -1.0;
    for (size_t i = 1; i + 1 < sent.size(); ++i)
    {
        ASSERT_EQ (sent[i].type, clapEventParamValue);
        EXPECT_GT (sent[i].value, last);
        last = sent[i].value;
    }
    EXPECT_EQ (last, static_cast<double> (expected));
    EXPECT_TRUE (process (none).empty()) << "sent twice";
}

// On Linux the editor's messages need the host's timer: a host without timer-support gets no
// editor rather than a frozen one.
TEST (ClapGuiWithoutTimers, IsRefused)
{
    clap_test::Host bare (false);
    clap_test::Instance instance (bare);
    ASSERT_NE (instance.plugin, nullptr);
    const auto* gui = instance.extension<clap_plugin_gui> (clapExtGui);
    EXPECT_FALSE (gui->create (instance.plugin, clapWindowApiX11, false));
}
