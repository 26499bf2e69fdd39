// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AudioInput.h"

#include "DemoClip.h"
#include "WideningEngine.h"

#include <FLAC/stream_decoder.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>

namespace brevane::render
{

// A rate passes only if it is at least minSampleRate and the engine's delay can still hold its
// full length at that rate. A NaN rate fails the first test.
bool engineTakesRate (double sampleRate) noexcept
{
    return sampleRate >= minSampleRate && brevane::WideningEngine::holdsFullDelayAt (sampleRate);
}

// The highest rate named in refusals is the delay line's highest full-delay rate.
double maxSampleRate() noexcept { return brevane::DelayLine::maxFullDelayRate; }

// A whole rate prints as an integer, such as "48000 Hz"; any other finite rate prints with two
// decimals. The 1e15 limit keeps the int64 cast in range. Infinities and NaN go through String
// (double).
juce::String formatRate (double rate)
{
    if (! std::isfinite (rate))
        return juce::String (rate) + " Hz";
    return rate == std::floor (rate) && std::abs (rate) < 1.0e15 ? juce::String (static_cast<juce::int64> (rate)) + " Hz"
                                                                 : juce::String (rate, 2) + " Hz";
}

// An empty result means the file is accepted. Channels are checked before the rate, so a
// six-channel file is refused for its channels whatever its rate.
juce::String checkAccepted (const InputFigures& figures, const juce::String& name)
{
    if (figures.channels < 1 || figures.channels > 2)
        return "cannot widen " + name + ": it has " + juce::String (static_cast<juce::uint64> (figures.channels))
               + " channels; Brevane takes a mono or a stereo file";
    if (! engineTakesRate (figures.sampleRate))
        return "cannot widen " + name + ": its sample rate is " + formatRate (figures.sampleRate) + "; Brevane runs at "
               + formatRate (minSampleRate) + " up to " + formatRate (maxSampleRate());
    return {};
}

// -1 marks an unknown count. When both counts are known the smaller one wins: held 1000 and
// declared 1200 give 1000. When only one is known, that one is used; when neither is, the result
// is 0.
juce::int64 AudioInput::expectedFrames() const noexcept
{
    if (info.heldFrames >= 0 && info.declaredFrames >= 0)
        return juce::jmin (info.heldFrames, info.declaredFrames);
    return juce::jmax<juce::int64> (0, info.heldFrames >= 0 ? info.heldFrames : info.declaredFrames);
}

int AudioInput::read (float* const* dest, int numFrames)
{
    // Never past what the header says, as the framework's readers stop there too.
    int want = numFrames;
    // Example: declared 1000, already read 900, asked for 512 gives want = 100.
    if (info.declaredFrames >= 0)
        want = static_cast<int> (juce::jlimit<juce::int64> (0, numFrames, info.declaredFrames - framesRead));
    int got = 0;
    // Once the input has ended, readFrames is not called again; the caller gets only zeros.
    if (! ended && want > 0)
    {
        got = readFrames (dest, want);
        // On a failure nothing is zero-filled and framesRead does not advance.
        if (got < 0)
            return -1;
    }
    // Any short block counts as the end, so every later call returns 0.
    if (got < numFrames)
        ended = true;
    // The tail after the frames that were read is filled with zeros, so each channel of dest
    // always holds numFrames defined samples.
    for (int ch = 0; ch < numChannels(); ++ch)
        std::fill (dest[ch] + got, dest[ch] + juce::jmax (got, numFrames), 0.0f);
    framesRead += got;
    // For FLAC and Ogg the held count is only learnt here, at the end, so shortfallWarning can
    // compare it with the header.
    if (ended && info.heldFrames < 0)
        info.heldFrames = framesRead;
    return got;
}

juce::String AudioInput::description() const
{
    // This gives, for example, "WAV file, stereo, 48000 Hz"; the demo clip is named in place of a
    // format.
    const auto channels = info.channels == 1 ? juce::String ("mono") : info.channels == 2 ? juce::String ("stereo")
                                                                                            : juce::String (info.channels) + " channels";
    return (info.format == "synthesised" ? juce::String ("the built-in demo clip (synthesised)") : info.format + " file") + ", "
           + channels + ", " + formatRate (info.sampleRate);
}

// There is no warning until the input has ended, and none when the header gave no count or the
// file held at least as much. Example: declared 48000, held 40000 gives the warning.
juce::String AudioInput::shortfallWarning() const
{
    if (! ended)
        return {};
    const auto held = info.heldFrames >= 0 ? info.heldFrames : framesRead;
    if (info.declaredFrames < 0 || held >= info.declaredFrames)
        return {};
    return name + " is shorter than its header says: the header gives " + juce::String (info.declaredFrames)
           + " samples, the file holds " + juce::String (held) + "; rendered to its real end";
}

namespace
{
juce::String quoted (juce::uint32 id)
{
    // The id prints as four characters in big-endian order. A byte outside printable ASCII becomes
    // '?', so a damaged header still gives a readable message.
    char text[5] = { static_cast<char> (id >> 24), static_cast<char> (id >> 16), static_cast<char> (id >> 8), static_cast<char> (id), 0 };
    for (int i = 0; i < 4; ++i)
        if (text[i] < 32 || text[i] > 126)
            text[i] = '?';
    return "\"" + juce::String (text) + "\"";
}

constexpr juce::uint32 fourCC (const char (&s)[5])
{
    // The characters are packed big-endian, the same order as Bytes::id, so chunk ids compare as
    // plain integers.
    return (static_cast<juce::uint32> (static_cast<unsigned char> (s[0])) << 24) | (static_cast<juce::uint32> (static_cast<unsigned char> (s[1])) << 16)
           | (static_cast<juce::uint32> (static_cast<unsigned char> (s[2])) << 8) | static_cast<juce::uint32> (static_cast<unsigned char> (s[3]));
}

// Bytes at a position of a stream, read without trusting anything; short reads give zeros.
struct Bytes
{
    juce::InputStream& in;
    juce::int64 length;

