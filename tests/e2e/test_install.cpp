// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// `make install`: the built bundles land in the user's plug-in folders, whole, and a second
// install replaces the first.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
struct Run
{
    int exitCode = -1;
    juce::String output;
};

// Runs the install script under bash with HOME pointing at the scratch folder, so nothing reaches
// the real user folders. exitCode stays -1 when the process cannot start. Output is read before
// waiting up to 60 seconds for the exit.
Run installInto (const juce::File& home, const juce::String& artefacts)
{
    juce::ChildProcess child;
    Run run;
    if (! child.start (juce::StringArray { "env", "HOME=" + home.getFullPathName(), "bash", BREVANE_INSTALL_SCRIPT, artefacts }))
        return run;
    run.output = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    run.exitCode = static_cast<int> (child.getExitCode());
    return run;
}
} // namespace

TEST (InstallPlugins, CopiesTheBuiltBundlesIntoTheUsersFolders)
{
    // The process id plus a random 64-bit hex value keeps the scratch home apart from other runs,
    // and the assert makes sure it is new.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("brevane-home-" + juce::String (getpid()) + "-" + juce::String::toHexString (juce::Random().nextInt64()));
    ASSERT_FALSE (home.exists());
    ASSERT_TRUE (home.createDirectory().wasOk());
    const juce::File artefacts (BREVANE_ARTEFACTS_DIR);
    const auto vst2 = artefacts.getChildFile ("VST").findChildFiles (juce::File::findFiles, false, "*.so");

    // Every check runs after each install, so the second install must leave the same result over
    // the first one.
    for (int round = 0; round < 2; ++round) // the second install replaces the first
    {
        SCOPED_TRACE (round);
        const auto run = installInto (home, artefacts.getFullPathName());
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto vst3 = home.getChildFile (".vst3/Brevane.vst3");
        const auto lv2 = home.getChildFile (".lv2/Brevane.lv2");
        EXPECT_TRUE (vst3.getChildFile ("Contents/" BREVANE_TARGET_ARCHITECTURE "-linux/Brevane.so").existsAsFile()) << run.output;
        EXPECT_TRUE (lv2.getChildFile ("manifest.ttl").existsAsFile()) << run.output;
        EXPECT_TRUE (run.output.contains (vst3.getFullPathName())) << run.output;
        EXPECT_TRUE (run.output.contains (lv2.getFullPathName())) << run.output;
        const auto clap = home.getChildFile (".clap/Brevane.clap");
        EXPECT_TRUE (clap.hasIdenticalContentTo (artefacts.getChildFile ("CLAP/Brevane.clap"))) << run.output;

        for (const auto& library : vst2)
            EXPECT_TRUE (home.getChildFile (".vst").getChildFile (library.getFileName()).existsAsFile());
        EXPECT_EQ (home.getChildFile (".vst").exists(), ! vst2.isEmpty());

        // No *.installing file or folder may be left anywhere under the home after an install.
        EXPECT_TRUE (home.findChildFiles (juce::File::findFilesAndDirectories, true, "*.installing").isEmpty());

        // The desktop widener's command, runnable, with the configuration where it looks for it.
        const auto command = home.getChildFile (".local/bin/brevane-desktop");
        EXPECT_EQ (access (command.getFullPathName().toRawUTF8(), X_OK), 0) << run.output;
        EXPECT_TRUE (home.getChildFile (".local/share/brevane/pipewire/brevane-desktop.conf").existsAsFile()) << run.output;
        // The desktop configuration is put in share, not in .config/pipewire.
        EXPECT_FALSE (home.getChildFile (".config/pipewire").exists()) << "installed as if turned on";
    }

    // A folder with no artefacts must fail and tell the user to run make build.
    const auto nothing = installInto (home, home.getChildFile ("no-artefacts").getFullPathName());
    EXPECT_NE (nothing.exitCode, 0);
    EXPECT_TRUE (nothing.output.contains ("make build")) << nothing.output;

    home.deleteRecursively();
}
