// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The WebAssembly module's entry points: the widening engine, the width control's geometry and
// the demo clip, as plain C functions over linear memory. The module is built without the
// compiler's JavaScript glue so that a page, an audio worklet, a worker and Node can all
// instantiate it the same way (web/brevane-wasm.js).

#include "DemoSynth.h"
#include "WideSliderGeometry.h"
#include "WideningEngine.h"

#include <cstdlib>
#include <emscripten/emscripten.h>

using brevane::SimdLevel;
using brevane::WideningEngine;

extern "C"
{

    EMSCRIPTEN_KEEPALIVE float* brevane_alloc_floats (int count)
    {
        return static_cast<float*> (std::calloc (static_cast<size_t> (count > 0 ? count : 1), sizeof (float)));
    }

    EMSCRIPTEN_KEEPALIVE void brevane_free (void* p) { std::free (p); }

    // 1 when this module was built with the SIMD kernel (and so only loads where SIMD runs).
    EMSCRIPTEN_KEEPALIVE int brevane_has_simd() { return brevane::isSupported (SimdLevel::wasmSimd128) ? 1 : 0; }

    // The engine's own limit, for the page's checks of a file's rate.
    EMSCRIPTEN_KEEPALIVE double brevane_max_full_delay_rate() { return brevane::DelayLine::maxFullDelayRate; }
    EMSCRIPTEN_KEEPALIVE int brevane_holds_full_delay_at (double rate) { return WideningEngine::holdsFullDelayAt (rate) ? 1 : 0; }

    // simd: 1 for the SIMD kernel where the module has it, 0 for the scalar definition.
    EMSCRIPTEN_KEEPALIVE WideningEngine* brevane_engine_create (int simd)
    {
        auto* engine = new WideningEngine();
        engine->useSimdLevel (simd != 0 ? SimdLevel::wasmSimd128 : SimdLevel::scalar);
        return engine;
    }

    EMSCRIPTEN_KEEPALIVE void brevane_engine_destroy (WideningEngine* engine) { delete engine; }

    EMSCRIPTEN_KEEPALIVE int brevane_engine_simd (const WideningEngine* engine)
    {
        return engine->getSimdLevel() == SimdLevel::wasmSimd128 ? 1 : 0;
    }

    EMSCRIPTEN_KEEPALIVE void brevane_engine_prepare (WideningEngine* engine, double sampleRate)
    {
        engine->prepare (sampleRate);
    }

    EMSCRIPTEN_KEEPALIVE void brevane_engine_set_amount (WideningEngine* engine, float amount)
    {
        engine->setAmount (amount);
    }

    // One block, as the processor runs it: a mono source passes the same pointer for both inputs.
    EMSCRIPTEN_KEEPALIVE void brevane_engine_process (WideningEngine* engine, const float* inL, const float* inR,
                                                      float* outL, float* outR, int numSamples)
    {
        if (numSamples > 0)
            engine->process (inL, inR, outL, outR, numSamples);
    }

    // The demo clip at brevane_demo_rate(): returns brevane_demo_length() samples the caller frees.
    EMSCRIPTEN_KEEPALIVE double brevane_demo_rate() { return brevane::render::demoClipRate; }
    EMSCRIPTEN_KEEPALIVE int brevane_demo_length() { return brevane::render::demoClipLength; }

    EMSCRIPTEN_KEEPALIVE float* brevane_demo_clip()
    {
        const auto clip = brevane::render::synthesiseDemoSamples();
        auto* out = brevane_alloc_floats (static_cast<int> (clip.size()));
        for (size_t i = 0; i < clip.size(); ++i)
            out[i] = clip[i];
        return out;
    }

    // The width control's geometry, flattened for the page:
    // [controlWidth, controlHeight, bounds x y w h, valueBox x y w h, strokeThickness, strokesPerSet,
    //  outline point count, then the four stroke sets (inner left, outer left, inner right, outer
    //  right; each stroke start x y, end x y), then the outline's points x y].
    EMSCRIPTEN_KEEPALIVE const float* brevane_geometry()
    {
        namespace g = brevane::geometry;
        constexpr size_t size = 13 + 4 * g::strokesPerSet * 4 + g::hitOutline.size() * 2;
        static float table[size];
        size_t i = 0;
        const auto put = [&] (float v) { table[i++] = v; };
        const auto putRect = [&] (const g::Rect& r)
        {
            put (static_cast<float> (r.x));
            put (static_cast<float> (r.y));
            put (static_cast<float> (r.width));
            put (static_cast<float> (r.height));
        };
        put (static_cast<float> (g::controlWidth));
        put (static_cast<float> (g::controlHeight));
        putRect (g::controlBounds);
        putRect (g::valueBox);
        put (g::strokeThickness);
        put (static_cast<float> (g::strokesPerSet));
        put (static_cast<float> (g::hitOutline.size()));
        for (const auto* set :
             { &g::innerLeftStrokes, &g::outerLeftStrokes, &g::innerRightStrokes, &g::outerRightStrokes })
            for (const auto& s : *set)
            {
                put (s.start.x);
                put (s.start.y);
                put (s.end.x);
                put (s.end.y);
            }
        for (const auto& p : g::hitOutline)
        {
            put (p.x);
            put (p.y);
        }
        return table;
    }

    EMSCRIPTEN_KEEPALIVE int brevane_geometry_size()
    {
        namespace g = brevane::geometry;
        return static_cast<int> (13 + 4 * g::strokesPerSet * 4 + g::hitOutline.size() * 2);
    }

} // extern "C"
