// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The LV2 editor binary, loaded as a host loads it: through its LV2UI_Descriptor, in an X window of
// ours given as ui:parent, with a write function and a touch feature that record what the editor
// sends, and driven by real X input events (XTest). Needs a display (xvfb-run); skipped without one.

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The editor's layout, as a user sees it: the width control's bounds in the window.
constexpr int sliderX = 9, sliderY = 76, sliderWidth = 630, sliderHeight = 134;
constexpr std::uint32_t amountPort = 4; // the Turtle's index of "amount" (tests/formats/lv2 checks it by symbol)

struct Event
{
    enum Kind
    {
        write,
        touchBegin,
        touchEnd
    } kind;
    std::uint32_t port;
    float value;
};

class UiHost : public testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display";
        display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);
        // What a window manager would have made: the editor's toolkit asks for these atoms.
        for (const char* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_STATE", "WM_TAKE_FOCUS" })
            XInternAtom (display, name, False);

        parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 648, 243, 0, 0, 0);
        XMapWindow (display, parent);
        XSync (display, False);

        library = dlopen (BREVANE_LV2_UI_BINARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (library, nullptr) << dlerror();
        const auto entry = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor"));
        ASSERT_NE (entry, nullptr);
        descriptor = entry (0);
        ASSERT_NE (descriptor, nullptr);
        idle = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
        ASSERT_NE (idle, nullptr);

        touch.handle = this;
        touch.touch = [] (LV2UI_Feature_Handle h, std::uint32_t port, bool grabbed) {
            static_cast<UiHost*> (h)->events.push_back ({ grabbed ? Event::touchBegin : Event::touchEnd, port, 0.0f });
        };
        ui = open (parent, &widget);
        ASSERT_NE (ui, nullptr);
        ASSERT_NE (widget, nullptr);
        pump (300);
    }

    // Instantiates the editor in the given window, as a host does.
    LV2UI_Handle open (Window window, LV2UI_Widget* made)
    {
        const LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*> (window) };
        const LV2_Feature touchFeature { LV2_UI__touch, &touch };
        const LV2_Feature idleFeature { LV2_UI__idleInterface, nullptr };
        const LV2_Feature* features[] = { &parentFeature, &touchFeature, &idleFeature, nullptr };
        return descriptor->instantiate (descriptor, BREVANE_LV2_URI, BREVANE_LV2_BUNDLE "/", &UiHost::writeFunction,
                                        this, made, features);
    }

    void TearDown() override
    {
        if (ui != nullptr)
            descriptor->cleanup (ui);
        if (display != nullptr)
        {
            XDestroyWindow (display, parent);
            XCloseDisplay (display);
        }
        // The library stays loaded: the framework's statics belong to it.
    }

    static void writeFunction (LV2UI_Controller c, std::uint32_t port, std::uint32_t size, std::uint32_t protocol,
                               const void* buffer)
    {
        auto& host = *static_cast<UiHost*> (c);
        ASSERT_EQ (protocol, 0u);
        ASSERT_EQ (size, sizeof (float));
        float v;
        std::memcpy (&v, buffer, sizeof v);
        host.events.push_back ({ Event::write, port, v });
    }

    // The host's UI loop: idle calls for a while.
    void pump (int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
        while (std::chrono::steady_clock::now() < end)
        {
            idle->idle (ui);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    // Other tests' windows may come and go on the same display: ours is raised before each move.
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

    void doubleClickAt (int x, int y)
    {
        moveTo (x, y);
        for (int click = 0; click < 2; ++click)
        {
            XTestFakeButtonEvent (display, 1, True, CurrentTime);
            XTestFakeButtonEvent (display, 1, False, CurrentTime);
            XFlush (display);
            pump (40);
        }
        pump (100);
    }

    void typeKeys (std::initializer_list<KeySym> keys)
    {
        for (KeySym k : keys)
        {
            const KeyCode code = XKeysymToKeycode (display, k);
            XTestFakeKeyEvent (display, code, True, CurrentTime);
            XTestFakeKeyEvent (display, code, False, CurrentTime);
            XFlush (display);
            pump (40);
        }
        pump (100);
    }

    std::vector<float> written() const
    {
        std::vector<float> values;
        for (const auto& e : events)
            if (e.kind == Event::write)
                values.push_back (e.value);
        return values;
    }

    void portEvent (float v) { descriptor->port_event (ui, amountPort, sizeof v, 0, &v); }

    std::vector<std::uint32_t> pixels()
    {
        XImage* image = XGetImage (display, parent, 0, 0, 648, 243, AllPlanes, ZPixmap);
        std::vector<std::uint32_t> result;
        if (image == nullptr)
            return result;
        for (int y = 0; y < 243; ++y)
            for (int x = 0; x < 648; ++x)
                result.push_back (static_cast<std::uint32_t> (XGetPixel (image, x, y)));
        XDestroyImage (image);
        return result;
    }

    Display* display = nullptr;
    Window parent = 0;
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    LV2UI_Handle ui = nullptr;
    LV2UI_Widget widget = nullptr;
    LV2UI_Touch touch{};
    std::vector<Event> events;
};
} // namespace

