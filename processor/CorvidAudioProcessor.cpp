#include "CorvidAudioProcessor.h"

#include "HostStateSanitiser.h"
#include "ParameterIds.h"
#include "DspFunctions.h"
#include "ParameterLayout.h"
#include "ValueTreeStreamCheck.h"
#include "editor/CorvidAudioProcessorEditor.h"
#include "presets/ProcessorPresetManager.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace
{
// The order of CorvidAudioProcessor::RawParameter.
constexpr const char* rawParameterIds[] = {
    ParameterIds::outtrimKnob, ParameterIds::intrimKnob,  ParameterIds::drymixKnob,  ParameterIds::driveKnob,
    ParameterIds::reduxKnob,   ParameterIds::SdriveKnob,  ParameterIds::LFKnob,      ParameterIds::MFKnob,
    ParameterIds::HFKnob,      ParameterIds::LFFreqKnob,  ParameterIds::HFFreqKnob,  ParameterIds::powerButton,
    ParameterIds::smButton,    ParameterIds::sm2Button,   ParameterIds::AGButton,    ParameterIds::outPKnob,
    ParameterIds::typeAbutton, ParameterIds::typeBbutton, ParameterIds::typeCbutton, ParameterIds::typeDbutton,
    ParameterIds::typeEbutton, ParameterIds::typeFbutton, ParameterIds::typeGbutton, ParameterIds::typeHbutton,
};
static_assert (std::size (rawParameterIds) == CorvidAudioProcessor::numRawParameters);

/** Level offsets in dB that automatic gain applies per type, so that switching types keeps the loudness;
    the last entry applies when no type is on. */
constexpr float typeLevelOffsets[ModelBank::numTypes + 1] = { 0.972616f,  -9.069940f, -5.015640f, -5.549720f, -3.606810f,
                                                             -0.873840f, -0.787531f, -5.562200f, -9.831310f };

constexpr int sampleFadeLength = 512;
constexpr int crossfadeBlocks = 8;
constexpr int swapBlock = 6;
constexpr int fadeInBlocksAfterPreparation = 3;
constexpr int preRollSamples = 5000;
constexpr int autoGainWindowBlocks = 200;
constexpr float pi = 3.1415927f;

// Twice the highest rate any host offers. Above it (or at infinity) the rate is nonsense, and the buffers and
// ramps sized from it would be absurd.
constexpr double highestSampleRate = 1536000.0;

// The lowest rate audio hardware offers. Far below it the 5 Hz and 10 Hz high-passes lose their stability (the
// output turned to NaN at rates of a few hertz and at denormal rates), and no host runs audio there.
constexpr double lowestSampleRate = 8000.0;

// +96 dBFS: beyond any signal, and low enough that no gain of the chain can carry a sample past the float range,
// where one block's infinity would leave its NaN in the filters and the level estimate for good.
constexpr float largestInputSample = 65536.0f;

bool isOn (float switchValue) noexcept
{
    return switchValue != 0.0f;
}

std::array<double, 5> highPassCoefficients (double sampleRate, double frequency)
{
    const auto coefficients = SharedCoefficientFilter::Coefficients::makeHighPass (sampleRate, frequency);
    std::array<double, 5> values {};
    std::copy_n (coefficients->coefficients.begin(), values.size(), values.begin());
    return values;
}

/** Writes first-order low-pass coefficients into an existing coefficient object, normalised as the framework
    normalises them, so the audio thread can move the corner without allocating a new object. */
void setFirstOrderLowPass (juce::dsp::IIR::Coefficients<float>& coefficients, float t) noexcept
{
    const auto a0Inverse = 1.0f / (t + 1.0f);
    auto* raw = coefficients.getRawCoefficients();
    raw[0] = t * a0Inverse;
    raw[1] = t * a0Inverse;
    raw[2] = (t - 1.0f) * a0Inverse;
}

/** RMS of one channel as the framework computes it; 0 for a channel the buffer lacks. */
float channelLevel (const juce::AudioBuffer<float>& buffer, int channel) noexcept
{
    if (channel >= buffer.getNumChannels() || buffer.getNumSamples() == 0)
        return 0.0f;
    return buffer.getRMSLevel (channel, 0, buffer.getNumSamples());
}

/** Mean of the channels' RMS levels; 0 for a buffer without channels. */
float meanChannelLevel (const juce::AudioBuffer<float>& buffer) noexcept
{
    float sum = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        sum += channelLevel (buffer, ch);
    return buffer.getNumChannels() > 0 ? sum / (float) buffer.getNumChannels() : 0.0f;
}

/** True for a buffer that allocated its own samples, false for one that refers to a host's channel memory.
    The framework keeps the channel list of a referring buffer (of fewer than 32 channels, always the case here)
    inside the buffer object, and that of an owning buffer in the memory the buffer allocated. */
bool ownsItsSamples (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto channelList = reinterpret_cast<std::uintptr_t> (buffer.getArrayOfReadPointers());
    const auto object = reinterpret_cast<std::uintptr_t> (&buffer);
    return channelList < object || channelList >= object + sizeof (buffer);
}

/** Samples that are not finite become silence; finite ones beyond largestInputSample are held there. */
void limitInputSamples (juce::AudioBuffer<float>& buffer) noexcept
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] = std::isfinite (samples[i]) ? juce::jlimit (-largestInputSample, largestInputSample, samples[i]) : 0.0f;
    }
}
} // namespace

