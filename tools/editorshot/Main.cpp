/*
 * A command-line tool that builds the processor, plays a tone through it, opens its editor at a
 * requested width and saves a snapshot of it as PNG. It exits with 2 when no output path is given,
 * 1 when the file cannot be written, and 0 on success.
 */
#include "editor/CorvidAudioProcessorEditor.h"
#include "processor/CorvidAudioProcessor.h"
#include "tests/TemporaryHome.h"

#include <cmath>
#include <iostream>

namespace
{
/** A few seconds of a 110 Hz tone through the whole chain, so the bar and the level meters have something to show. */
void playTestTone (CorvidAudioProcessor& processor)
{
    // 200 blocks of 512 samples at 48 kHz come to about 2.13 s of audio.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    // phase counts samples across blocks, so the sine runs on without a break from one block to
    // the next; both channels get the same 0.6-amplitude sample.
    for (int n = 0, phase = 0; n < 200; ++n)
    {
        for (int i = 0; i < blockSize; ++i, ++phase)
            for (int ch = 0; ch < 2; ++ch)
                block.setSample (ch, i, 0.6f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * phase / sampleRate));
        processor.processBlock (block, midi);
    }
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: CarvelleEditorShot <output.png> [window width, 463 by default]\n";
        return 2;
    }

    const TemporaryHome home; // the default preset and the window settings stay out of the real folders
    const juce::ScopedJuceInitialiser_GUI juceRuntime;

    auto processor = std::make_unique<CorvidAudioProcessor>();
    playTestTone (*processor);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    // The width is clamped to 308-926, so text that does not parse as a number (atoi gives 0)
    // becomes 308. The height keeps the 926:1200 ratio, so 463 gives 600.
    const auto width = argc > 2 ? juce::jlimit (308, 926, std::atoi (argv[2])) : editor->getWidth();
    editor->setSize (width, (int) (width * 1200.0 / 926.0));

    const auto picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    // The old file is deleted so the stream does not append to it.
    output.deleteFile();

    juce::FileOutputStream stream (output);
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (picture, stream))
    {
        std::cerr << "cannot write " << output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "wrote " << output.getFullPathName() << " (" << picture.getWidth() << " x " << picture.getHeight() << ")\n";
    // Releases the editor while the processor that created it is still alive.
    editor.reset();
    return 0;
}
