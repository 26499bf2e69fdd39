// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PlayerWindow.h"

#include "Export.h"

#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>

#include <thread>

namespace brevane::app
{
namespace
{
// Colours shared by the scope, the window's background and the dialogs; `negative` marks an
// anti-correlated meter bar and the live-input warning text.
const juce::Colour background (0xff0b1016);
const juce::Colour grid (0xff26333f);
const juce::Colour trace (0xff40b6ff);
const juce::Colour negative (0xffff9b7a);

juce::String minutesAndSeconds (double seconds)
{
    // Truncates to tenths, not rounding: 83.47 s gives 834 tenths, so 834 / 600 = 1 minute, (834 /
    // 10) % 60 = 23 seconds and 834 % 10 = 4, shown as "1:23.4".
    const auto tenths = static_cast<int> (seconds * 10.0);
    return juce::String (tenths / 600) + ":" + juce::String ((tenths / 10) % 60).paddedLeft ('0', 2) + "." +
           juce::String (tenths % 10);
}

// A vectorscope (mid up, sides across) and a correlation meter under it, from the player's output.
class Scope : public juce::Component, private juce::Timer
{
public:
    // The feed is held by reference, so the Player that owns it must outlive this component. In
    // Content the player is declared before the scope, so it is destroyed after it. The timer
    // pulls a fresh snapshot 30 times a second.
    explicit Scope (const ScopeFeed& f) : feed (f)
    {
        setOpaque (true);
        startTimerHz (30);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (background);
        const auto area = scopeArea();
        g.setColour (grid);
        g.drawVerticalLine (juce::roundToInt (area.getCentreX()), area.getY(), area.getBottom());
        g.drawHorizontalLine (juce::roundToInt (area.getCentreY()), area.getX(), area.getRight());
        g.setColour (trace);
        // Full-scale points land just past the square's half-width. A mono signal with L = R = 0.5
        // has no side, so it sits on the centre line, 0.707 of `scale` above the centre.
        const float scale = area.getWidth() * 0.5f * 1.1f;
        // Only every second frame is drawn, so each paint plots 2048 points from the 4096-frame
        // snapshot.
        for (int i = 0; i < ScopeFeed::size; i += 2)
        {
            // Side (R - L) runs across and mid (L + R) runs up, each scaled by sqrt2 / 2, which
            // turns the L/R plane by 45 degrees. Screen y grows downward, hence the minus sign.
            const float x = area.getCentreX() + (right[i] - left[i]) * juce::MathConstants<float>::sqrt2 * 0.5f * scale;
            const float y = area.getCentreY() - (left[i] + right[i]) * juce::MathConstants<float>::sqrt2 * 0.5f * scale;
            // Points outside the square are dropped rather than pinned to its edge.
            if (area.contains (x, y))
                g.fillRect (x, y, 1.2f, 1.2f);
        }

        auto meter = meterArea();
        g.setColour (grid);
        g.fillRect (meter.getCentreX() - 1.0f, meter.getY(), 2.0f, meter.getHeight());
        g.setColour (shown < 0.0 ? negative : trace);
        // The bar runs from the centre to x, taking its colour from the sign. At shown = -0.5 it
        // covers the quarter-width just left of the centre, in `negative`.
        const float x = meter.getCentreX() + static_cast<float> (shown) * meter.getWidth() * 0.5f;
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (juce::jmin (x, meter.getCentreX()), meter.getY() + 4.0f,
                                                                juce::jmax (x, meter.getCentreX()),
                                                                meter.getBottom() - 4.0f));
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.setFont (14.0f);
        g.drawText (readout(), getLocalBounds().removeFromBottom (20), juce::Justification::centred);
    }