/** Every parameter's raw value, read once at the top of a block and used by every stage of it. */
struct CorvidAudioProcessor::BlockParameters
{
    std::array<float, numRawParameters> raw {};

    float operator[] (RawParameter index) const noexcept { return raw[(size_t) index]; }
    bool switchOn (RawParameter index) const noexcept { return isOn (raw[(size_t) index]); }

    /** The first type switch that is on, "Type A" first; numTypes when none is. */
    int firstTypeOn() const noexcept
    {
        for (int t = 0; t < ModelBank::numTypes; ++t)
            if (isOn (raw[(size_t) typeA + (size_t) t]))
                return t;
        return ModelBank::numTypes;
    }

    float inputGainValue() const noexcept { return std::pow (10.0f, raw[intrim] * 0.05f); }
    float mix() const noexcept { return raw[drymix] / 100.0f; }
};

//==============================================================================
CorvidAudioProcessor::CorvidAudioProcessor()
    : juce::AudioProcessor (stereoInAndOut())
{
    crossfadeCountdown.store (0);
    barMeterSmoother.setCurrentAndTargetValue (1.0f); // the bar rests until audio moves it

    loadModelBank();

    valueTreeState = std::make_unique<juce::AudioProcessorValueTreeState> (*this, nullptr, stateType, createParameterLayout());
    presetManager = std::make_unique<ProcessorPresetManager> (*this, *valueTreeState, ProcessorPresetManager::userPresetFolder());
    presetManager->setUpForNewProcessor();

    cacheRawParameters();
}

CorvidAudioProcessor::~CorvidAudioProcessor() = default;

juce::AudioProcessor::BusesProperties CorvidAudioProcessor::stereoInAndOut()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

void CorvidAudioProcessor::cacheRawParameters()
{
    for (size_t i = 0; i < rawParameters.size(); ++i)
        rawParameters[i] = valueTreeState->getRawParameterValue (rawParameterIds[i]);
}

void CorvidAudioProcessor::loadModelBank()
{
    modelBanks.loadEmbeddedModels();
}

void CorvidAudioProcessor::warmUpModelPair (LstmModelSlot& first, LstmModelSlot& second, float conditioningValue) noexcept
{
    ModelBank::warmUpPair (first, second, conditioningValue, preparedSampleRate, modelIsConditioned, warmUpBuffer);
}

const juce::String CorvidAudioProcessor::getName() const { return "Carvelle"; }

//==============================================================================
void CorvidAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    if (samplesPerBlock < 1 || ! (sampleRate >= lowestSampleRate && sampleRate <= highestSampleRate))
        return;

    const auto numChannels = getTotalNumOutputChannels();
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) samplesPerBlock, (juce::uint32) numChannels };

    prepareOutputFilters (spec);

    barMeterSmoother.reset ((int) std::floor (0.0001 * sampleRate));
    barMeterSmoother.setTargetValue (1.0f);
    barMeterTarget = 1.0f;

    prepareLofi (sampleRate);

    for (auto& shaper : waveShaperFunctions)
        shaper.functionToUse = DspFunctions::softClip;

    glideBarMeterToRest();
    barMeterTarget = 1.0f;

    oversamplingOrder = sampleRate <= 48000.0 ? 1 : 0;
    chooseModelPairAtPreparation();
    prepareOversamplers (samplesPerBlock);

    for (auto* band : { &lowShelfFilter, &highShelfFilter, &midPeakFilter })
        band->prepare (spec);

    for (auto& history : levelHistories)
        history.prepare (sampleRate);

    prepareGains (spec);
    dryBuffer.setSize (numChannels, samplesPerBlock, false, false, true);

    for (auto* slot : currentModels)
        if (slot != nullptr)
            slot->reset();

    const auto latency = oversamplingOrder == 1 ? (int) wetOversampler->getLatencyInSamples() : 0;
    setLatencySamples (latency);
    bypassDelay.prepare (numChannels, latency);
    switchOnFade.prepare (numChannels, samplesPerBlock, latency, sampleRate);
    chainHoldsOldAudio = false;

    startEqualiserAtParameters ((int) std::floor (0.5 * sampleRate));
    for (auto& filter : lofiLowPassFilters)
        filter.reset();

    preparedSampleRate = sampleRate;
    preparedBlockSize = samplesPerBlock;
    preparedChannels = numChannels;
    isPrepared = true;

    runSilentPreRoll (samplesPerBlock);
    crossfadeCountdown.exchange (fadeInBlocksAfterPreparation);
    crossfadeGain = DspFunctions::crossfadeEnvelope (fadeInBlocksAfterPreparation + 1, 1.0f); // where that fade-in starts
}