    bool get (juce::int64 at, void* dest, int count)
    {
        // dest is cleared first, so a refused or short read leaves zeros. Any range that runs past
        // length is refused before seeking.
        std::memset (dest, 0, static_cast<size_t> (count));
        if (at < 0 || at + count > length || ! in.setPosition (at))
            return false;
        return in.read (dest, count) == count;
    }
    juce::uint32 id (juce::int64 at)
    {
        unsigned char b[4];
        get (at, b, 4);
        return (juce::uint32 (b[0]) << 24) | (juce::uint32 (b[1]) << 16) | (juce::uint32 (b[2]) << 8) | b[3];
    }
    // Little-endian: the loop starts from the last byte. count may be at most 8, the size of b.
    juce::uint64 le (juce::int64 at, int count)
    {
        unsigned char b[8];
        get (at, b, count);
        juce::uint64 v = 0;
        for (int i = count; --i >= 0;)
            v = (v << 8) | b[i];
        return v;
    }
    juce::uint64 be (juce::int64 at, int count)
    {
        unsigned char b[8];
        get (at, b, count);
        juce::uint64 v = 0;
        for (int i = 0; i < count; ++i)
            v = (v << 8) | b[i];
        return v;
    }
};

// Where the audio of a PCM file lies, as found by walking its chunks.
struct PcmLayout
{
    InputFigures figures;
    // -1 means no audio chunk was found.
    juce::int64 dataStart = -1;
    // This is 0 when the channel count or the sample size is 0.
    juce::int64 bytesPerFrame = 0;
    juce::String problem; // the file is damaged or holds what we do not read
    bool headerCut = false; // the file ends before or inside its format chunk
};

juce::String bitsProblem (juce::uint32 bits, bool floating)
{
    // Float data is accepted only at 32 bits; integer PCM at 8, 16, 24 or 32 bits. An empty result
    // means the size is accepted.
    if (floating ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32))
        return {};
    return "its samples are " + juce::String (bits) + "-bit " + (floating ? "float" : "PCM")
           + "; Brevane reads 8, 16, 24 and 32-bit PCM and 32-bit float";
}

// The framework's readers copy these chunks into memory of the size their header gives: a chunk
// that claims more than the file holds is refused before they see it.
juce::String oversizedChunk (juce::uint32 type, juce::uint64 size, juce::int64 bodyStart, juce::int64 fileLength, bool aiff)
{
    // Only the chunk types these readers copy are checked; other chunks are stepped over by the
    // walk. rest is clamped at 0 when the body starts past the end.
    const bool copied = aiff ? type == fourCC ("INST")
                             : (type == fourCC ("bext") || type == fourCC ("smpl") || type == fourCC ("inst")
                                || type == fourCC ("INST") || type == fourCC ("cue "));
    const auto rest = static_cast<juce::uint64> (juce::jmax<juce::int64> (0, fileLength - bodyStart));
    if (copied && size > rest)
        return "its " + quoted (type) + " chunk says " + juce::String (size) + " bytes but only " + juce::String (rest)
               + " follow in the file";
    return {};
}

PcmLayout walkWav (Bytes& b, bool rf64)
{
    // The walk starts at byte 12, after the RIFF size and the WAVE id. Figures come from the first
    // "fmt " chunk and the audio position from the first "data" chunk, and the walk stops at the
    // first copied chunk that is oversized.
    PcmLayout layout;
    auto& f = layout.figures;
    f.format = rf64 ? "RF64" : "WAV";
    juce::int64 ds64Data = -1;
    juce::uint64 dataBytes = 0;
    bool haveFormat = false, floating = false;
    juce::uint32 tag = 0;

    // The loop goes on only while a whole 8-byte chunk header fits.
    for (juce::int64 pos = 12; pos + 8 <= b.length;)
    {
        const auto type = b.id (pos);
        juce::uint64 size = b.le (pos + 4, 4);
        const auto body = pos + 8;

        // The 64-bit data size is read from ds64. A ds64 that comes after the data chunk leaves
        // ds64Data at -1, so the data size becomes 0.
        if (type == fourCC ("ds64") && rf64 && size >= 28)
            ds64Data = static_cast<juce::int64> (b.le (body + 8, 8));
        else if (type == fourCC ("fmt ") && ! haveFormat)
        {
            haveFormat = true;
            // The header counts as cut when the 16 bytes of format fields do not all fit in the
            // file.
            layout.headerCut = body + 16 > b.length;
            tag = static_cast<juce::uint32> (b.le (body, 2));
            f.channels = static_cast<juce::uint32> (b.le (body + 2, 2));
            f.sampleRate = static_cast<double> (b.le (body + 4, 4));
            f.bitsPerSample = static_cast<juce::uint32> (b.le (body + 14, 2));
            // For tag 0xfffe the real tag is read from the sub-format, but only when the chunk is
            // at least 40 bytes long.
            if (tag == 0xfffe && size >= 40)
                tag = static_cast<juce::uint32> (b.le (body + 24, 4)); // the sub-format's first word
            floating = tag == 3;
        }
        else if (type == fourCC ("data") && layout.dataStart < 0)
        {
            layout.dataStart = body;
            if (rf64)
                size = static_cast<juce::uint64> (juce::jmax<juce::int64> (0, ds64Data));
            dataBytes = size;
        }
        else if (auto problem = oversizedChunk (type, size, body, b.length, false); problem.isNotEmpty())
        {
            layout.problem = problem;
            return layout;
        }
        // The step is the size padded to an even number, so 7 becomes 8. It is clamped to the file
        // length, so a huge size ends the loop without overflow.
        pos = body + static_cast<juce::int64> (juce::jmin<juce::uint64> (size + (size & 1), static_cast<juce::uint64> (b.length)));
    }

    // Sample size is checked only for one or two channels; any other count is left for
    // checkAccepted to report.
    if (! haveFormat)
        layout.headerCut = true; // nothing to name: as good as no header
    else if (tag != 1 && tag != 3)
        layout.problem = "its samples are encoded with format tag 0x" + juce::String::toHexString (static_cast<int> (tag)).paddedLeft ('0', 4)
                         + "; Brevane reads PCM and 32-bit float WAV";
    else if (f.channels >= 1 && f.channels <= 2)
        layout.problem = bitsProblem (f.bitsPerSample, floating);
    // Example: 2 channels at 24 bits give 6 bytes per frame.
    layout.bytesPerFrame = static_cast<juce::int64> (f.channels) * f.bitsPerSample / 8;
    // The frame count is capped at the int64 maximum, so a huge unsigned size cannot wrap
    // negative.
    if (layout.dataStart >= 0 && layout.bytesPerFrame > 0)
        f.declaredFrames = static_cast<juce::int64> (juce::jmin<juce::uint64> (dataBytes / static_cast<juce::uint64> (layout.bytesPerFrame),
                                                                             static_cast<juce::uint64> (std::numeric_limits<juce::int64>::max())));
    return layout;
}

double extendedToDouble (const unsigned char* b)
{
    // The layout is a sign bit, a 15-bit exponent with bias 16383, and a 64-bit mantissa whose
    // integer bit is stored. The value is therefore mantissa × 2^(exponent − 16383 − 63).
    const int exponent = ((b[0] & 0x7f) << 8) | b[1];
    juce::uint64 mantissa = 0;
    for (int i = 2; i < 10; ++i)
        mantissa = (mantissa << 8) | b[i];
    if (exponent == 0x7fff)
        return mantissa == 0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    const double value = std::ldexp (static_cast<double> (mantissa), exponent - 16383 - 63);
    return (b[0] & 0x80) != 0 ? -value : value;
}

PcmLayout walkAiff (Bytes& b, bool aifc)
{
    // This walk works like walkWav, but sizes are big-endian. COMM gives channels, frame count and
    // sample size, with the rate at body + 8; an AIFC compression id, when present, sits at body +
    // 18.
    PcmLayout layout;
    auto& f = layout.figures;
    f.format = aifc ? "AIFC" : "AIFF";
    bool haveCommon = false, floating = false;
    juce::int64 commonFrames = 0, soundBytes = 0;
    juce::String compression;

    for (juce::int64 pos = 12; pos + 8 <= b.length;)
    {
        const auto type = b.id (pos);
        const juce::uint64 size = b.be (pos + 4, 4);
        const auto body = pos + 8;

        if (type == fourCC ("COMM") && ! haveCommon)
        {
            haveCommon = true;
            layout.headerCut = body + 18 > b.length;
            f.channels = static_cast<juce::uint32> (b.be (body, 2));
            commonFrames = static_cast<juce::int64> (b.be (body + 2, 4));
            f.bitsPerSample = static_cast<juce::uint32> (b.be (body + 6, 2));
            unsigned char rate[10];
            b.get (body + 8, rate, 10);
            f.sampleRate = extendedToDouble (rate);
            if (size > 18)
            {
                const auto kind = b.id (body + 18);
                floating = kind == fourCC ("fl32") || kind == fourCC ("FL32");
                // NONE, twos and sowt are read as uncompressed PCM and fl32 or FL32 as float; any
                // other id is reported as compression.
                if (kind != fourCC ("NONE") && kind != fourCC ("twos") && kind != fourCC ("sowt") && ! floating)
                    compression = quoted (kind);
            }
        }
        else if (type == fourCC ("SSND") && layout.dataStart < 0)
        {
            // The SSND body starts with a 4-byte offset and a 4-byte block size, so the audio
            // starts 8 bytes in, plus the offset.
            layout.dataStart = body + 8 + static_cast<juce::int64> (b.be (body, 4));
            soundBytes = static_cast<juce::int64> (size);
        }
        else if (auto problem = oversizedChunk (type, size, body, b.length, true); problem.isNotEmpty())
        {
            layout.problem = problem;
            return layout;
        }
        pos = body + static_cast<juce::int64> (juce::jmin<juce::uint64> (size + (size & 1), static_cast<juce::uint64> (b.length)));
    }

    if (! haveCommon)
        layout.headerCut = true;
    else if (compression.isNotEmpty())
        layout.problem = "its samples are compressed (" + compression + "); Brevane reads uncompressed AIFF and AIFC";
    else if (f.channels >= 1 && f.channels <= 2)
        layout.problem = bitsProblem (f.bitsPerSample, floating);
    layout.bytesPerFrame = static_cast<juce::int64> (f.channels) * f.bitsPerSample / 8;
    if (layout.dataStart >= 0 && layout.bytesPerFrame > 0)
        f.declaredFrames = juce::jmin (commonFrames, soundBytes / layout.bytesPerFrame); // as the framework's reader takes it
    return layout;
}

//==============================================================================
// WAV, RF64, AIFF, AIFC: decoded by the framework's readers, which are handed only files whose
// figures have been checked and are never asked for more frames than the stream holds.
class PcmInput : public AudioInput
{
public:
    PcmInput (std::unique_ptr<juce::AudioFormatReader> r, const InputFigures& figures, const juce::String& inputName)
        : reader (std::move (r))
    {
        info = figures;
        // The rate comes from the reader rather than from the walk.
        info.sampleRate = reader->sampleRate; // the rate the framework decodes at is the rate written out
        name = inputName;
    }

protected:
    int readFrames (float* const* dest, int numFrames) override
    {
        // The reader is never asked past expectedFrames. When n is 0 or less the result is 0,
        // which read treats as the end.
        const auto n = static_cast<int> (juce::jmin<juce::int64> (numFrames, expectedFrames() - framesRead));
        if (n > 0 && ! reader->read (dest, numChannels(), framesRead, n))
            return -1;
        return juce::jmax (0, n);
    }

private:
    std::unique_ptr<juce::AudioFormatReader> reader;
};

//==============================================================================
// FLAC, decoded in order. The samples are widened to 32 bits and scaled as the framework's own
// reader does, so a render gives the same bytes whichever of the two read the file.
class FlacInput : public AudioInput
{
public:
    // The decoder reads the metadata up to the first audio frame. opened stays false unless the
    // decoder was made, initialised and gave a STREAMINFO block.
    FlacInput (std::unique_ptr<juce::InputStream> in, const juce::String& inputName) : stream (std::move (in))
    {
        name = inputName;
        info.format = "FLAC";
        decoder = FLAC__stream_decoder_new();
        if (decoder != nullptr
            && FLAC__stream_decoder_init_stream (decoder, readCallback, seekCallback, tellCallback, lengthCallback, eofCallback,
                                                 writeCallback, metadataCallback, errorCallback, this)
                   == FLAC__STREAM_DECODER_INIT_STATUS_OK)
            FLAC__stream_decoder_process_until_end_of_metadata (decoder);
    }

