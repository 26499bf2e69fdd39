// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "EmbeddedEditor.h"

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "WideningEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
namespace juce
{
// The framework's Linux message loop, one pass over what is pending (juce_linux_Messaging.cpp).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce
#endif

namespace brevane
{

// Forwards the model's Amount parameter to the host's callbacks: the editor writes Amount with
// notification, and those writes and its gestures reach this listener.
struct EmbeddedEditor::Impl : private juce::AudioProcessorParameter::Listener
{
    explicit Impl (Callbacks c) : callbacks (std::move (c))
    {
        // The calling host UI thread is claimed as the framework's message thread before any
        // component is made, since the framework's component calls expect to run on that thread.
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        // The processor keeps a pointer to the editor it made, so the destructor tells it with
        // editorBeingDeleted before deleting the editor.
        editor.reset (model.createEditorIfNeeded());
        editor->setOpaque (true);
        // The listener is added only once the editor exists and is removed first on teardown, so
        // no callback fires while the editor is half built or half destroyed.
        model.amountParam->addListener (this);
    }

    ~Impl() override
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        model.amountParam->removeListener (this);
        model.editorBeingDeleted (editor.get());
        editor.reset();
    }

    // Reports the parameter's current value rather than the argument; an unset callback is
    // skipped, as calling an empty std::function would throw.
    void parameterValueChanged (int, float) override
    {
        if (callbacks.valueChanged)
            callbacks.valueChanged (model.amountParam->get());
    }

    void parameterGestureChanged (int, bool starting) override
    {
        if (callbacks.gesture)
            callbacks.gesture (starting);
    }

    Callbacks callbacks;
    // Before the model and the editor: the framework lives longer than both.
    juce::ScopedJuceInitialiser_GUI framework;
    BrevaneAudioProcessor model;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

EmbeddedEditor::EmbeddedEditor (Callbacks callbacks) : impl (std::make_unique<Impl> (std::move (callbacks))) {}

EmbeddedEditor::~EmbeddedEditor() = default;

// Each entry that works on windows first claims the calling thread again, as the host may call on
// a different thread than at construction.
void EmbeddedEditor::attachTo (void* parent)
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    impl->editor->addToDesktop (0, parent);
    impl->editor->setVisible (true);
}

void EmbeddedEditor::setVisible (bool visible) { impl->editor->setVisible (visible); }

void* EmbeddedEditor::windowHandle() const { return impl->editor->getWindowHandle(); }

int EmbeddedEditor::width() const { return impl->editor->getWidth(); }

int EmbeddedEditor::height() const { return impl->editor->getHeight(); }

// Kept within 0..1 as the plug-in uses it.
void EmbeddedEditor::showValue (float value)
{
    impl->model.amountParam->setValue (static_cast<float> (WideningEngine::guardAmount (value)));
}

float EmbeddedEditor::value() const { return impl->model.amountParam->get(); }

void EmbeddedEditor::runPendingMessages()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
#if JUCE_LINUX || JUCE_BSD
    // With true, the call returns false once nothing is pending instead of waiting, so the loop
    // empties the queue without blocking the host's UI thread.
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
#endif
    // Elsewhere the host's own message loop delivers the framework's messages.
}

} // namespace brevane