/** The 10 Hz high-pass and 20 kHz low-pass after the model stage, one filter per channel on shared coefficients;
    also the 5 Hz and 10 Hz high-pass sets that a model swap switches between without allocating. */
void CorvidAudioProcessor::prepareOutputFilters (const juce::dsp::ProcessSpec& spec)
{
    highPass10Hz = highPassCoefficients (spec.sampleRate, 10.0);
    highPass5Hz = highPassCoefficients (spec.sampleRate, 5.0);
    *highPassFilter.state = *SharedCoefficientFilter::Coefficients::makeHighPass (spec.sampleRate, 10.0);

    // At host rates below 40 kHz, 20 kHz lies beyond Nyquist and the low-pass would be unstable: keep it under.
    const auto lowPassCorner = juce::jmin (20000.0, 0.49 * spec.sampleRate);
    *lowPassFilter.state = *SharedCoefficientFilter::Coefficients::makeLowPass (spec.sampleRate, lowPassCorner);

    highPassFilter.prepare (spec);
    lowPassFilter.prepare (spec);
}

/** The hold pattern starts again from its top, so a preparation leaves the same state whatever ran before it:
    two renders of one session come out the same. */
void CorvidAudioProcessor::prepareLofi (double sampleRate)
{
    for (auto& reducer : lofiReducers)
        reducer.prepare (sampleRate);

    for (auto& filter : lofiLowPassFilters)
    {
        filter.reset();
        filter.coefficients = juce::dsp::IIR::Coefficients<float>::makeFirstOrderLowPass (sampleRate, 20000.0f);
    }
}

std::array<juce::LinearSmoothedValue<float>*, 5> CorvidAudioProcessor::equaliserSmoothers() noexcept
{
    return { &lowShelfGainSmoother, &midGainSmoother, &highShelfGainSmoother, &lowShelfFreqSmoother, &highShelfFreqSmoother };
}

/** Sets the smoothers' ramp length and puts them, without a ramp, on the parameters' values, so the first block
    after any preparation already has the equaliser the user set rather than gliding to it from elsewhere. */
void CorvidAudioProcessor::startEqualiserAtParameters (int rampSteps)
{
    const auto targets = equaliserTargets (readParameters());
    const auto smoothers = equaliserSmoothers();

    for (size_t i = 0; i < smoothers.size(); ++i)
    {
        smoothers[i]->reset (rampSteps);
        smoothers[i]->setCurrentAndTargetValue (targets[i]);
    }

    clearEqualiserStates();
}

void CorvidAudioProcessor::clearEqualiserStates() noexcept
{
    for (auto* band : { &lowShelfFilter, &highShelfFilter, &midPeakFilter })
        band->reset();
}

/** Installs the pair of the first type switch that is on; with none on, the pair chosen before stays.

    That is the selection the first block would make, so it counts as made: the first blocks do not fade out and
    warm up the same pair again, which left the first preparation's state unlike any later one's. */
void CorvidAudioProcessor::chooseModelPairAtPreparation()
{
    const auto p = readParameters();
    const auto type = p.firstTypeOn();
    if (type == ModelBank::numTypes)
        return;

    const auto slot = (size_t) (ModelBank::firstTypeSlot + type);
    nextModels = { &modelBanks[0][slot], &modelBanks[1][slot] };
    crossfadeCountdown.exchange (0);
    currentModels = nextModels;
    modelIsConditioned = currentModels[0]->inputSize >= 2;
    modelActive = true;

    for (int t = 0; t < ModelBank::numTypes; ++t)
        lastTypeStates[(size_t) t] = p.switchOn ((RawParameter) (typeA + t));
    typeSelectionStarted = true;
    typeSelectionDirty = false;
    sampleFadeActive = false;
    sampleFadePosition = 0;
}

void CorvidAudioProcessor::prepareOversamplers (int samplesPerBlock)
{
    const auto makeOversampler = [this, samplesPerBlock]
    {
        auto oversampler = std::make_unique<juce::dsp::Oversampling<float>> ((size_t) getTotalNumOutputChannels(),
                                                                              (size_t) oversamplingOrder,
                                                                              juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple,
                                                                              true,
                                                                              false);
        oversampler->initProcessing ((size_t) samplesPerBlock);
        return oversampler;
    };

    wetOversampler = makeOversampler();
    dryOversampler = makeOversampler();
}

/** Every stage starts on the gain the parameters give, not gliding to it from wherever the last block or
    construction left it: the first preparation then leaves the same state as any later one, and renders of one
    session come out the same. */
void CorvidAudioProcessor::prepareGains (const juce::dsp::ProcessSpec& spec)
{
    const auto p = readParameters();
    setInputGainTargets (p);
    setOutputGainTargets (p);

    const std::pair<juce::dsp::Gain<float>*, double> rampedGains[] = {
        { &inputGain, 0.1 }, { &driveGain, 0.1 }, { &outputTrimGain, 0.1 },
        { &dryGain, 0.1 },   { &outputGain, 0.3 }, { &autoGain, 0.1 },
    };

    for (auto [gain, rampSeconds] : rampedGains)
    {
        gain->prepare (spec);
        gain->setRampDurationSeconds (rampSeconds);
    }
}