    ~FlacInput() override
    {
        if (decoder != nullptr)
            FLAC__stream_decoder_delete (decoder);
    }

    bool opened() const noexcept { return haveInfo; }

protected:
    // The decoded frame waiting in pending is drained into dest first. Only when it is empty is
    // the next frame decoded, one per call to process_single.
    int readFrames (float* const* dest, int numFrames) override
    {
        int done = 0;
        while (done < numFrames)
        {
            if (pendingStart < pendingLength)
            {
                const int n = juce::jmin (numFrames - done, pendingLength - pendingStart);
                for (int ch = 0; ch < numChannels(); ++ch)
                    juce::FloatVectorOperations::convertFixedToFloat (dest[ch] + done, pending[static_cast<size_t> (ch)].data() + pendingStart,
                                                                      1.0f / static_cast<float> (0x7fffffff), n);
                pendingStart += n;
                done += n;
                continue;
            }
            if (stopped || FLAC__stream_decoder_get_state (decoder) == FLAC__STREAM_DECODER_END_OF_STREAM)
                break;
            pendingStart = pendingLength = 0;
            const auto before = stream->getPosition();
            if (! FLAC__stream_decoder_process_single (decoder))
                stopped = true;
            // Damaged frames give nothing; a decoder that neither decodes nor reads has stopped.
            idleCalls = pendingLength > 0 || stream->getPosition() != before ? 0 : idleCalls + 1;
            if (idleCalls > 16)
                stopped = true;
        }
        return done;
    }

private:
    static FLAC__StreamDecoderReadStatus readCallback (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* self)
    {
        auto& in = *static_cast<FlacInput*> (self)->stream;
        // Each read is capped at 1 MiB. A read of 0 bytes or a failed read reports the end of the
        // stream.
        const auto got = in.read (buffer, static_cast<int> (juce::jmin<size_t> (*bytes, 1 << 20)));
        *bytes = static_cast<size_t> (juce::jmax (0, got));
        return got > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }
    static FLAC__StreamDecoderSeekStatus seekCallback (const FLAC__StreamDecoder*, FLAC__uint64 offset, void* self)
    {
        auto& in = *static_cast<FlacInput*> (self)->stream;
        // An offset past the stream's length is refused before seeking.
        return offset <= static_cast<FLAC__uint64> (in.getTotalLength()) && in.setPosition (static_cast<juce::int64> (offset))
                   ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
                   : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }
    static FLAC__StreamDecoderTellStatus tellCallback (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* self)
    {
        *offset = static_cast<FLAC__uint64> (static_cast<FlacInput*> (self)->stream->getPosition());
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }
    static FLAC__StreamDecoderLengthStatus lengthCallback (const FLAC__StreamDecoder*, FLAC__uint64* length, void* self)
    {
        *length = static_cast<FLAC__uint64> (static_cast<FlacInput*> (self)->stream->getTotalLength());
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }
    static FLAC__bool eofCallback (const FLAC__StreamDecoder*, void* self) { return static_cast<FlacInput*> (self)->stream->isExhausted(); }