    // The page's words: "correlation +0.53".
    juce::String readout() const
    {
        // Zero shows as "+0.00". A tiny negative value such as -0.004 still reads "-0.00", because
        // the sign is picked before the rounding to two places.
        return "correlation " + juce::String (shown >= 0.0 ? "+" : "-") + juce::String (std::abs (shown), 2);
    }

private:
    juce::Rectangle<float> scopeArea() const
    {
        // The square's side is the smaller of the width and the height less 52 px, which leaves
        // room for the 28 px meter and the 20 px readout below it. The square is centred across
        // the top.
        const auto side = static_cast<float> (juce::jmin (getWidth(), getHeight() - 52));
        return { (getWidth() - side) * 0.5f, 0.0f, side, side };
    }
    juce::Rectangle<float> meterArea() const
    {
        // The meter is the 28 px strip just above the 20 px readout line, inset 4 px on each side.
        return getLocalBounds().toFloat().withTrimmedBottom (20.0f).removeFromBottom (28.0f).reduced (4.0f, 0.0f);
    }

    void timerCallback() override
    {
        // The atomics are copied once into plain arrays here, so paint() reads a stable snapshot.
        feed.latest (left, right);
        // One-pole smoothing: each tick moves a quarter of the way to the new value. From 0 toward
        // 0.8 it goes 0.2, 0.35, 0.46, settling in well under a second at 30 Hz.
        shown += (correlation (left, right, ScopeFeed::size) - shown) * 0.25;
        repaint();
    }

    const ScopeFeed& feed;
    float left[ScopeFeed::size]{}, right[ScopeFeed::size]{};
    double shown = 0.0;
};
} // namespace