/** Runs at least 5000 samples of silence through the chain, so filters, smoothers and the networks have
    settled before the host's first block. The level estimate of automatic gain does not hear it: it would move
    with every preparation, by an amount that depends on how many came before, and two renders of one session
    would differ. */
void CorvidAudioProcessor::runSilentPreRoll (int samplesPerBlock)
{
    juce::AudioBuffer<float> silence (juce::jmin (getTotalNumInputChannels(), 2), samplesPerBlock);
    juce::MidiBuffer noMidi;

    runningPreRoll = true;
    for (int processed = 0; processed < preRollSamples; processed += samplesPerBlock)
    {
        silence.clear();
        processBlock (silence, noMidi);
    }
    runningPreRoll = false;
}

void CorvidAudioProcessor::releaseResources()
{
    clearEqualiserStates();
    highPassFilter.reset();
    lowPassFilter.reset();

    for (auto* slot : currentModels)
        if (slot != nullptr)
            slot->reset();

    barMeterSmoother.setTargetValue (1.0f);
    barMeterValue.exchange (1.0f);
    publishSilentMeters(); // no audio runs until the next preparation

    for (auto& filter : lofiLowPassFilters)
        filter.reset();

    sampleFadeActive = false;
    sampleFadePosition = 0;

    isPrepared = false;
}

//==============================================================================
void CorvidAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // A block without samples (some hosts' clients pass them on) is no step of time: it changes nothing, or the
    // meters, ramps and fades would count it like a block of audio.
    if (! isPrepared || buffer.getNumSamples() == 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    // A host may send more samples or channels than it prepared us for: work through the block in pieces
    // the oversamplers and buffers can hold, and leave channels we have no state for untouched.
    const auto numChannels = juce::jmin (buffer.getNumChannels(), preparedChannels);
    const auto numSamples = buffer.getNumSamples();

    if (numSamples <= preparedBlockSize && buffer.getNumChannels() <= preparedChannels)
    {
        processPreparedBlock (buffer);
        return;
    }

    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), numChannels, start,
                                        juce::jmin (preparedBlockSize, numSamples - start));
        processPreparedBlock (piece);
    }
}

void CorvidAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (! isPrepared || buffer.getNumSamples() == 0)
        return;

    juce::ScopedNoDenormals noDenormals;
    takeInput (buffer);
    passThroughDelayed (buffer);
}

/** Clears the output channels that have no input, and keeps every input sample finite and within reach of the
    float range: anything else would stay in the filters' and the networks' state for good. */