    static FLAC__StreamDecoderWriteStatus writeCallback (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                         const FLAC__int32* const buffer[], void* selfPointer)
    {
        auto& self = *static_cast<FlacInput*> (selfPointer);
        // A frame that does not match the stream's own figures ends the audio there.
        if (! self.haveInfo || frame->header.channels != self.info.channels || frame->header.bits_per_sample != self.info.bitsPerSample)
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        const int n = static_cast<int> (frame->header.blocksize);
        // The shift moves each sample to the top of 32 bits: a 16-bit sample of 1 becomes 65536.
        // The shift is done on the unsigned value, so negative samples keep their bit pattern.
        const int shift = 32 - static_cast<int> (self.info.bitsPerSample);
        for (int ch = 0; ch < self.numChannels(); ++ch)
        {
            auto& out = self.pending[static_cast<size_t> (ch)];
            out.resize (static_cast<size_t> (n));
            for (int i = 0; i < n; ++i)
                out[static_cast<size_t> (i)] = static_cast<int> (static_cast<juce::uint32> (buffer[ch][i]) << shift);
        }
        self.pendingStart = 0;
        self.pendingLength = n;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }
    static void metadataCallback (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* selfPointer)
    {
        auto& self = *static_cast<FlacInput*> (selfPointer);
        // Only the first STREAMINFO block is used.
        if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO || self.haveInfo)
            return;
        const auto& s = metadata->data.stream_info;
        self.haveInfo = true;
        self.info.channels = s.channels;
        self.info.sampleRate = s.sample_rate;
        self.info.bitsPerSample = s.bits_per_sample;
        // A total of 0 means the count is unknown and becomes -1.
        self.info.declaredFrames = s.total_samples > 0 ? static_cast<juce::int64> (s.total_samples) : -1;
    }
    // Decoder errors are ignored here; damaged frames simply yield no samples, and the idle count
    // in readFrames ends a decoder that stalls.
    static void errorCallback (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

    std::unique_ptr<juce::InputStream> stream;
    FLAC__StreamDecoder* decoder = nullptr;
    bool haveInfo = false, stopped = false;
    std::vector<int> pending[2];
    int pendingStart = 0, pendingLength = 0, idleCalls = 0;
};

//==============================================================================
// Ogg Vorbis, decoded in order as floats, as the framework's own reader gives them.
class VorbisInput : public AudioInput
{
public:
    VorbisInput (std::unique_ptr<juce::InputStream> in, const juce::String& inputName) : stream (std::move (in))
    {
        name = inputName;
        info.format = "Ogg Vorbis";
        // No close callback is given, because the unique_ptr owns the stream and ov_clear must not
        // close it.
        ov_callbacks callbacks { readCallback, seekCallback, nullptr, tellCallback };
        if (ov_open_callbacks (stream.get(), &file, nullptr, 0, callbacks) != 0)
            return;
        isOpen = true;
        if (auto* vi = ov_info (&file, -1))
        {
            info.channels = static_cast<juce::uint32> (juce::jmax (0, vi->channels));
            info.sampleRate = static_cast<double> (vi->rate);
        }
        const auto total = ov_pcm_total (&file, -1);
        info.declaredFrames = total >= 0 ? static_cast<juce::int64> (total) : -1;
        // The sample size is a fixed nominal 16; the samples arrive as floats.
        info.bitsPerSample = 16;
    }

