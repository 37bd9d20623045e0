#pragma once

#include "models/ModelBank.h"
#include "processor/EqBandFilter.h"
#include "processor/LatencyDelay.h"
#include "processor/LevelHistory.h"
#include "processor/SampleRateReducer.h"
#include "processor/SharedCoefficientFilter.h"
#include "processor/SwitchOnFade.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

class ProcessorPresetManager;

/** A level published to one of the editor's meters: two consecutive atomic floats, read by the meter's timer. */
struct MeterValue
{
    std::atomic<float> auxLevel { 0.0f };
    std::atomic<float> level { 0.0f };
};

/** Carvelle's processor: buses, parameters, host state, and the audio chain.

    One block runs: input trim and drive, lo-fi, 2x oversampling (up to 48 kHz), soft clip, the LSTM pair of the
    chosen type, back to the host rate, 10 Hz / 20 kHz filters, the bar meter, the equaliser, the cross-fade
    between types, automatic gain, the dry/wet mix, the output trim and the level meters.
*/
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

    /** The host's bypass: the input, delayed by the reported latency like the processed signal. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;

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
        numRawParameters = typeA + ModelBank::numTypes
    };

    static inline const juce::Identifier stateType { "CARVELLE" };

    /** Fills both channel banks from the compiled-in model texts; errors leave the constructor. */
    void loadModelBank();

    /** Runs a quiet sine through a newly chosen pair so it does not start from a cold state. */
    void warmUpModelPair (LstmModelSlot& first, LstmModelSlot& second, float conditioningValue) noexcept;

    /** The end-of-block level stages, exposed so they can be checked on their own: the auto-gain accounting of
        the input level against the processed block, and the two level meters of the final block. */
    void accountLevels (float inputLevel, const juce::AudioBuffer<float>& buffer) noexcept;
    void publishLevelMeters (const juce::AudioBuffer<float>& buffer) noexcept;

    // Display values: written by the audio thread, polled by the editor's timers.
    std::atomic<float> barMeterValue { 1.0f }; // at rest: an empty bar
    float barMeterTarget = 1.0f;
    MeterValue meterLeft;
    MeterValue meterRight;

    ModelBank modelBanks;
    bool modelIsConditioned = false;
    std::atomic<int> crossfadeCountdown { 0 };
    bool modelActive = false;

    std::unique_ptr<juce::AudioProcessorValueTreeState> valueTreeState;
    std::unique_ptr<ProcessorPresetManager> presetManager; // after valueTreeState, which it refers to: destroyed first

    // Signal processing: prepared in prepareToPlay, run by processBlock.
    std::array<LevelHistory, 4> levelHistories;
    std::array<juce::dsp::WaveShaper<float>, 2> waveShaperFunctions;
    std::array<LstmModelSlot*, 2> currentModels {};
    std::array<LstmModelSlot*, 2> nextModels {};
    SharedCoefficientFilter highPassFilter;
    SharedCoefficientFilter lowPassFilter;
    juce::dsp::Gain<float> driveGain, inputGain, outputTrimGain, dryGain, wetGain, outputGain, autoGain;
    float lofiMinimumRate = 2000.0f;
    std::array<SampleRateReducer, 2> lofiReducers;
    std::array<juce::dsp::IIR::Filter<float>, 2> lofiLowPassFilters;
    EqBandFilter lowShelfFilter { EqBandFilter::Shape::lowShelf };
    EqBandFilter highShelfFilter { EqBandFilter::Shape::bell };
    EqBandFilter midPeakFilter { EqBandFilter::Shape::bell };
    bool typeSelectionDirty = true;
    bool typeSelectionStarted = false;
    float lowShelfQ = 0.1f;
    float highShelfQ = 0.1f;
    std::array<bool, ModelBank::numTypes> lastTypeStates {};
    int oversamplingOrder = 1;
    std::unique_ptr<juce::dsp::Oversampling<float>> wetOversampler;
    std::unique_ptr<juce::dsp::Oversampling<float>> dryOversampler;
    bool isPrepared = false;
    juce::AudioBuffer<float> dryBuffer;
    juce::LinearSmoothedValue<float> highShelfGainSmoother, midGainSmoother, lowShelfGainSmoother, highShelfFreqSmoother,
        lowShelfFreqSmoother;
    juce::LinearSmoothedValue<float> barMeterSmoother;
    float barMeterExponent = 2.0f;
    float barMeterInputLevel = 0.0f;
    float barMeterOutputLevel = 0.0f;
    bool sampleFadeActive = false;
    int sampleFadePosition = 0;
    float autoGainInputSum = 0.0f;
    float autoGainOutputSum = 0.0f;
    int autoGainBlockCount = 0;
    float autoGainSmoothing = 0.05f;
    float autoGainCompensation = 0.0f;

    /** Each parameter's live raw value, looked up once so the audio thread never searches by name. */
    std::array<std::atomic<float>*, numRawParameters> rawParameters {};