void CorvidAudioProcessor::takeInput (juce::AudioBuffer<float>& buffer) noexcept
{
    for (auto ch = getTotalNumInputChannels(); ch < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    limitInputSamples (buffer);
}

/** The effect switched off: the meters fall, and the input leaves delayed by the latency the host compensates,
    so switching never moves the track in time. */
void CorvidAudioProcessor::passThroughDelayed (juce::AudioBuffer<float>& buffer) noexcept
{
    glideBarMeterToRest();
    publishSilentMeters();
    bypassDelay.delay (buffer);
    chainHoldsOldAudio = true;
}

/** The oversamplers and filters still hold the audio from before the chain was switched off: clear it, so
    switching back on never plays that audio again, and let the output move over from the delayed input. The
    meters start again from what is heard now. */
void CorvidAudioProcessor::clearChainHistory() noexcept
{
    wetOversampler->reset();
    dryOversampler->reset();
    highPassFilter.reset();
    lowPassFilter.reset();
    clearEqualiserStates();
    for (auto& filter : lofiLowPassFilters)
        filter.reset();
    for (auto& history : levelHistories)
        history.clear();

    switchOnFade.start();
    chainHoldsOldAudio = false;
}

void CorvidAudioProcessor::processPreparedBlock (juce::AudioBuffer<float>& buffer)
{
    takeInput (buffer);

    // The accounting compares the block's input with its output. A host's buffer only refers to channel memory,
    // and the framework's copy of such a buffer shares that memory, so the accounting's "input" is then the
    // processed block itself; only a buffer that owns its samples (the silent pre-roll's) has an input of its
    // own. Its level is taken here rather than copying the block, which would allocate.
    const auto ownInputLevel = ownsItsSamples (buffer) ? std::optional<float> (meanChannelLevel (buffer)) : std::nullopt;
    const auto p = readParameters();

    barMeterExponent = (float) (((double) p[drive] * 5.5 + (double) p.inputGainValue()) * 0.2);
    updateLofiRate (p);

    if (! p.switchOn (power))
    {
        passThroughDelayed (buffer);
        return;
    }

    if (chainHoldsOldAudio)
        clearChainHistory();

    selectType (p);

    juce::dsp::AudioBlock<float> block (buffer);
    if (switchOnFade.isRunning())
        switchOnFade.takeDelayedInput (bypassDelay, buffer);
    else
        bypassDelay.write (buffer);
    dryBuffer.makeCopyOf (buffer, true);
    juce::dsp::AudioBlock<float> dryBlock (dryBuffer);

    applyInputGains (block, p);
    barMeterInputLevel = barMeterLevelOf (buffer);

    if (p.switchOn (lofiSwitch))
        processLofi (buffer);

    auto oversampled = wetOversampler->processSamplesUp (block);
    dryOversampler->processSamplesUp (dryBlock);

    if (p.switchOn (driveSwitch) && oversampled.getNumSamples() > 0)
        processDrive (oversampled, p);

    if (modelActive)
        processModels (oversampled, p);

    wetOversampler->processSamplesDown (block);
    dryOversampler->processSamplesDown (dryBlock);

    processOutputFilters (buffer, block);
    updateBarMeter (buffer);
    processEqualiser (buffer, p);
    processCrossfade (buffer, p);
    accountLevels (ownInputLevel.value_or (meanChannelLevel (buffer)), buffer);
    applyOutputGains (block, dryBlock, p);
    if (switchOnFade.isRunning())
        switchOnFade.blend (buffer);
    publishLevelMeters (buffer);
}

CorvidAudioProcessor::BlockParameters CorvidAudioProcessor::readParameters() const noexcept
{
    BlockParameters p;
    for (size_t i = 0; i < p.raw.size(); ++i)
        p.raw[i] = rawParameters[i]->load (std::memory_order_relaxed);
    return p;
}

/** The lo-fi hold rate falls from the host rate to lofiMinimumRate as "Lo-Fi" rises; its low-pass sits at a
    third of the hold rate to take the edge off the steps. */
void CorvidAudioProcessor::updateLofiRate (const BlockParameters& p) noexcept
{
    const auto hostRate = preparedSampleRate;
    const auto minimumRate = (double) lofiMinimumRate;
    const auto x = (hostRate - minimumRate) * (double) (1.0f - p[redux]) + minimumRate;
    const auto rate = (int) std::nearbyint (juce::jmax (1.0, juce::jmin (hostRate, x)));

    for (auto& reducer : lofiReducers)
        reducer.setTargetRate ((double) rate);

    const auto t = std::tan ((float) (rate / 3) * pi / (float) hostRate);
    for (auto& filter : lofiLowPassFilters)
        setFirstOrderLowPass (*filter.coefficients, t);
}

void CorvidAudioProcessor::glideBarMeterToRest() noexcept
{
    barMeterSmoother.setTargetValue (1.0f);
    barMeterValue.exchange (barMeterSmoother.getNextValue());
}

void CorvidAudioProcessor::publishSilentMeters() noexcept
{
    meterLeft.level.exchange (0.0f);
    meterRight.level.exchange (0.0f);
    meterLeft.auxLevel.exchange (0.0f);
    meterRight.auxLevel.exchange (0.0f);
}

//==============================================================================
void CorvidAudioProcessor::selectType (const BlockParameters& p) noexcept
{
    if (! typeSelectionStarted)
    {
        typeSelectionDirty = true;
        typeSelectionStarted = true;
    }

    for (int t = 0; t < ModelBank::numTypes; ++t)
    {
        const auto on = p.switchOn ((RawParameter) (typeA + t));
        if (on != lastTypeStates[(size_t) t])
        {
            typeSelectionDirty = true;
            lastTypeStates[(size_t) t] = on;
        }
    }

    if (! typeSelectionDirty)
        return;

    typeSelectionDirty = false;
    const auto type = p.firstTypeOn();
    if (type == ModelBank::numTypes)
        return;

    const auto slot = (size_t) (ModelBank::firstTypeSlot + type);
    nextModels = { &modelBanks[0][slot], &modelBanks[1][slot] };

    if (modelActive && currentModels[0] != nullptr)
    {
        sampleFadeActive = true;
        sampleFadePosition = 0;
    }

    crossfadeCountdown.exchange (crossfadeBlocks);
    modelActive = true;
}

void CorvidAudioProcessor::setInputGainTargets (const BlockParameters& p) noexcept
{
    driveGain.setGainLinear (p[drive]);
    inputGain.setGainDecibels (p[intrim]);
}

void CorvidAudioProcessor::applyInputGains (juce::dsp::AudioBlock<float>& block, const BlockParameters& p) noexcept
{
    setInputGainTargets (p);

    juce::dsp::ProcessContextReplacing<float> context (block);
    inputGain.process (context);
    driveGain.process (context);
}

/** Quantise, hold and smooth, sample by sample across both channels. */
void CorvidAudioProcessor::processLofi (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = juce::jmin (getTotalNumOutputChannels() >= 2 ? 2 : 1, buffer.getNumChannels());

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        std::array<float, 2> x {};
        for (int ch = 0; ch < numChannels; ++ch)
        {
            x[(size_t) ch] = DspFunctions::quantiseToLofiStep (buffer.getSample (ch, i));
        }
        for (int ch = 0; ch < numChannels; ++ch)
            x[(size_t) ch] = lofiReducers[(size_t) ch].processSample (x[(size_t) ch]);
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.setSample (ch, i, lofiLowPassFilters[(size_t) ch].processSample (x[(size_t) ch]));
    }
}

