#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** A level published to one of the editor's meters: two consecutive atomic floats, read by the meter's timer. */
struct MeterValue
{
    std::atomic<float> auxLevel { 0.0f };
    std::atomic<float> level { 0.0f };
};

/** Carvelle's processor: buses, parameters, host state, and the audio chain. */
class CorvidAudioProcessor : public juce::AudioProcessor
{
public:
    CorvidAudioProcessor();
    ~CorvidAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Indices into rawParameters. The order is the one the audio chain reads them in, not the host's. */
    enum RawParameter
    {
        outtrim,
        intrim,
        drymix,
        drive,
        redux,
        sdrive,
        lowShelfGain,
        midGain,
        highShelfGain,
        lowShelfFreq,
        highShelfFreq,
        power,
        driveSwitch,
        lofiSwitch,
        autoGainSwitch,
        outputLevel,
        typeA,
        numRawParameters = typeA + 8
    };

    static inline const juce::Identifier stateType { "CARVELLE" };

    // Display values: written by the audio thread, polled by the editor's timers.
    std::atomic<float> barMeterValue { 0.0f };
    MeterValue meterLeft;
    MeterValue meterRight;

    std::unique_ptr<juce::AudioProcessorValueTreeState> valueTreeState;

    /** Each parameter's live raw value, looked up once so the audio thread never searches by name. */
    std::array<std::atomic<float>*, numRawParameters> rawParameters {};

private:
    static BusesProperties stereoInAndOut();
    void cacheRawParameters();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvidAudioProcessor)
};
