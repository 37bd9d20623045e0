// The Linux and the Windows bundle are built from the same sources and pick the same network kernels, so they
// must sound the same. Each build renders one fixed passage through its bundle (same state, same input, at 44.1
// and 48 kHz, in stereo and mono) into the file CARVELLE_RENDER names; the Windows run then compares its render
// with the Linux one (CARVELLE_REFERENCE_RENDER). The two builds differ in their compilers' C libraries and maths
// functions, so agreement is asked to float rounding (-80 dB), not bit for bit.
#include "HostTestSupport.h"

using namespace HostTestSupport;

namespace
{
constexpr int blockSize = 512;
constexpr int blocksPerCase = 40;

/** A passage that every platform computes bit for bit alike: a sawtooth from integer steps and JUCE's own
    random generator, no C library maths. */
juce::AudioBuffer<float> passageInput (int numChannels, double sampleRate)
{
    const auto period = (int) (sampleRate / 110.0);
    juce::Random noise (1234);
    juce::AudioBuffer<float> input (numChannels, blockSize * blocksPerCase);
    for (int i = 0; i < input.getNumSamples(); ++i)
        for (int ch = 0; ch < numChannels; ++ch)
            input.setSample (ch, i, 0.8f * (float) ((i + 37 * ch) % period) / (float) period - 0.4f
                                        + 0.2f * (noise.nextFloat() - 0.5f));
    return input;
}

juce::File fileNamedBy (const char* variable)
{
    const auto path = juce::SystemStats::getEnvironmentVariable (variable, {});
    return path.isEmpty() ? juce::File() : juce::File (path);
}

std::vector<float> readRender (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    std::vector<float> samples (bytes.getSize() / sizeof (float));
    bytes.copyTo (samples.data(), 0, samples.size() * sizeof (float));
    return samples;
}
} // namespace

class ReferenceRender : public HostTest
{
protected:
    /** The state the passage is played with: a type, the drive and the lo-fi stage on, the equaliser moved. */
    static juce::MemoryBlock passageState();

    /** The passage through a fresh instance given the state, block by block, as one run of interleaved floats. */
    static std::vector<float> renderPassage (const juce::MemoryBlock& state, double sampleRate, int numChannels);
};

juce::MemoryBlock ReferenceRender::passageState()
{
    auto instance = createInstance();
    const std::pair<const char*, float> settings[] = { { "Type A", 0.0f }, { "Type C", 1.0f }, { "Drive", 0.4f },
                                                       { "Drive On/Off", 1.0f }, { "Dust", 0.6f },
                                                       { "Lofi On/Off", 1.0f }, { "Lo-Fi", 0.3f },
                                                       { "Mid Filter", 0.7f }, { "Low Shelf Filter", 0.4f } };
    for (const auto& [name, value] : settings)
        parameterNamed (*instance, name)->setValueNotifyingHost (value);

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    return state;
}

std::vector<float> ReferenceRender::renderPassage (const juce::MemoryBlock& state, double sampleRate, int numChannels)
{
    auto instance = createInstance();
    const auto layout = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (layout);
    buses.outputBuses.add (layout);
    EXPECT_TRUE (instance->setBusesLayout (buses));
    instance->setStateInformation (state.getData(), (int) state.getSize());
    instance->prepareToPlay (sampleRate, blockSize);

    const auto input = passageInput (numChannels, sampleRate);
    std::vector<float> rendered;
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            block.copyFrom (ch, 0, input, ch, start, blockSize);
        instance->processBlock (block, midi);
        for (int i = 0; i < blockSize; ++i)
            for (int ch = 0; ch < numChannels; ++ch)
                rendered.push_back (block.getSample (ch, i));
    }
    instance->releaseResources();
    return rendered;
}

TEST_F (ReferenceRender, IsTheSameOnEveryPlatform)
{
    const auto state = passageState();
    std::vector<float> render;
    for (const auto sampleRate : { 44100.0, 48000.0 })
        for (const auto numChannels : { 2, 1 })
        {
            const auto part = renderPassage (state, sampleRate, numChannels);
            ASSERT_TRUE (std::all_of (part.begin(), part.end(), [] (float x) { return std::isfinite (x); }))
                << sampleRate << " Hz, " << numChannels << " channels";
            render.insert (render.end(), part.begin(), part.end());
        }

    if (const auto out = fileNamedBy ("CARVELLE_RENDER"); out != juce::File())
        ASSERT_TRUE (out.replaceWithData (render.data(), render.size() * sizeof (float))) << out.getFullPathName();

    const auto referenceFile = fileNamedBy ("CARVELLE_REFERENCE_RENDER");
    if (referenceFile == juce::File())
        return;

    ASSERT_TRUE (referenceFile.existsAsFile()) << referenceFile.getFullPathName();
    const auto reference = readRender (referenceFile);
    ASSERT_EQ (reference.size(), render.size());

    float largestDifference = 0.0f, largestSample = 0.0f;
    for (size_t i = 0; i < render.size(); ++i)
    {
        largestDifference = std::max (largestDifference, std::abs (render[i] - reference[i]));
        largestSample = std::max (largestSample, std::abs (reference[i]));
    }
    std::cout << "Largest difference from " << referenceFile.getFileName() << ": " << largestDifference
              << " (largest sample " << largestSample << ")" << std::endl;
    RecordProperty ("largestDifference", juce::String (largestDifference).toStdString());
    EXPECT_LT (largestDifference, 1.0e-4f);
}