/** Soft clip scaled by "Dust": unity for small signals, limited to +-1/Dust for large ones. */
void CorvidAudioProcessor::processDrive (juce::dsp::AudioBlock<float>& oversampled, const BlockParameters& p) noexcept
{
    const auto dust = p[sdrive];
    const auto makeup = (float) (1.0 / ((double) (dust - 1.0f) + 1.0));
    const auto numChannels = getTotalNumOutputChannels() >= 2 ? juce::jmin ((size_t) 2, oversampled.getNumChannels()) : (size_t) 1;

    for (size_t ch = 0; ch < numChannels; ++ch)
    {
        const auto& shaper = waveShaperFunctions[ch];
        auto* samples = oversampled.getChannelPointer (ch);
        for (size_t i = 0; i < oversampled.getNumSamples(); ++i)
            samples[i] = shaper.functionToUse (samples[i] * dust) * makeup;
    }
}

void CorvidAudioProcessor::processModels (juce::dsp::AudioBlock<float>& oversampled, const BlockParameters& p) noexcept
{
    const auto numSamples = (int) oversampled.getNumSamples();

    for (size_t ch = 0; ch < juce::jmin ((size_t) 2, oversampled.getNumChannels()); ++ch)
    {
        auto* slot = currentModels[ch];
        if (slot == nullptr)
            continue;

        auto* samples = oversampled.getChannelPointer (ch);
        if (modelIsConditioned)
            slot->processConditioned (samples, p[drive], samples, numSamples);
        else
            slot->processUnconditioned (samples, samples, numSamples);
    }
}

void CorvidAudioProcessor::processOutputFilters (juce::AudioBuffer<float>& buffer, juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numChannels = juce::jmin (block.getNumChannels(), (size_t) buffer.getNumChannels());
    auto channels = block.getSubsetChannelBlock (0, numChannels);

    highPassFilter.process (channels);
    lowPassFilter.process (channels);
}

//==============================================================================
/** Mean RMS over the input channels. */
float CorvidAudioProcessor::barMeterLevelOf (const juce::AudioBuffer<float>& buffer) const noexcept
{
    const auto numInputs = getTotalNumInputChannels();
    float sum = 0.0f;
    for (int ch = 0; ch < numInputs; ++ch)
        sum += channelLevel (buffer, ch);
    return numInputs > 0 ? sum / (float) numInputs : 0.0f;
}

/** The bar shows how hard the model stage works: output level against a steep power of the input level,
    on a decibel scale bent by a curve that follows "Drive" and "Input Adj". */
void CorvidAudioProcessor::updateBarMeter (const juce::AudioBuffer<float>& buffer) noexcept
{
    barMeterOutputLevel = barMeterLevelOf (buffer);
    const auto reading = DspFunctions::readBarMeter (barMeterInputLevel, barMeterOutputLevel, barMeterExponent);

    // Below 0 dB the curve has no real value: the bar heads for rest and the last target stays the reference.
    if (reading.decibels < 0.0)
    {
        glideBarMeterToRest();
        return;
    }

    if (reading.decibels > 0.0)
    {
        // Restart from the published value each block, so the bar covers 1/N of its remaining way per block.
        const auto distance = std::abs (reading.target - barMeterTarget) * 0.0097f + 0.0003f;
        barMeterSmoother.reset ((int) std::floor ((double) distance * preparedSampleRate));
        barMeterSmoother.setCurrentAndTargetValue (barMeterValue.load());
        barMeterSmoother.setTargetValue (reading.target);
        barMeterValue.exchange (barMeterSmoother.getNextValue());
    }
    else
    {
        glideBarMeterToRest();
    }

    barMeterTarget = reading.target;
}

//==============================================================================
/** What the smoothers head for, in the order of equaliserSmoothers(): the three band gains as linear gains, then
    the low and high frequencies in Hz. */
std::array<float, 5> CorvidAudioProcessor::equaliserTargets (const BlockParameters& p) const noexcept
{
    return { std::pow (10.0f, p[lowShelfGain] / 20.0f), std::pow (10.0f, p[midGain] / 20.0f),
             std::pow (10.0f, p[highShelfGain] / 20.0f), p[lowShelfFreq], p[highShelfFreq] };
}