//==============================================================================
class PlayerWindow::Content : public juce::Component,
                              public juce::FileDragAndDropTarget,
                              private juce::AudioIODeviceCallback,
                              private juce::ChangeListener,
                              private juce::Timer
{
public:
    // The processor comes from the plug-in's factory as a standalone wrapper and is cast to
    // BrevaneAudioProcessor. The initialisers follow the declaration order: the processor exists
    // before the player takes a reference to it.
    Content (juce::PropertiesFile& s, juce::LookAndFeel& look) :
        settings (s), processor (static_cast<BrevaneAudioProcessor*> (
                          juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_Standalone).release())),
        player (*processor), scope (player.scope)
    {
        // The saved state is restored before the editor is created, so its controls open at the
        // restored Amount.
        restoreAmount();
        editor.reset (processor->createEditorIfNeeded());
        addAndMakeVisible (*editor);
        addAndMakeVisible (scope);

        // Every control gets the shared look and never takes keyboard focus. Space then falls
        // through to PlayerWindow::keyPressed instead of pressing a focused button.
        auto add = [this, &look] (juce::Component& c)
        {
            c.setLookAndFeel (&look);
            c.setWantsKeyboardFocus (false);
            c.setMouseClickGrabsKeyboardFocus (false);
            addAndMakeVisible (c);
        };
        for (juce::Component* c : std::initializer_list<juce::Component*>{
                 &playButton, &loopButton, &position, &timeLabel, &bypassButton, &monoButton, &sourceLabel, &openButton,
                 &demoButton, &exportButton, &settingsButton, &deviceLabel, &messageLabel, &noteLabel })
            add (*c);

        playButton.onClick = [this] { togglePlay(); };
        playButton.setTooltip ("Play or stop (Space)");
        // Starts checked to match the Player's looping default, without sending a click.
        loopButton.setToggleState (true, juce::dontSendNotification);
        loopButton.onClick = [this] { player.setLooping (loopButton.getToggleState()); };
        bypassButton.onClick = [this] { player.setBypassed (bypassButton.getToggleState()); };
        monoButton.onClick = [this] { player.setMonoFold (monoButton.getToggleState()); };
        openButton.onClick = [this] { chooseFile(); };
        demoButton.onClick = [this] { useClip (readDemoClip()); };
        exportButton.onClick = [this] { chooseExport(); };
        settingsButton.onClick = [this] { showAudioSettings(); };

        position.setSliderStyle (juce::Slider::LinearBar);
        position.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        position.setRange (0.0, 1.0);
        position.setColour (juce::Slider::trackColourId, trace.withAlpha (0.6f));
        position.onDragStart = [this] { dragging = true; };
        position.onDragEnd = [this] { dragging = false; };
        // Seeks only while the user drags or presses the bar. The timer's own updates use
        // dontSendNotification and so never seek. A value of 0.25 on a 192000-frame clip seeks to
        // frame 48000.
        position.onValueChange = [this]
        {
            if (dragging || position.isMouseButtonDown())
                if (auto* clip = player.clip())
                    player.seek (static_cast<juce::int64> (position.getValue() * static_cast<double> (clip->length())));
        };

        for (auto* label : { &timeLabel, &sourceLabel, &deviceLabel, &messageLabel, &noteLabel })
            label->setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.85f));
        // The note is dimmer than the other labels: this overrides the colour the loop above gave
        // it.
        noteLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.6f));
        noteLabel.setText (
            "Mono fold-down plays (L + R) / 2. For a mono source the widening cancels there: the delayed copy is added "
            "on the left and subtracted on the right, so what remains is the dry signal.",
            juce::dontSendNotification);
        noteLabel.setFont (13.0f);
        messageLabel.setJustificationType (juce::Justification::topLeft);
        noteLabel.setJustificationType (juce::Justification::topLeft);

        // The live-input choice must be set before openAudioDevice(), which asks for two inputs
        // only when it is on.
        player.setLiveInput (settings.getBoolValue ("liveInput", false));
        // No device is open yet, so useClip() finds no callback to take off.
        useClip (readDemoClip());
        openAudioDevice();

        setWantsKeyboardFocus (true);
        // The window is the editor plus the scope column in width, and the editor plus 190 px of
        // player rows in height.
        setSize (editor->getWidth() + scopeWidth, editor->getHeight() + 190);
        startTimerHz (15);
    }

    // The timer stops and the audio callback is detached and the device closed before any member
    // goes, so process() is not running while the player or processor is destroyed. A pending
    // export thread is then joined.
    ~Content() override
    {
        stopTimer();
        deviceManager.removeChangeListener (this);
        deviceManager.removeAudioCallback (this);
        deviceManager.closeAudioDevice();
        if (exporting.joinable())
            exporting.join();
        // Children drop the look-and-feel, which the window owns, before it can be destroyed under
        // them.
        for (auto* c : getChildren())
            c->setLookAndFeel (nullptr);
        editor = nullptr;
    }

    void resized() override
    {
        auto area = getLocalBounds();
        // The top strip is the editor's height: the editor sits at its left and the scope fills
        // the rest, inset 6 px across and 2 px down.
        auto top = area.removeFromTop (editor->getHeight());
        editor->setTopLeftPosition (0, 0);
        scope.setBounds (top.withTrimmedLeft (editor->getWidth()).reduced (6, 2));

        area.reduce (10, 6);
        auto row = area.removeFromTop (28);
        playButton.setBounds (row.removeFromLeft (80));
        row.removeFromLeft (8);
        loopButton.setBounds (row.removeFromLeft (70));
        timeLabel.setBounds (row.removeFromRight (130));
        position.setBounds (row.reduced (4, 4));

        area.removeFromTop (4);
        row = area.removeFromTop (26);
        bypassButton.setBounds (row.removeFromLeft (130));
        monoButton.setBounds (row.removeFromLeft (150));
        sourceLabel.setBounds (row);

        area.removeFromTop (4);
        row = area.removeFromTop (28);
        for (auto* b : { &openButton, &demoButton, &exportButton, &settingsButton })
        {
            // The export button is wider (170 px) than the other three (140 px), with 8 px between
            // buttons.
            b->setBounds (row.removeFromLeft (b == &exportButton ? 170 : 140));
            row.removeFromLeft (8);
        }
        deviceLabel.setBounds (row);

        area.removeFromTop (4);
        messageLabel.setBounds (area.removeFromTop (40));
        noteLabel.setBounds (area);
    }

    void paint (juce::Graphics& g) override { g.fillAll (background); }

    // A drop is accepted only when it holds exactly one file.
    bool isInterestedInFileDrag (const juce::StringArray& files) override { return files.size() == 1; }
    void filesDropped (const juce::StringArray& files, int, int) override { openFile (juce::File (files[0])); }

    void openFile (const juce::File& file)
    {
        // On failure readClip() leaves the clip null and puts its reason in `error`, which is then
        // shown.
        juce::String error;
        if (auto clip = readClip (file, error))
            useClip (std::move (clip));
        else
            say (error);
    }

    // The processor's whole state is stored as base64 text, together with the live-input choice,
    // and written at once.
    void saveState()
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        settings.setValue ("filterState", state.toBase64Encoding());
        settings.setValue ("liveInput", player.isLiveInput());
        settings.saveIfNeeded();
    }

