// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// `cmake --install` into a scratch DESTDIR with the prefix a package uses: every file lands
// where a Linux audio package puts it and nothing else installs; the installed plug-ins load
// from there, the installed programs run and their man pages render; and the uninstall script
// removes exactly what the install manifest lists.

#include "support/BuiltPlugins.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <set>
#include <unistd.h>

namespace
{
constexpr const char* prefix = "/usr";

struct Run
{
    int exitCode = -1;
    juce::String output; // stdout and stderr together
};

Run runCommand (const juce::StringArray& command, int timeoutMs = 120000)
{
    juce::ChildProcess child;
    Run run;
    if (!child.start (command))
        return run;
    run.output = child.readAllProcessOutput();
    child.waitForProcessToFinish (timeoutMs);
    run.exitCode = static_cast<int> (child.getExitCode());
    return run;
}

juce::String relativeTo (const juce::File& file, const juce::File& root) { return file.getRelativePathFrom (root); }

std::set<juce::String> filesUnder (const juce::File& root)
{
    std::set<juce::String> files; // hidden ones too
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFiles))
        files.insert (relativeTo (entry.getFile(), root));
    return files;
}

// The build's own install manifest is the one `make uninstall` reads: an install made by the
// test must not take its place. Held across the install, so that tests installing at the same
// time cannot keep each other's manifest.
class ManifestKeeper
{
public:
    ManifestKeeper()
    {
        lock.enter();
        if (manifest.existsAsFile())
        {
            existed = true;
            manifest.loadFileAsData (previous);
        }
    }
    ~ManifestKeeper()
    {
        if (existed)
            manifest.replaceWithData (previous.getData(), previous.getSize());
        else
            manifest.deleteFile();
        lock.exit();
    }
    ManifestKeeper (const ManifestKeeper&) = delete;
    ManifestKeeper& operator= (const ManifestKeeper&) = delete;

    const juce::File manifest{ juce::File (BREVANE_BUILD_DIR).getChildFile ("install_manifest.txt") };

private:
    juce::InterProcessLock lock{ "brevane-install-manifest" };
    bool existed = false;
    juce::MemoryBlock previous;
};

class SystemInstall : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("brevane-destdir-" + juce::String (getpid()) + "-" +
                                     juce::String::toHexString (juce::Random().nextInt64()));
        ASSERT_TRUE (scratch.createDirectory().wasOk());
        destdir = scratch.getChildFile ("root");
        usr = destdir.getChildFile (juce::String (prefix).substring (1));
        manifest = scratch.getChildFile ("install_manifest.txt");

        {
            ManifestKeeper keeper;
            const auto run = runCommand ({ "env", "DESTDIR=" + destdir.getFullPathName(), BREVANE_CMAKE_COMMAND,
                                           "--install", BREVANE_BUILD_DIR, "--prefix", prefix });
            ASSERT_EQ (run.exitCode, 0) << run.output;
            ASSERT_TRUE (keeper.manifest.copyFileTo (manifest));
        }
        juce::StringArray lines;
        lines.addLines (manifest.loadFileAsString());
        lines.removeEmptyStrings();
        for (const auto& line : lines)
            listed.insert (destdir.getFullPathName() + line);
    }

    void TearDown() override { scratch.deleteRecursively(); }

    juce::File installed (const juce::String& path) const { return usr.getChildFile (path); }

    juce::File scratch, destdir, usr;
    juce::File manifest;           // the test's copy of the install manifest
    std::set<juce::String> listed; // what it lists, under DESTDIR
};

