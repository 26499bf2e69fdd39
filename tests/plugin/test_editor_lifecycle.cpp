// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A long session's worth of opening and closing windows: two instances' editors opened and closed
// 1000 times each, interleaved in every order, as a host's wrapper does it. The theme lives exactly
// while an editor is open; nothing is left behind. Under the address sanitizer (make asan) the
// leak checker is asked too.

#include "support/EditorFixture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <malloc.h>

using namespace testing_support;

namespace
{
// Bytes the C library's allocator holds for the program (zero under the sanitizers, whose
// allocator is their own).
size_t bytesInUse()
{
#if defined(_WIN32)
    // The C runtime's heap, block by block.
    _HEAPINFO entry {};
    size_t used = 0;
    while (_heapwalk (&entry) == _HEAPOK)
        if (entry._useflag == _USEDENTRY)
            used += entry._size;
    return used;
#else
    return mallinfo2().uordblks;
#endif
}
} // namespace

TEST_F (EditorTest, OpeningAndClosingTwoEditors1000TimesLeavesNothingBehind)
{
    BrevaneAudioProcessor second;
    BrevaneAudioProcessor* processors[2] = { &processor, &second };
    std::unique_ptr<juce::AudioProcessorEditor> open[2];
    const bool haveDisplay = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;

    // As a wrapper opens the window: the processor makes its editor the active one.
    auto openEditor = [&] (int which) {
        open[which].reset (processors[which]->createEditorIfNeeded());
        ASSERT_NE (open[which], nullptr);
        EXPECT_EQ (processors[which]->getActiveEditor(), open[which].get());
    };
    auto closeEditor = [&] (int which) {
        open[which].reset();
        EXPECT_EQ (processors[which]->getActiveEditor(), nullptr);
    };
    auto theme = [&] (int which) -> juce::LookAndFeel* {
        return &static_cast<BrevaneAudioProcessorEditor*> (open[which].get())->getTheme();
    };

    int themesDeleted = 0;
    size_t usedAfterWarmUp = 0, usedBeforeWindows = 0;
    constexpr int cycles = 1000, warmUp = 500, windowsFrom = 900;
    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        const int first = cycle % 2, other = 1 - first;
        juce::WeakReference<juce::LookAndFeel> current;

        openEditor (first);
        current = theme (first);
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), current.get());
        if (cycle % 4 < 2)
        {
            // both open, closed in either order; the one left keeps the theme
            openEditor (other);
            EXPECT_EQ (theme (other), current.get());
            closeEditor (cycle % 4 == 0 ? first : other);
            ASSERT_NE (current.get(), nullptr) << "cycle " << cycle;
            const int left = cycle % 4 == 0 ? other : first;
            if (cycle % 50 == 0)
            {
                EXPECT_FALSE (snapshot (*open[left]).isNull());
            }
            if (haveDisplay && cycle >= windowsFrom && cycle % 10 == 1)
            {
                // now and then a real window, as a host shows it (in the last cycles only: the
                // framework keeps about a kilobyte for every window it has had, ours or not)
                open[left]->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
                open[left]->setVisible (true);
                pumpMessages (5);
            }
            closeEditor (left);
        }
        else
        {
            // one after the other: the theme goes with the first and comes back with the second
            closeEditor (first);
            EXPECT_EQ (current.get(), nullptr) << "cycle " << cycle;
            openEditor (other);
            current = theme (other);
            EXPECT_NE (current.get(), nullptr);
            EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), current.get());
            closeEditor (other);
        }
        drainMessages();
        EXPECT_EQ (current.get(), nullptr) << "cycle " << cycle;
        themesDeleted += current.get() == nullptr ? 1 : 0;
        EXPECT_EQ (dynamic_cast<QuonLnF*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);

        if (cycle == warmUp - 1)
            usedAfterWarmUp = bytesInUse();
        if (cycle == windowsFrom - 1)
            usedBeforeWindows = bytesInUse();
    }
    EXPECT_EQ (themesDeleted, cycles);

    // Once the framework's caches have filled (its glyph cache grows for a few hundred cycles, as
    // every new theme brings a new typeface), the program holds no more than it did 400 cycles
    // before: a leak of a single editor part per cycle would add hundreds of kilobytes.
    const auto growth = static_cast<long long> (usedBeforeWindows) - static_cast<long long> (usedAfterWarmUp);
    EXPECT_LT (growth, 32 * 1024) << "bytes in use grew by " << growth;
    std::cout << "[ editor lifecycle ] bytes in use after " << warmUp << " cycles " << usedAfterWarmUp << ", after "
              << windowsFrom << " cycles " << usedBeforeWindows << ", after " << cycles << " cycles (with windows) "
              << bytesInUse() << '\n';

#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ (__lsan_do_recoverable_leak_check(), 0) << "the leak checker found unreachable blocks (above)";
#endif
}