private:
    static constexpr int scopeWidth = 252;

    void restoreAmount()
    {
        juce::MemoryBlock state;
        // A missing key or bad base64 makes an empty block, and then the processor keeps its
        // defaults.
        if (state.fromBase64Encoding (settings.getValue ("filterState")) && state.getSize() > 0)
            processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    }

    void say (const juce::String& text) { messageLabel.setText (text, juce::dontSendNotification); }

    void togglePlay()
    {
        // In live mode the transport does nothing but explain why.
        if (player.isLiveInput())
            return say ("Live input is on (Audio settings): the player is off.");
        player.isPlaying() ? player.stop() : player.play();
        updateTransport();
    }

    // Player::setClip() must not run while process() does, so the callback comes off the device
    // first when one is open. `currentClip` keeps a second owner for a running export.
    void useClip (std::unique_ptr<Clip> clip)
    {
        // The device's callback is off while the clip changes hands.
        const bool wasOn = deviceManager.getCurrentAudioDevice() != nullptr;
        if (wasOn)
            deviceManager.removeAudioCallback (this);
        std::shared_ptr<const Clip> shared (std::move (clip));
        currentClip = shared;
        player.setClip (shared);
        if (wasOn)
            deviceManager.addAudioCallback (this);

        // One channel reads "mono"; any other count reads "stereo".
        const auto channels = shared->audio.getNumChannels() == 1 ? "mono" : "stereo";
        sourceLabel.setText (shared->title + juce::String (" - ") + channels + ", " +
                                 juce::String (static_cast<juce::int64> (shared->sampleRate)) + " Hz",
                             juce::dontSendNotification);
        // A clip without a warning clears the previous message.
        say (shared->warning.isNotEmpty() ? shared->warning : juce::String());
        updateTransport();
    }

    //==========================================================================
    // The device: the saved choice; else JACK when a server runs (its "system" ports), else the
    // system's default.
    void openAudioDevice()
    {
        // Two inputs are requested only in live mode; two outputs are requested always.
        const int inputs = player.isLiveInput() ? 2 : 0;
        auto saved = settings.getXmlValue ("audioSetup");
        juce::String error;
        // A saved setup is restored, falling back to the default device (the `true`) if that
        // fails. Without one, JACK's "system" device is preferred when it is present.
        if (saved != nullptr)
            error = deviceManager.initialise (inputs, 2, saved.get(), true);
        else
            error = deviceManager.initialise (inputs, 2, nullptr, true, jackIsRunning() ? "system" : juce::String());
        // Any later change to the device goes through changeListenerCallback(), which saves the
        // setup.
        deviceManager.addChangeListener (this);
        deviceManager.addAudioCallback (this);
        deviceError = error;
        showDevice();
    }

    bool jackIsRunning()
    {
        // True only when a JACK device type exists and lists an output device named "system".
        for (auto* type : deviceManager.getAvailableDeviceTypes())
            if (type->getTypeName() == "JACK")
                return type->getDeviceNames (false).contains ("system");
        return false;
    }

    void showDevice()
    {
        if (auto* device = deviceManager.getCurrentAudioDevice())
        {
            deviceLabel.setText ("Audio: " + device->getTypeName() + ", " + device->getName() + ", " +
                                     juce::String (static_cast<juce::int64> (device->getCurrentSampleRate())) + " Hz",
                                 juce::dontSendNotification);
            // Only the "No audio output" message is cleared here; other messages stay.
            if (messageLabel.getText().startsWith ("No audio output"))
                say ({});
        }
        else
        {
            deviceLabel.setText ("Audio: none", juce::dontSendNotification);
            say ("No audio output could be opened" +
                 (deviceError.isNotEmpty() ? " (" + deviceError + ")" : juce::String()) +
                 ". Choose one in Audio settings; Export still works.");
        }
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        // Every device change is saved. The stored error is cleared because it described the first
        // open, not the device now in use.
        if (auto state = deviceManager.createStateXml())
            settings.setValue ("audioSetup", state.get());
        deviceError = {};
        showDevice();
    }

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override
    {
        // Called with the callback stopped, which is when Player::prepare() may run. The device's
        // rate and buffer size become the player's rate and largest block.
        player.prepare (device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples());
    }
    void audioDeviceStopped() override {}
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        player.process (inputs, numInputs, outputs, numOutputs, numSamples);
    }

    void showAudioSettings()
    {
        // The dialog owns the panel, and launchAsync() returns at once. The panel refers back to
        // this Content, so it must close before the Content does; closeButtonPressed() goes
        // through the app's quit for that.
        auto* panel = new AudioSettings (*this);
        juce::DialogWindow::LaunchOptions options;
        options.content.setOwned (panel);
        options.dialogTitle = "Audio settings";
        options.dialogBackgroundColour = background;
        options.escapeKeyTriggersCloseButton = true;
        options.useNativeTitleBar = true;
        options.resizable = false;
        options.launchAsync();
    }

    // The device chooser, and the live input with its warning.
    class AudioSettings : public juce::Component
    {
    public:
        // The selector offers 0 to 2 inputs and exactly 2 outputs, shows channels as stereo pairs,
        // and hides the MIDI options.
        explicit AudioSettings (Content& c) :
            owner (c), selector (c.deviceManager, 0, 2, 2, 2, false, false, true, false)
        {
            addAndMakeVisible (selector);
            addAndMakeVisible (live);
            addAndMakeVisible (warning);
            live.setToggleState (owner.player.isLiveInput(), juce::dontSendNotification);
            live.onClick = [this] { owner.setLiveInput (live.getToggleState()); };
            warning.setText ("With live input on, Brevane widens the audio input instead of the player, and plays it "
                             "to the outputs. "
                             "A microphone that hears the speakers makes a feedback loop: use headphones.",
                             juce::dontSendNotification);
            warning.setColour (juce::Label::textColourId, negative);
            warning.setJustificationType (juce::Justification::topLeft);
            setSize (520, 470);
        }

        void resized() override
        {
            auto area = getLocalBounds().reduced (10);
            warning.setBounds (area.removeFromBottom (50));
            live.setBounds (area.removeFromBottom (28));
            selector.setBounds (area);
        }

    private:
        Content& owner;
        juce::AudioDeviceSelectorComponent selector;
        juce::ToggleButton live{ "Widen the live input (feedback warning below)" };
        juce::Label warning;
    };

    void setLiveInput (bool live)
    {
        // The player stops first; in live mode the transport is disabled.
        player.stop();
        player.setLiveInput (live);
        settings.setValue ("liveInput", live);
        // The device's first two inputs, on the type's default input device when none is chosen.
        auto setup = deviceManager.getAudioDeviceSetup();
        if (live && setup.inputDeviceName.isEmpty())
            if (auto* type = deviceManager.getCurrentDeviceTypeObject())
                setup.inputDeviceName = type->getDeviceNames (true)[juce::jmax (0, type->getDefaultDeviceIndex (true))];
        setup.useDefaultInputChannels = false;
        // Inputs are set explicitly: channels 0 and 1 when live, none otherwise, instead of the
        // type's defaults.
        setup.inputChannels.clear();
        if (live)
            setup.inputChannels.setRange (0, 2, true);
        // Applying the setup restarts the device, and its restart calls audioDeviceAboutToStart(),
        // which prepares the player again. The `true` records it as the user's chosen device.
        deviceManager.setAudioDeviceSetup (setup, true);
        say (live ? "Live input: the audio input is widened and played; the player is off." : juce::String());
        updateTransport();
    }

    //==========================================================================
    void chooseFile()
    {
        // The chooser is kept in a member so it outlives this call until its async callback runs.
        // A new chooser replaces the previous one.
        chooser = std::make_unique<juce::FileChooser> ("Open an audio file", lastFolder(),
                                                       "*.wav;*.aif;*.aiff;*.aifc;*.flac;*.ogg");
        chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [this] (const juce::FileChooser& fc)
                              {
                                  // An empty File means the dialog was cancelled.
                                  if (fc.getResult() != juce::File())
                                      openFile (fc.getResult());
                              });
    }

    juce::File lastFolder() const
    {
        // Dialogs start in the open file's folder; for the demo or no clip, in Music, else in the
        // home folder.
        if (auto* clip = player.clip(); clip != nullptr && !clip->isDemo())
            return clip->file.getParentDirectory();
        const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
        return music.isDirectory() ? music : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    }

    void chooseExport()
    {
        auto* clip = player.clip();
        // Nothing to export, or an export is already under way: the button does nothing.
        if (clip == nullptr || exportRunning)
            return;
        // "song.flac" proposes "song-wide.wav" in the same folder.
        const auto name = clip->isDemo() ? juce::String ("brevane-demo-wide.wav")
                                         : clip->file.getFileNameWithoutExtension() + "-wide.wav";
        chooser = std::make_unique<juce::FileChooser> ("Export the widened file", lastFolder().getChildFile (name),
                                                       "*.wav;*.flac");
        chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                                  juce::FileBrowserComponent::warnAboutOverwriting,
                              [this] (const juce::FileChooser& fc)
                              {
                                  if (fc.getResult() != juce::File())
                                      startExport (fc.getResult());
                              });
    }

    // The render runs beside the window; the clip it reads stays alive until it is done.
    void startExport (juce::File target)
    {
        // Any other extension becomes .wav: "out.mp3" and "out" both give "out.wav".
        if (!target.hasFileExtension ("wav;flac"))
            target = target.withFileExtension ("wav");
        // The lambda holds its own shared_ptr copy, so the clip stays alive even if useClip()
        // replaces it mid-render.
        const auto clip = currentClip;
        if (clip == nullptr)
            return;
        // Amount is read once, here on the message thread, and the whole file is rendered at that
        // value.
        const float amount = processor->amountParam->getValue();
        const auto amountShown = amountText (amount);
        const bool moved = player.amountMovedWhilePlaying();
        // A finished earlier thread must be joined before reassigning `exporting`: assigning to a
        // joinable std::thread calls std::terminate.
        if (exporting.joinable())
            exporting.join();
        exportRunning = true;
        exportButton.setEnabled (false);
        say ("Exporting " + target.getFileName() + " at Amount " + amountShown + juce::String ("..."));
        // The completion runs on the message thread later, when the window may already be gone;
        // SafePointer turns null then.
        juce::Component::SafePointer<Content> self (this);
        exporting = std::thread (
            [self, clip, target, amount, amountShown, moved]
            {
                auto outcome = exportWidened (*clip, target, amount);
                juce::String text;
                if (!outcome.ok())
                    text = "Export failed: " + outcome.error;
                else
                    text = "Exported " + target.getFullPathName() + " at Amount " + amountShown +
                           (moved ? " (Amount moved during playback: the export uses this value throughout)"
                                  : juce::String()) +
                           ". The same file as: " + equivalentCommand (*clip, target, amount);
                // Label and button changes are posted to the message thread instead of being made
                // from the export thread.
                juce::MessageManager::callAsync (
                    [self, text]
                    {
                        if (self != nullptr)
                        {
                            self->exportRunning = false;
                            self->exportButton.setEnabled (true);
                            self->say (text);
                        }
                    });
            });
    }

    // As the editor's label shows it, with the value the command line takes: "150% (0.75)".
    static juce::String amountText (float amount)
    {
        // The percentage is Amount times 200, rounded: 0.75 gives "150%", followed by the command
        // line's form of the value.
        return juce::String (juce::roundToInt (amount * 200.0f)) + "% (" + amountArgument (amount) + ")";
    }

    //==========================================================================
    void updateTransport()
    {
        playButton.setButtonText (player.isPlaying() ? "Stop" : "Play");
        // Live mode disables the play button and position bar; the timer re-applies this 15 times
        // a second.
        playButton.setEnabled (!player.isLiveInput());
        position.setEnabled (!player.isLiveInput());
    }

    void timerCallback() override
    {
        updateTransport();
        // Skipped when the length is 0, which avoids dividing by zero, and while dragging, so the
        // bar does not jump under the mouse.
        if (!dragging && player.lengthSeconds() > 0.0)
            position.setValue (player.positionSeconds() / player.lengthSeconds(), juce::dontSendNotification);
        timeLabel.setText (minutesAndSeconds (player.positionSeconds()) + " / " +
                               minutesAndSeconds (player.lengthSeconds()),
                           juce::dontSendNotification);
    }

    juce::PropertiesFile& settings;
    std::unique_ptr<BrevaneAudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    Player player;
    std::shared_ptr<const Clip> currentClip;
    juce::AudioDeviceManager deviceManager;
    juce::String deviceError;
    Scope scope;

    juce::TextButton playButton{ "Play" };
    juce::ToggleButton loopButton{ "Loop" };
    juce::Slider position;
    juce::Label timeLabel, sourceLabel, deviceLabel, messageLabel, noteLabel;
    juce::ToggleButton bypassButton{ "Bypass (A/B)" }, monoButton{ "Mono fold-down" };
    juce::TextButton openButton{ juce::String ("Open a file...") }, demoButton{ "Use the demo clip" },
        exportButton{ juce::String ("Export widened WAV...") }, settingsButton{ juce::String ("Audio settings...") };
    bool dragging = false;

    std::unique_ptr<juce::FileChooser> chooser;
    std::thread exporting;
    bool exportRunning = false;

    // Lets PlayerWindow call the private togglePlay() and the members it reaches through
    // `content`.
    friend class PlayerWindow;
};

