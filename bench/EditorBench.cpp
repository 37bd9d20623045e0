#include "editor/CorvidAudioProcessorEditor.h"
#include "editor/EditorPictures.h"
#include "processor/CorvidAudioProcessor.h"

#include <benchmark/benchmark.h>

// What a host waits for when it opens the window: building the editor, its looks and its first layout.
// "Decoding" decodes every picture on the message thread, as an editor opened before the background decoding that
// a new plug-in instance starts has finished; "Ready" finds the pictures decoded, as every later opening does.

namespace
{
void openAndCloseEditor (CorvidAudioProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    benchmark::DoNotOptimize (editor.get());
}

void BM_OpenEditorDecodingPictures (benchmark::State& state)
{
    auto processor = std::make_unique<CorvidAudioProcessor>();

    for (auto _ : state)
    {
        state.PauseTiming();
        juce::ImageCache::releaseUnusedImages();
        state.ResumeTiming();

        openAndCloseEditor (*processor);
    }
}

void BM_OpenEditorPicturesReady (benchmark::State& state)
{
    auto processor = std::make_unique<CorvidAudioProcessor>();
    EditorPictures::decodeInBackground();

    if (! EditorPictures::waitUntilDecoded (10000))
        state.SkipWithError ("the pictures were not decoded");

    for (auto _ : state)
        openAndCloseEditor (*processor);
}
} // namespace

// In this order: once the pictures are held decoded, they cannot be released for the first measurement.
BENCHMARK (BM_OpenEditorDecodingPictures)->Unit (benchmark::kMillisecond)->Iterations (10)->UseRealTime();
BENCHMARK (BM_OpenEditorPicturesReady)->Unit (benchmark::kMillisecond)->Iterations (20)->UseRealTime();