void CorvidAudioProcessor::processEqualiser (juce::AudioBuffer<float>& buffer, const BlockParameters& p) noexcept
{
    const auto sampleRate = (float) preparedSampleRate;
    const auto nyquistGuard = 0.45f * sampleRate; // keeps the bands' tangents away from pi/2 at low host rates

    const auto targets = equaliserTargets (p);
    const auto smoothers = equaliserSmoothers();
    for (size_t i = 0; i < smoothers.size(); ++i)
        smoothers[i]->setTargetValue (targets[i]);

    lowShelfQ = 0.3f;
    highShelfQ = 0.3f;

    const auto numChannels = juce::jmin (getTotalNumOutputChannels() >= 2 ? 2 : 1, buffer.getNumChannels());

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto highGain = highShelfGainSmoother.getNextValue();
        const auto lowGain = lowShelfGainSmoother.getNextValue();
        const auto midGainValue = midGainSmoother.getNextValue();
        const auto highFrequency = highShelfFreqSmoother.getNextValue();
        const auto lowFrequency = lowShelfFreqSmoother.getNextValue();

        lowShelfFilter.setParameters (juce::jmin (lowFrequency, nyquistGuard), lowShelfQ, lowGain);
        highShelfFilter.setParameters (juce::jmin (highFrequency, nyquistGuard), highShelfQ, highGain);
        midPeakFilter.setParameters (juce::jmin (1000.0f, nyquistGuard), 0.2f, midGainValue);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto x = buffer.getSample (ch, i);
            x = lowShelfFilter.processSample (ch, x);
            x = midPeakFilter.processSample (ch, x);
            x = highShelfFilter.processSample (ch, x);
            buffer.setSample (ch, i, x);
        }
    }
}

//==============================================================================
/** Moves between model pairs without a click: the first 512 samples after a change go on as they were, two
    blocks fade out, one silent block warms up and installs the new pair, and five blocks fade back in. The gain
    moves sample by sample along raised cosines, so no block boundary steps. */
void CorvidAudioProcessor::processCrossfade (juce::AudioBuffer<float>& buffer, const BlockParameters& p) noexcept
{
    if (sampleFadeActive && sampleFadePosition < sampleFadeLength)
    {
        holdThroughSampleFade (buffer);
        return;
    }

    const auto countdown = crossfadeCountdown.load();
    if (countdown <= 0)
        return;

    if (countdown == swapBlock)
    {
        swapModelPair (buffer, p);
    }
    else
    {
        // A change that interrupts a fade fades out from where that fade had got to.
        if (countdown == crossfadeBlocks)
            fadeOutStartGain = crossfadeGain;
        if (countdown == swapBlock - 1)
            setHighPassCorner (highPass10Hz);

        applyCrossfadeEnvelope (buffer, countdown, countdown > swapBlock ? fadeOutStartGain : 1.0f);
    }

    --crossfadeCountdown;
}

/** The block of a change is still the old pair's and continues what was just heard, so it keeps the level the
    cross-fade is at (full level unless the change interrupts a fade). The position runs on across blocks shorter
    than 512 samples. */
void CorvidAudioProcessor::holdThroughSampleFade (juce::AudioBuffer<float>& buffer) noexcept
{
    buffer.applyGain (crossfadeGain);

    sampleFadePosition += juce::jmin (sampleFadeLength - sampleFadePosition, buffer.getNumSamples());
    if (sampleFadePosition >= sampleFadeLength)
    {
        sampleFadeActive = false;
        sampleFadePosition = 0;
    }
}

void CorvidAudioProcessor::applyCrossfadeEnvelope (juce::AudioBuffer<float>& buffer, int countdown, float scale) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    for (int i = 0; i < numSamples; ++i)
    {
        const auto gain = scale * DspFunctions::crossfadeEnvelope (countdown, (float) (i + 1) / (float) numSamples);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.getWritePointer (ch)[i] *= gain;
    }

    crossfadeGain = scale * DspFunctions::crossfadeEnvelope (countdown, 1.0f);
}

void CorvidAudioProcessor::swapModelPair (juce::AudioBuffer<float>& buffer, const BlockParameters& p) noexcept
{
    buffer.clear();
    crossfadeGain = 0.0f;

    if (nextModels[0] == nullptr || nextModels[1] == nullptr)
        return;

    warmUpModelPair (*nextModels[0], *nextModels[1], p[drive]);
    currentModels = nextModels;
    modelIsConditioned = currentModels[0]->inputSize >= 2;

    // The fresh pair may start with a small offset; a lower corner for one block lets it settle without a thump.
    setHighPassCorner (highPass5Hz);
}

void CorvidAudioProcessor::setHighPassCorner (const std::array<double, 5>& coefficients) noexcept
{
    std::copy (coefficients.begin(), coefficients.end(), highPassFilter.state->getRawCoefficients());
}

//==============================================================================
/** Keeps a slow estimate of how much the chain changed the level, averaged over windows of 200 blocks of the
    host's audio (the silent pre-roll is not counted). */
void CorvidAudioProcessor::accountLevels (float inputLevel, const juce::AudioBuffer<float>& buffer) noexcept
{
    if (runningPreRoll)
        return;

    const auto inDb = juce::Decibels::gainToDecibels (inputLevel);
    const auto outDb = juce::Decibels::gainToDecibels (meanChannelLevel (buffer));

    autoGainInputSum += inDb;
    autoGainOutputSum += outDb;

    if (++autoGainBlockCount >= autoGainWindowBlocks)
    {
        const auto measured = autoGainInputSum / (float) autoGainWindowBlocks - autoGainOutputSum / (float) autoGainWindowBlocks;
        autoGainCompensation += (measured - autoGainCompensation) * autoGainSmoothing;
        autoGainInputSum = 0.0f;
        autoGainOutputSum = 0.0f;
        autoGainBlockCount = 0;
    }
}