//==============================================================================
PlayerWindow::PlayerWindow (const juce::String& title, juce::PropertiesFile& settings) :
    juce::DocumentWindow (title, background, juce::DocumentWindow::closeButton | juce::DocumentWindow::minimiseButton)
{
    // The framework's own title bar, in its own look: the same on every desktop.
    setUsingNativeTitleBar (false);
    // Close and minimise only, placed on the right (the `false`).
    setTitleBarButtonsRequired (juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);
    // setContentOwned() takes ownership and deletes the Content; the raw pointer is kept only for
    // forwarding. The `true` sizes the window to the content.
    content = new Content (settings, frameworkLook);
    setContentOwned (content, true);
    setResizable (false, false);
    centreWithSize (getWidth(), getHeight());
    // Only the title bar and frame children get the framework look; the content set its own.
    for (auto* child : getChildren())
        if (child != content)
            child->setLookAndFeel (&frameworkLook);
}

PlayerWindow::~PlayerWindow()
{
    // The look is removed from the frame's children before `frameworkLook` is destroyed. The
    // content is deleted here while the window's members still exist.
    for (auto* child : getChildren())
        if (child != content)
            child->setLookAndFeel (nullptr);
    clearContentComponent();
}

void PlayerWindow::openFile (const juce::File& file) { content->openFile (file); }

// Keys nobody inside took come here, wherever the focus is (or with none at all).
bool PlayerWindow::keyPressed (const juce::KeyPress& key)
{
    // Space toggles play from anywhere in the window; other keys go to the framework.
    if (key == juce::KeyPress::spaceKey)
    {
        content->togglePlay();
        return true;
    }
    return juce::DocumentWindow::keyPressed (key);
}

void PlayerWindow::saveState() { content->saveState(); }

// As a quit from the system: open dialogs (the audio settings, a file chooser) close first.
void PlayerWindow::closeButtonPressed()
{
    // A close through the window's button is handled as a quit the system asked for.
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

} // namespace brevane::app