// Every file the install puts outside the LV2 bundle, relative to the prefix.
std::set<juce::String> expectedFiles()
{
    std::set<juce::String> files{
        "bin/brevane",
        "bin/brevane-render",
        "bin/brevane-desktop",
        "share/brevane/pipewire/brevane-desktop.conf",
        "lib/vst3/Brevane.vst3/Contents/" BREVANE_TARGET_ARCHITECTURE "-linux/Brevane.so",
        "lib/clap/Brevane.clap",
        "share/applications/brevane.desktop",
        "share/icons/hicolor/64x64/apps/brevane.png",
        "share/man/man1/brevane.1.gz",
        "share/man/man1/brevane-render.1.gz",
        "share/man/man1/brevane-desktop.1.gz",
        "share/doc/brevane/README.md",
        "share/doc/brevane/LICENSE",
        "share/doc/brevane/BrevaneSans-OFL.txt",
        "share/doc/brevane/copyright",
        "share/doc/brevane/changelog.gz",
    };
#if BREVANE_VST2_BUILT
    files.insert ("lib/vst/" BREVANE_VST2_FILE_NAME);
#endif
    return files;
}

constexpr const char* lv2Bundle = "lib/lv2/Brevane.lv2";
} // namespace

TEST_F (SystemInstall, PutsEachFileWhereItBelongsAndTheInstalledPluginsAndProgramsWork)
{
    // The tree: the expected files, the whole LV2 bundle as built, and nothing else.
    const auto tree = filesUnder (usr);
    auto expected = expectedFiles();
    const juce::File builtLv2 (BREVANE_LV2_BUNDLE);
    for (const auto& file : filesUnder (builtLv2))
    {
        expected.insert (juce::String (lv2Bundle) + "/" + file);
        EXPECT_EQ (installed (lv2Bundle).getChildFile (file).getSize(), builtLv2.getChildFile (file).getSize()) << file;
    }
    for (const auto& file : expected)
        EXPECT_TRUE (tree.count (file) == 1) << "missing: " << file;
    for (const auto& file : tree)
        EXPECT_TRUE (expected.count (file) == 1) << "installed but not expected: " << file;
    EXPECT_TRUE (filesUnder (destdir).size() == tree.size()) << "files installed outside " << prefix;

    // The manifest lists exactly what is there, as `make uninstall` needs.
    std::set<juce::String> inTree;
    for (const auto& file : tree)
        inTree.insert (installed (file).getFullPathName());
    EXPECT_TRUE (listed == inTree) << manifest.loadFileAsString();

    EXPECT_TRUE (installed ("bin/brevane").hasIdenticalContentTo (juce::File (BREVANE_STANDALONE_PATH)));
    for (const auto* program : { "bin/brevane", "bin/brevane-render", "bin/brevane-desktop" })
        EXPECT_EQ (access (installed (program).getFullPathName().toRawUTF8(), X_OK), 0) << program;

    // lilv finds the plug-in in the installed folder.
    const auto lv2ls = runCommand ({ "env", "LV2_PATH=" + installed ("lib/lv2").getFullPathName(), "lv2ls" });
    EXPECT_EQ (lv2ls.exitCode, 0) << lv2ls.output;
    EXPECT_TRUE (juce::StringArray::fromLines (lv2ls.output).contains (JucePlugin_LV2URI)) << lv2ls.output;

    // The framework's VST3 host loads the installed bundle, not the built one.
    {
        juce::VST3PluginFormat format;
        const auto bundle = installed ("lib/vst3/Brevane.vst3");
        auto loaded = testing_support::loadPlugin (format, bundle.getFullPathName(), 48000.0, 256);
        ASSERT_NE (loaded.instance, nullptr);
        EXPECT_TRUE (juce::File (loaded.description.fileOrIdentifier).isAChildOf (destdir))
            << loaded.description.fileOrIdentifier;
        EXPECT_EQ (loaded.instance->getName(), "Brevane");
        EXPECT_NE (testing_support::amountOf (*loaded.instance), nullptr);
    }

    // The renderer runs from bin/; its man page renders cleanly and names every option --help does.
    const auto help = runCommand ({ installed ("bin/brevane-render").getFullPathName(), "--help" });
    EXPECT_EQ (help.exitCode, 0) << help.output;
    EXPECT_TRUE (help.output.startsWith ("usage: brevane-render")) << help.output;

    for (const auto* page : { "brevane-render", "brevane", "brevane-desktop" })
    {
        SCOPED_TRACE (page);
        const auto file = installed (juce::String ("share/man/man1/") + page + ".1.gz");
        const auto man =
            runCommand ({ "env", "LC_ALL=C", "MANWIDTH=100", "man", "--warnings", "-l", file.getFullPathName() });
        EXPECT_EQ (man.exitCode, 0) << man.output;
        EXPECT_TRUE (man.output.contains ("NAME") && man.output.contains (juce::String (page) + " - ")) << man.output;
        // groff's and man's complaints start with their names
        EXPECT_FALSE (man.output.contains ("troff:") || man.output.contains ("man:")) << man.output;

        if (juce::String (page) == "brevane-render")
        {
            juce::StringArray options;
            options.addTokens (help.output, " \t\n,[]", "");
            for (const auto& option : options)
            {
                if (option.startsWith ("--") && option.length() > 2)
                {
                    EXPECT_TRUE (man.output.contains (option)) << "the man page leaves out " << option;
                }
            }
        }
    }

    // The menu entry starts an installed program and shows an installed icon.
    juce::StringPairArray entry;
    for (const auto& line :
         juce::StringArray::fromLines (installed ("share/applications/brevane.desktop").loadFileAsString()))
        if (line.containsChar ('='))
            entry.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));
    // Exec is the program followed by the entry's field codes (%f: the file the user opened with it).
    const auto program = entry["Exec"].upToFirstOccurrenceOf (" ", false, false);
    EXPECT_TRUE (installed ("bin/" + program).existsAsFile()) << entry["Exec"];
    EXPECT_TRUE (entry["Exec"].endsWith (" %f")) << "the menu entry opens the file it is given";
    const auto icon =
        juce::ImageFileFormat::loadFrom (installed ("share/icons/hicolor/64x64/apps/" + entry["Icon"] + ".png"));
    ASSERT_TRUE (icon.isValid()) << entry["Icon"];
    EXPECT_EQ (icon.getWidth(), 64);
    EXPECT_EQ (icon.getHeight(), 64);
    EXPECT_TRUE (icon.hasAlphaChannel());
}