void CorvidAudioProcessor::setOutputGainTargets (const BlockParameters& p) noexcept
{
    const auto mix = p.mix();
    const auto autoGainOn = p.switchOn (autoGainSwitch);
    const auto offset = typeLevelOffsets[p.firstTypeOn()];

    dryGain.setGainLinear (1.0f - mix);
    if (autoGainOn)
        autoGain.setGainLinear (juce::Decibels::decibelsToGain (offset - juce::Decibels::gainToDecibels (std::pow (p[drive], 0.9f))
                                                                + 1.2f * autoGainCompensation));
    else
        autoGain.setGainLinear (juce::Decibels::decibelsToGain (juce::Decibels::gainToDecibels (p[drive])));
    outputGain.setGainLinear (autoGainOn ? p[outputLevel] : p[outputLevel] + 0.5f);
    wetGain.setGainLinear (mix);
    outputTrimGain.setGainDecibels (p[outtrim]);
}

void CorvidAudioProcessor::applyOutputGains (juce::dsp::AudioBlock<float>& block, juce::dsp::AudioBlock<float>& dryBlock,
                                             const BlockParameters& p) noexcept
{
    setOutputGainTargets (p);

    juce::dsp::ProcessContextReplacing<float> wet (block);
    wetGain.process (wet);
    outputGain.process (wet);
    autoGain.process (wet);

    juce::dsp::ProcessContextReplacing<float> dry (dryBlock);
    dryGain.process (dry);

    block.add (dryBlock); // over the channels and samples the two blocks share

    outputTrimGain.process (wet);
}

/** Each meter shows seven times the RMS of the output over the last 300 ms; a mono output shows on both. */
void CorvidAudioProcessor::publishLevelMeters (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto rightChannel = getTotalNumOutputChannels() >= 2 ? 1 : 0;

    const std::pair<int, MeterValue*> meters[] = { { 0, &meterLeft }, { rightChannel, &meterRight } };
    for (size_t m = 0; m < 2; ++m)
    {
        const auto [channel, meter] = meters[m];
        auto& history = levelHistories[2 + m];
        history.push (channel < buffer.getNumChannels() ? buffer.getReadPointer (channel) : nullptr, buffer.getNumSamples());
        meter->level.exchange (7.0f * std::sqrt (history.meanSquare()));
    }
}

//==============================================================================
/** The output decays on after the input stops: the 10 Hz high-pass and some types' own release. The slowest
    decay to -120 dBFS measured after pink noise was 0.32 s (type G at full drive, 96 kHz), and 0.40 s with both
    trims, "Output" and the low shelf at their tops; this covers both. */
double CorvidAudioProcessor::getTailLengthSeconds() const { return 0.5; }
bool CorvidAudioProcessor::acceptsMidi() const { return false; }
bool CorvidAudioProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* CorvidAudioProcessor::createEditor()
{
    return new CorvidAudioProcessorEditor (*this);
}

bool CorvidAudioProcessor::hasEditor() const { return true; }

int CorvidAudioProcessor::getNumPrograms() { return 1; }
int CorvidAudioProcessor::getCurrentProgram() { return 0; }
void CorvidAudioProcessor::setCurrentProgram (int) {}
const juce::String CorvidAudioProcessor::getProgramName (int) { return {}; }
void CorvidAudioProcessor::changeProgramName (int, const juce::String&) {}

void CorvidAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The parameters' own values and a copy of the preset properties: a host saving on its own thread then
    // neither writes into the state tree (as the framework's copy does, bringing pending values into it) nor
    // reads the tree while the message thread changes it.
    const auto currentValue = [this] (const juce::RangedAudioParameter& parameter)
    { return valueTreeState->getRawParameterValue (parameter.paramID)->load(); };

    juce::MemoryOutputStream stream (destData, false);
    HostStateSanitiser::withParameterValues (presetManager->presetPropertiesOfState(), getParameters(), currentValue)
        .writeToStream (stream);
}

void CorvidAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Host state and preset files are outside input: the framework's reader only sees bytes that cannot make
    // it recurse or allocate without bound, and the parameters only see the values they can hold.
    if (sizeInBytes <= 0 || ! ValueTreeStreamCheck::isSafeToRead (data, (size_t) sizeInBytes))
        return;

    juce::MemoryInputStream stream (data, (size_t) sizeInBytes, false);
    const auto tree = juce::ValueTree::readFromStream (stream);

    // Anything but our own state (another product's tree, garbage that happens to parse) is ignored
    // like unreadable bytes, so a wrong blob cannot replace the whole state.
    if (! tree.hasType (stateType))
        return;

    const ProcessorPresetManager::ScopedRestore restore (*presetManager);
    valueTreeState->replaceState (HostStateSanitiser::sanitise (tree, getParameters()));
}

bool CorvidAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return out == layouts.getMainInputChannelSet();
}
