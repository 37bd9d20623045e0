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
/** The framework's compressed form of a properties file with this many entries. */
std::string compressedSettingsFile (int entries)
{
    auto options = CorvidAudioProcessorEditor::settingsOptions();
    options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    juce::TemporaryFile temporary;
    {
        juce::PropertiesFile file (temporary.getFile(), options);
        for (int i = 0; i < entries; ++i)
            file.setValue ("k" + juce::String (i), i);
        file.save();
    }

    juce::MemoryBlock bytes;
    temporary.getFile().loadFileAsData (bytes);
    return { static_cast<const char*> (bytes.getData()), bytes.getSize() };
}

/** The settings file's shapes: the one the editor writes, and damaged ones (each once took seconds or for ever). */
std::string settingsFileOfShape (int shape)
{
    const auto repeated = [] (const std::string& text, int times)
    {
        std::string result;
        for (int i = 0; i < times; ++i)
            result += text;
        return result;
    };

    switch (shape)
    {
        case 0:
            return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                   "<PROPERTIES>\r\n  <VALUE name=\"sizeRatio\" val=\"0.7\"/>\r\n</PROPERTIES>\r\n";
        case 1: return "<PROPERTIES><?x?>a</PROPERTIES>";
        case 2: return "<PROPERTIES>" + repeated ("<a>", 100000);
        case 3: return "<PROPERTIES>" + repeated ("<VALUE name=\"k\" val=\"1\"/>", 30000) + "</PROPERTIES>";
        default: return compressedSettingsFile (30000);
    }
}

void BM_OpenEditorWithSettingsFile (benchmark::State& state)
{
    auto processor = std::make_unique<CorvidAudioProcessor>();
    EditorPictures::decodeInBackground();
    EditorPictures::waitUntilDecoded (10000);

    const auto settings = CorvidAudioProcessorEditor::settingsOptions().getDefaultFile();
    const auto bytes = settingsFileOfShape ((int) state.range (0));
    settings.getParentDirectory().createDirectory();

    for (auto _ : state)
    {
        state.PauseTiming();
        settings.replaceWithData (bytes.data(), bytes.size());
        state.ResumeTiming();

        openAndCloseEditor (*processor);
    }
}
} // namespace

// In this order: once the pictures are held decoded, they cannot be released for the first measurement.
BENCHMARK (BM_OpenEditorDecodingPictures)->Unit (benchmark::kMillisecond)->Iterations (10)->UseRealTime();
BENCHMARK (BM_OpenEditorPicturesReady)->Unit (benchmark::kMillisecond)->Iterations (20)->UseRealTime();
// 0: the file the editor writes; 1: a loop for a general parser; 2: 100,000 nested elements; 3: 30,000 entries;
// 4: the framework's compressed form with 30,000 entries.
BENCHMARK (BM_OpenEditorWithSettingsFile)->DenseRange (0, 4)->Unit (benchmark::kMillisecond)->Iterations (20)->UseRealTime();