    ~VorbisInput() override
    {
        if (isOpen)
            ov_clear (&file);
    }

    // A stream that opened but reports no channels also counts as not opened.
    bool opened() const noexcept { return isOpen && info.channels > 0; }

protected:
    int readFrames (float* const* dest, int numFrames) override
    {
        int done = 0, holes = 0;
        while (done < numFrames)
        {
            float** pcm = nullptr;
            int link = 0;
            const auto got = ov_read_float (&file, &pcm, numFrames - done, &link);
            // A hole is retried up to 63 times; after that, or on any other error or the end of
            // the stream, the loop stops.
            if (got == OV_HOLE && ++holes < 64)
                continue;
            if (got <= 0)
                break;
            // A chained stream whose next part has other figures ends the audio there.
            auto* vi = ov_info (&file, link);
            if (vi == nullptr || vi->channels != numChannels() || got > numFrames - done)
                break;
            for (int ch = 0; ch < numChannels(); ++ch)
                std::memcpy (dest[ch] + done, pcm[ch], static_cast<size_t> (got) * sizeof (float));
            done += static_cast<int> (got);
        }
        return done;
    }

private:
    static size_t readCallback (void* dest, size_t size, size_t count, void* source)
    {
        if (size == 0)
            return 0;
        // The byte count is capped at 1 MiB, and the result is given in whole items of size bytes.
        const auto bytes = juce::jmin<size_t> (size * count, 1 << 20);
        return static_cast<size_t> (juce::jmax (0, static_cast<juce::InputStream*> (source)->read (dest, static_cast<int> (bytes)))) / size;
    }
    static int seekCallback (void* source, ogg_int64_t offset, int whence)
    {
        auto* in = static_cast<juce::InputStream*> (source);
        // A relative offset is turned into an absolute one; an offset outside the stream gives -1.
        if (whence == SEEK_CUR)
            offset += in->getPosition();
        else if (whence == SEEK_END)
            offset += in->getTotalLength();
        return offset >= 0 && offset <= in->getTotalLength() && in->setPosition (offset) ? 0 : -1;
    }
    static long tellCallback (void* source) { return static_cast<long> (static_cast<juce::InputStream*> (source)->getPosition()); }