// A drag on the left wing, outwards: touch begin, the values the width control computes from the
// distance (2 / width per pixel, from the value at the press), touch end.
TEST_F (UiHost, DragWritesAmountFramedByTouch)
{
    const int y = sliderY + sliderHeight / 2, startX = sliderX + 100;
    moveTo (startX, y);
    button (true);
    for (int dx : { 5, 12, 21 })
        moveTo (startX - dx, y);
    button (false);

    ASSERT_GE (events.size(), 3u);
    EXPECT_EQ (events.front().kind, Event::touchBegin);
    EXPECT_EQ (events.back().kind, Event::touchEnd);
    for (const auto& e : events)
        EXPECT_EQ (e.port, amountPort);
    const auto values = written();
    ASSERT_FALSE (values.empty());
    const float s = 2.0f / static_cast<float> (sliderWidth);
    EXPECT_EQ (values.back(), 0.0f - s * -21.0f);
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_GT (values[i], values[i - 1]);
}

// A double-click on the strokes resets to the middle: one write of 0.5 in a gesture of its own.
TEST_F (UiHost, DoubleClickWritesHalf)
{
    doubleClickAt (sliderX + 60, sliderY + sliderHeight / 2);
    ASSERT_EQ (written(), std::vector<float> { 0.5f });
    // The double-click's own gesture closes last.
    ASSERT_GE (events.size(), 3u);
    EXPECT_EQ (events[events.size() - 3].kind, Event::touchBegin);
    EXPECT_EQ (events[events.size() - 2].kind, Event::write);
    EXPECT_EQ (events.back().kind, Event::touchEnd);
}

// A value from the host shows within the width control's timer period (33 ms), and writes
// nothing back; the picture for a value does not depend on how the value came.
TEST_F (UiHost, PortEventShowsWithinTheTimersPeriod)
{
    moveTo (700, 300); // outside the editor: no hover overlay
    pump (100);
    const auto atZero = pixels();
    ASSERT_FALSE (atZero.empty());
    portEvent (0.8f);
    pump (60);
    const auto atHigh = pixels();
    portEvent (0.0f);
    pump (60);
    const auto back = pixels();
    // Back at 0 the control looks as it did (a few edge pixels of the strokes aside, which the
    // first paint and a repaint at the same value antialias differently).
    const auto differing = [] (const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
    {
        size_t n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += a[i] != b[i] ? 1u : 0u;
        return n;
    };
    EXPECT_GT (differing (atHigh, atZero), 1000u);
    EXPECT_LT (differing (back, atZero) * 100, differing (atHigh, atZero));
    EXPECT_TRUE (events.empty()) << events.size() << " calls back to the host";
}

// Typed entry: a double-click on the value box opens it, "50" and Return set the label's 50 %,
// Amount 0.25: one write in a gesture of its own.
TEST_F (UiHost, TypedEntryWritesItsValue)
{
    doubleClickAt (sliderX + sliderWidth / 2, sliderY + sliderHeight / 2 + 8);
    EXPECT_TRUE (written().empty());
    typeKeys ({ XK_5, XK_0, XK_Return });
    ASSERT_EQ (written(), std::vector<float> { 0.25f });
    ASSERT_GE (events.size(), 3u);
    EXPECT_EQ (events[events.size() - 3].kind, Event::touchBegin);
    EXPECT_EQ (events.back().kind, Event::touchEnd);
}

// Hosts open and close editors at will, several at once: each opens in its window, and closing
// one leaves the others working.
TEST_F (UiHost, OpensAndClosesManyTimesAndSeveralAtOnce)
{
    Window second = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 300, 648, 243, 0, 0, 0);
    XMapWindow (display, second);
    XSync (display, False);
    for (int round = 0; round < 10; ++round)
    {
        LV2UI_Widget made = nullptr;
        LV2UI_Handle other = open (second, &made);
        ASSERT_NE (other, nullptr) << round;
        ASSERT_NE (made, nullptr);
        pump (30);
        descriptor->cleanup (other);
    }
    XDestroyWindow (display, second);

    // The first editor still follows the pointer.
    doubleClickAt (sliderX + 60, sliderY + sliderHeight / 2);
    EXPECT_EQ (written(), std::vector<float> { 0.5f });
}
