// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The LV2 plug-in's editor binary: the same editor as every other format, in an X11 window that
// the host gives as its parent. It has no access to the plug-in instance (the audio binary has no
// framework and no editor); Amount reaches it through port_event and leaves it through the host's
// write function, the user's gestures framed by the host's touch feature where it offers one.
//
// The editor is embedded as in the CLAP plug-in (EmbeddedEditor.h); its messages run when the host
// calls idle.

#include "EmbeddedEditor.h"
#include "Lv2Ports.h"

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <cstdint>
#include <cstring>

#ifndef BREVANE_LV2_UI_URI
#error "BREVANE_LV2_UI_URI must name the editor (the build passes it from the identity)"
#endif

namespace brevane::lv2
{
namespace
{
template <typename Data> Data findFeature (const LV2_Feature* const* features, const char* uri)
{
    for (auto f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, uri) == 0)
            return static_cast<Data> ((*f)->data);
    return nullptr;
}

class EditorInstance
{
public:
    EditorInstance (LV2UI_Write_Function write, LV2UI_Controller ctrl, const LV2UI_Touch* touchFeature,
                    const LV2UI_Resize* resizeFeature, void* parent, LV2UI_Widget* widget) :
        writeFunction (write),
        controller (ctrl), touch (touchFeature),
        editor ({ [this] (float value) { writeFunction (controller, Port::amount, sizeof value, 0, &value); },
                  [this] (bool starting) {
                      if (touch != nullptr && touch->touch != nullptr)
                          touch->touch (touch->handle, Port::amount, starting);
                  } })
    {
        editor.attachTo (parent);
        *widget = editor.windowHandle();
        if (resizeFeature != nullptr && resizeFeature->ui_resize != nullptr)
            resizeFeature->ui_resize (resizeFeature->handle, editor.width(), editor.height());
    }

    // The host tells of the control port's value; the editor's timer shows it.
    void portEvent (std::uint32_t port, std::uint32_t size, std::uint32_t protocol, const void* buffer)
    {
        if (port != Port::amount || protocol != 0 || size != sizeof (float) || buffer == nullptr)
            return;
        float value;
        std::memcpy (&value, buffer, sizeof value);
        editor.showValue (value);
    }

    int idle()
    {
        EmbeddedEditor::runPendingMessages();
        return 0;
    }

private:
    // The editor's own writes (drag, double-click reset, typed entry) go to the control port, its
    // gestures to the host's touch feature.
    LV2UI_Write_Function writeFunction;
    LV2UI_Controller controller;
    const LV2UI_Touch* touch;
    EmbeddedEditor editor;
};

LV2UI_Handle instantiate (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
                          LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    void* parent = findFeature<void*> (features, LV2_UI__parent);
    if (parent == nullptr || write == nullptr || widget == nullptr)
        return nullptr;
    return new EditorInstance (write, controller, findFeature<const LV2UI_Touch*> (features, LV2_UI__touch),
                               findFeature<const LV2UI_Resize*> (features, LV2_UI__resize), parent, widget);
}

void cleanup (LV2UI_Handle handle) { delete static_cast<EditorInstance*> (handle); }

void portEvent (LV2UI_Handle handle, std::uint32_t port, std::uint32_t size, std::uint32_t protocol, const void* buffer)
{
    static_cast<EditorInstance*> (handle)->portEvent (port, size, protocol, buffer);
}

int idle (LV2UI_Handle handle) { return static_cast<EditorInstance*> (handle)->idle(); }

const void* extensionData (const char* uri)
{
    static const LV2UI_Idle_Interface idleInterface{ idle };
    return std::strcmp (uri, LV2_UI__idleInterface) == 0 ? &idleInterface : nullptr;
}

const LV2UI_Descriptor descriptor = { BREVANE_LV2_UI_URI, instantiate, cleanup, portEvent, extensionData };
} // namespace
} // namespace brevane::lv2

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (std::uint32_t index)
{
    return index == 0 ? &brevane::lv2::descriptor : nullptr;
}