TEST_F (SystemInstall, UninstallRemovesWhatTheManifestListsAndNothingElse)
{
    // Other software's files beside ours, in shared folders and next to our bundles.
    const juce::StringArray foreign{ "bin/other", "lib/lv2/Other.lv2/manifest.ttl",
                                     "lib/vst3/Other.vst3/Contents/x86_64-linux/Other.so", "share/doc/other/README",
                                     "share/man/man1/other.1.gz" };
    for (const auto& file : foreign)
    {
        ASSERT_TRUE (installed (file).create().wasOk()) << file;
        ASSERT_TRUE (installed (file).replaceWithText ("not ours"));
    }

    const auto run = runCommand ({ "env", "DESTDIR=" + destdir.getFullPathName(), BREVANE_CMAKE_COMMAND,
                                   "-DMANIFEST=" + manifest.getFullPathName(), "-P",
                                   juce::String (BREVANE_BUILD_DIR) + "/packaging/uninstall.cmake" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    for (const auto& file : listed)
        EXPECT_FALSE (juce::File (file).exists()) << file;
    for (const auto* folder : { "lib/lv2/Brevane.lv2", "lib/vst3/Brevane.vst3", "share/doc/brevane", "share/brevane" })
        EXPECT_FALSE (installed (folder).exists()) << folder;

    std::set<juce::String> expectedLeft;
    for (const auto& file : foreign)
        expectedLeft.insert (file);
    EXPECT_TRUE (filesUnder (usr) == expectedLeft) << run.output;
    EXPECT_TRUE (installed ("bin").isDirectory() && installed ("share/man/man1").isDirectory());
}
