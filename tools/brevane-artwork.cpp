// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// brevane-artwork: draws the editor's background and about pictures (twice the window's size)
// into the resources folder, and half-size copies for the README into the docs folder.
//
//   brevane-artwork [--resources <dir>] [--docs <dir>] [--fonts <Dosis folder>]
//   brevane-artwork --preview <png> [--fonts <Dosis folder>]
//
// The second form writes only the background with the width control (at 50 %) and the version
// label drawn over it, to judge how they fit; that picture is never embedded.

#include "artwork/ArtworkPainter.h"

#include <iostream>

namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile(); // the stream would otherwise append to an old file
    juce::FileOutputStream out (file);
    if (!out.openedOk() || !juce::PNGImageFormat().writeImageToStream (image, out))
    {
        std::cerr << "brevane-artwork: cannot write " << file.getFullPathName() << "\n";
        return false;
    }
    out.flush();
    std::cout << file.getFullPathName() << " (" << out.getPosition() << " bytes)\n";
    return true;
}

juce::String option (const juce::StringArray& args, const char* name, const juce::String& fallback)
{
    const int i = args.indexOf (name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto resources = cwd.getChildFile (option (args, "--resources", "Resources"));
    const auto docs = cwd.getChildFile (option (args, "--docs", "docs"));
    const auto fonts =
        cwd.getChildFile (option (args, "--fonts", brevane::artwork::defaultDosisFolder().getFullPathName()));

    juce::ScopedJuceInitialiser_GUI juceInit;

    const auto faces = brevane::artwork::Typefaces::load (fonts);
    if (!faces.isComplete())
    {
        std::cerr << "brevane-artwork: Dosis not found in " << fonts.getFullPathName() << " (package fonts-dosis)\n";
        return 1;
    }

    const auto background = brevane::artwork::paintBackground (faces);

    if (args.contains ("--preview"))
    {
        auto preview = background.createCopy();
        brevane::artwork::paintControlPreview (preview, faces, 0.5f);
        return writePng (preview, cwd.getChildFile (option (args, "--preview", "preview.png"))) ? 0 : 1;
    }

    const auto about = brevane::artwork::paintAbout (faces);
    const bool ok = writePng (background, resources.getChildFile ("background.png")) &&
                    writePng (about, resources.getChildFile ("about.png")) &&
                    writePng (brevane::artwork::halfSize (background), docs.getChildFile ("background.png")) &&
                    writePng (brevane::artwork::halfSize (about), docs.getChildFile ("about.png"));
    return ok ? 0 : 1;
}