    std::unique_ptr<juce::InputStream> stream;
    OggVorbis_File file {};
    bool isOpen = false;
};

//==============================================================================
// The synthesised demo clip, handed to the render as if it were a file.
class DemoInput : public AudioInput
{
public:
    DemoInput() : clip (synthesiseDemoClip())
    {
        name = "the demo clip";
        info.format = "synthesised";
        info.channels = 1;
        info.sampleRate = demoSampleRate;
        info.bitsPerSample = 32;
        // Both counts are known and equal, so shortfallWarning never fires for the clip.
        info.declaredFrames = info.heldFrames = clip.getNumSamples();
    }

protected:
    int readFrames (float* const* dest, int numFrames) override
    {
        // read clamps each request to declaredFrames, which equals the clip length here, so n is
        // never negative.
        const auto n = static_cast<int> (juce::jmin<juce::int64> (numFrames, clip.getNumSamples() - framesRead));
        std::memcpy (dest[0], clip.getReadPointer (0, static_cast<int> (framesRead)), static_cast<size_t> (n) * sizeof (float));
        return n;
    }

private:
    juce::AudioBuffer<float> clip;
};

juce::String notDecodable (const juce::String& name)
{
    return "cannot read " + name + ": not a WAV, AIFF, FLAC or Ogg Vorbis file that can be decoded";
}
} // namespace