private:
    struct BlockParameters;

    static BusesProperties stereoInAndOut();
    void cacheRawParameters();

    // Preparation
    void prepareOutputFilters (const juce::dsp::ProcessSpec& spec);
    void prepareLofi (double sampleRate);
    void startEqualiserAtParameters (int rampSteps);
    void clearEqualiserStates() noexcept;
    std::array<juce::LinearSmoothedValue<float>*, 5> equaliserSmoothers() noexcept;
    void prepareOversamplers (int samplesPerBlock);
    void prepareGains (const juce::dsp::ProcessSpec& spec);
    void chooseModelPairAtPreparation();
    void runSilentPreRoll (int samplesPerBlock);

    // One block, in signal order
    void processPreparedBlock (juce::AudioBuffer<float>& buffer);
    void takeInput (juce::AudioBuffer<float>& buffer) noexcept;
    void passThroughDelayed (juce::AudioBuffer<float>& buffer) noexcept;
    void clearChainHistory() noexcept;
    BlockParameters readParameters() const noexcept;
    void updateLofiRate (const BlockParameters& p) noexcept;
    void glideBarMeterToRest() noexcept;
    void publishSilentMeters() noexcept;
    void selectType (const BlockParameters& p) noexcept;
    void setInputGainTargets (const BlockParameters& p) noexcept;
    void applyInputGains (juce::dsp::AudioBlock<float>& block, const BlockParameters& p) noexcept;
    void processLofi (juce::AudioBuffer<float>& buffer) noexcept;
    void processDrive (juce::dsp::AudioBlock<float>& oversampled, const BlockParameters& p) noexcept;
    void processModels (juce::dsp::AudioBlock<float>& oversampled, const BlockParameters& p) noexcept;
    void processOutputFilters (juce::AudioBuffer<float>& buffer, juce::dsp::AudioBlock<float>& block) noexcept;
    void updateBarMeter (const juce::AudioBuffer<float>& buffer) noexcept;
    void processEqualiser (juce::AudioBuffer<float>& buffer, const BlockParameters& p) noexcept;
    void processCrossfade (juce::AudioBuffer<float>& buffer, const BlockParameters& p) noexcept;
    void holdThroughSampleFade (juce::AudioBuffer<float>& buffer) noexcept;
    void applyCrossfadeEnvelope (juce::AudioBuffer<float>& buffer, int countdown, float scale) noexcept;
    std::array<float, 5> equaliserTargets (const BlockParameters& p) const noexcept;
    void swapModelPair (juce::AudioBuffer<float>& buffer, const BlockParameters& p) noexcept;
    void setOutputGainTargets (const BlockParameters& p) noexcept;
    void applyOutputGains (juce::dsp::AudioBlock<float>& block, juce::dsp::AudioBlock<float>& dryBlock,
                           const BlockParameters& p) noexcept;
    float barMeterLevelOf (const juce::AudioBuffer<float>& buffer) const noexcept;
    void setHighPassCorner (const std::array<double, 5>& coefficients) noexcept;

    // The rate and sizes of the last preparation. Kept here rather than read back from the host's details,
    // which a host (or a test) calling prepareToPlay directly may never have set.
    double preparedSampleRate = 48000.0;
    int preparedBlockSize = 0;
    int preparedChannels = 0;
    std::array<double, 5> highPass10Hz {}, highPass5Hz {};
    ModelBank::WarmUpBuffer warmUpBuffer {};
    LatencyDelay bypassDelay;
    SwitchOnFade switchOnFade;
    bool chainHoldsOldAudio = false;
    bool runningPreRoll = false;
    float crossfadeGain = 1.0f; // the type cross-fade's gain on the last sample it touched
    float fadeOutStartGain = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvidAudioProcessor)
};