std::unique_ptr<AudioInput> AudioInput::demo() { return std::make_unique<DemoInput>(); }

// A folder, a missing file and a file that will not open each get their own message before
// anything is sniffed.
std::unique_ptr<AudioInput> AudioInput::open (const juce::File& file, juce::String& error)
{
    const auto name = file.getFullPathName();
    if (file.isDirectory())
    {
        error = "cannot read " + name + ": it is a folder";
        return nullptr;
    }
    if (! file.existsAsFile())
    {
        error = "cannot read " + name + ": no such file";
        return nullptr;
    }
    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (! stream->openedOk())
    {
        error = "cannot read " + name + ": " + stream->getStatus().getErrorMessage();
        return nullptr;
    }
    return open (std::move (stream), name, error);
}

std::unique_ptr<AudioInput> AudioInput::open (std::unique_ptr<juce::InputStream> stream, const juce::String& name, juce::String& error)
{
    // The container is identified from bytes 0 to 3 and 8 to 11. Bytes cleared by a short read
    // never match a known id.
    Bytes bytes { *stream, stream->getTotalLength() };
    const auto first = bytes.id (0);
    const auto kind = bytes.id (8);

    std::unique_ptr<AudioInput> input;
    // A stream whose length is unknown is refused, because the walks bound every read by the
    // length.
    if (bytes.length < 0)
    {
        error = notDecodable (name);
        return nullptr;
    }
    if ((first == fourCC ("RIFF") && kind == fourCC ("WAVE")) || (first == fourCC ("RF64") && kind == fourCC ("WAVE"))
        || (first == fourCC ("FORM") && (kind == fourCC ("AIFF") || kind == fourCC ("AIFC"))))
    {
        const bool aiff = first == fourCC ("FORM");
        auto layout = aiff ? walkAiff (bytes, kind == fourCC ("AIFC")) : walkWav (bytes, first == fourCC ("RF64"));
        auto& f = layout.figures;
        // The order sets which message wins. A cut header gives the general refusal;
        // checkAccepted's refusal is used only when the walk found no problem of its own, so the
        // more exact problem is reported; a missing audio chunk comes last.
        if (layout.headerCut)
            error = notDecodable (name);
        else if (auto refusal = checkAccepted (f, name); refusal.isNotEmpty() && layout.problem.isEmpty())
            error = refusal;
        else if (layout.problem.isNotEmpty())
            error = "cannot read " + name + ": " + layout.problem;
        else if (layout.dataStart < 0)
            error = "cannot widen " + name + ": it holds no audio (it has no " + (aiff ? "\"SSND\"" : "\"data\"") + " chunk)";
        if (error.isNotEmpty())
            return nullptr;

        // bytesPerFrame is above 0 here, since the channels and sample size have passed. Example:
        // 600 bytes after the data start at 6 bytes a frame give 100 held frames.
        f.heldFrames = juce::jmax<juce::int64> (0, bytes.length - layout.dataStart) / layout.bytesPerFrame;
        // A file is refused when either count is 0.
        if (juce::jmin (f.heldFrames, f.declaredFrames) <= 0)
        {
            error = "cannot widen " + name + ": it holds no audio (its header gives " + juce::String (juce::jmax<juce::int64> (0, f.declaredFrames))
                    + " samples, the file holds " + juce::String (f.heldFrames) + ")";
            return nullptr;
        }

        stream->setPosition (0);
        std::unique_ptr<juce::AudioFormat> format;
        if (aiff)
            format = std::make_unique<juce::AiffAudioFormat>();
        else
            format = std::make_unique<juce::WavAudioFormat>();
        // With false, a reader that fails to open leaves the stream to the unique_ptr.
        std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.get(), false));
        if (reader == nullptr)
        {
            error = notDecodable (name);
            return nullptr;
        }
        stream.release(); // the reader owns it now
        // The framework must have read the same figures; it reads only these frames.
        if (reader->numChannels != f.channels || reader->bitsPerSample != f.bitsPerSample
            || reader->lengthInSamples < juce::jmin (f.heldFrames, f.declaredFrames) || ! engineTakesRate (reader->sampleRate))
        {
            error = notDecodable (name);
            return nullptr;
        }
        return std::make_unique<PcmInput> (std::move (reader), f, name);
    }

    // The right shift keeps only the first three bytes, for a FLAC stream behind an ID3 tag.
    if (first == fourCC ("fLaC") || (first >> 8) == 0x494433) // "ID3" before the stream
    {
        stream->setPosition (0);
        auto flac = std::make_unique<FlacInput> (std::move (stream), name);
        if (! flac->opened())
            error = notDecodable (name);
        else
            input = std::move (flac);
    }
    else if (first == fourCC ("OggS"))
    {
        stream->setPosition (0);
        auto vorbis = std::make_unique<VorbisInput> (std::move (stream), name);
        if (! vorbis->opened())
            error = notDecodable (name);
        else
            input = std::move (vorbis);
    }
    else
        error = notDecodable (name);

    // For FLAC and Ogg the figures are known only once the decoder has read the header, so they
    // are checked here.
    if (input != nullptr)
        if (error = checkAccepted (input->figures(), name); error.isNotEmpty())
            input.reset();
    // A declared count of 0 is refused, but -1 (unknown) is let through and the end is found while
    // reading.
    if (input != nullptr && input->figures().declaredFrames == 0)
    {
        error = "cannot widen " + name + ": it holds no audio (its header gives 0 samples)";
        input.reset();
    }
    return input;
}

} // namespace brevane::render
