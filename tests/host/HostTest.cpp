/*
 * Tests that load the built bundle through the VST3 host fixture and check what a host sees: the
 * plug-in's description, its parameter list and texts, the bus layouts it accepts, state round
 * trips, the latency it reports at several rates, mono processing, and output timing when switched
 * off. Each test makes its own fresh instances with createInstance and drives them with sineBlock,
 * whose phase counter is passed by reference so consecutive blocks continue one unbroken sine.
 */
#include "HostTestSupport.h"

using namespace HostTestSupport;

TEST_F (HostTest, DescribesItselfAsCarvelleByHelmwick)
{
    EXPECT_EQ (description.name, "Carvelle");
    EXPECT_EQ (description.manufacturerName, "Helmwick");
    EXPECT_EQ (description.category, "Fx|Dynamics");
    EXPECT_EQ (description.version, "1.2.0");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST_F (HostTest, ShowsTwentyFourParametersAndTheWrappersBypass)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    const auto& parameters = instance->getParameters();
    // Twenty-four of the plug-in's own parameters plus one bypass parameter at the end, which is
    // checked separately below.
    ASSERT_EQ (parameters.size(), 25);

    // Matched index by index, so this list must follow the plug-in's parameter order exactly.
    const char* names[] = { "Input Adj", "Output Adj", "Dry Mix", "Drive", "Output", "Lo-Fi", "Dust",
                            "Low Shelf Freq", "High Shelf Freq", "Low Shelf Filter", "Mid Filter", "High Shelf Filter",
                            "Drive On/Off", "Lofi On/Off", "Power Switch", "AUTOGAIN", "Type A", "Type B", "Type C",
                            "Type D", "Type E", "Type F", "Type G", "Type H" };
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ (parameters[i]->getName (100), names[i]);

    EXPECT_TRUE (parameters[24]->getName (100).containsIgnoreCase ("bypass"));

    // Each entry gives a parameter name, its expected label and its default value as text;
    // parameters are looked up by name, so the order of entries does not matter.
    const std::tuple<const char*, const char*, const char*> texts[] = {
        { "Input Adj", "intrimKnob", "0.0" },
        { "Dry Mix", "drymixKnob", "100.000" },
        { "Drive", "driveKnob", "0.0500" },
        { "Lo-Fi", "reduxKnob", "0.0100" },
        { "Low Shelf Freq", "LFFreqKnob", "160" },
        { "Power Switch", "powerButton", "On" },
        { "Type B", "typeBbutton", "Off" },
    };
    for (const auto& [name, label, text] : texts)
    {
        auto* parameter = parameterNamed (*instance, name);
        ASSERT_NE (parameter, nullptr) << name;
        EXPECT_EQ (parameter->getLabel(), label);
        EXPECT_EQ (parameter->getCurrentValueAsText(), text) << name;
    }
}

TEST_F (HostTest, AcceptsStereoAndMonoButNotMixedLayouts)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    const auto layoutOf = [] (juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    };

    EXPECT_TRUE (instance->setBusesLayout (layoutOf (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono())));
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 1);
    EXPECT_TRUE (instance->setBusesLayout (layoutOf (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo())));
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 2);
    // checkBusesLayoutSupported only asks and changes nothing, so the stereo layout set above
    // stays in place.
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layoutOf (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo())));
}

TEST_F (HostTest, StateSavedThroughTheHostRestoresIntoASecondInstance)
{
    auto first = createInstance();
    ASSERT_NE (first, nullptr);
    auto* inputAdj = parameterNamed (*first, "Input Adj");
    auto* typeE = parameterNamed (*first, "Type E");
    // Values are normalised 0 to 1; the second instance is then checked through its value texts,
    // which tests the restored values rather than the raw state bytes.
    inputAdj->setValueNotifyingHost (0.75f);
    typeE->setValueNotifyingHost (1.0f);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto second = createInstance();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (parameterNamed (*second, "Input Adj")->getCurrentValueAsText(), "6.0");
    EXPECT_EQ (parameterNamed (*second, "Type E")->getCurrentValueAsText(), "On");
}

TEST_F (HostTest, PreparesAtCommonRatesAndReportsTheOversamplingLatency)
{
    // Each case pairs a sample rate with whether a non-zero latency is expected there; at 96 kHz
    // none is.
    const std::pair<double, bool> cases[] = { { 44100.0, true }, { 48000.0, true }, { 96000.0, false } };

    for (const auto& [sampleRate, hasLatency] : cases)
    {
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (sampleRate, 512);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200); // the latency news reaches a host asynchronously
        EXPECT_EQ (instance->getLatencySamples() > 0, hasLatency) << sampleRate;

        int phase = 0;
        juce::MidiBuffer midi;
        auto block = sineBlock (2, 512, sampleRate, phase);
        // Only the last of these 20 blocks is checked, so the earlier ones let the latency pass
        // and the output settle.
        for (int b = 0; b < 20; ++b)
        {
            block = sineBlock (2, 512, sampleRate, phase);
            instance->processBlock (block, midi);
        }
        EXPECT_TRUE (isFiniteAndAudible (block)) << sampleRate;
        instance->releaseResources();
    }
}

TEST_F (HostTest, ProcessesMonoAudio)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (instance->setBusesLayout (mono));
    instance->prepareToPlay (48000.0, 256);

    int phase = 0;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block;
    // 40 blocks of 256 samples, and only the last is checked, as in the stereo test.
    for (int b = 0; b < 40; ++b)
    {
        block = sineBlock (1, 256, 48000.0, phase);
        instance->processBlock (block, midi);
    }
    EXPECT_TRUE (isFiniteAndAudible (block));
}

TEST_F (HostTest, RestoredStateGivesTheSameSound)
{
    auto first = createInstance();
    ASSERT_NE (first, nullptr);
    parameterNamed (*first, "Type D")->setValueNotifyingHost (1.0f);
    parameterNamed (*first, "Type A")->setValueNotifyingHost (0.0f);
    parameterNamed (*first, "Drive")->setValueNotifyingHost (0.4f);
    parameterNamed (*first, "Mid Filter")->setValueNotifyingHost (0.7f);
    parameterNamed (*first, "Drive On/Off")->setValueNotifyingHost (1.0f);

    juce::MemoryBlock state;
    first->getStateInformation (state);

    // Two fresh instances given the same state must sound the same from their first sample.
    first = createInstance();
    auto second = createInstance();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    // The state is set before prepareToPlay, as a host restoring a session would do.
    for (auto* instance : { first.get(), second.get() })
    {
        instance->setStateInformation (state.getData(), (int) state.getSize());
        instance->prepareToPlay (48000.0, 512);
    }

    // Two separate phase counters give both instances identical input, so ASSERT_EQ can demand
    // exactly equal floats.
    int phaseA = 0, phaseB = 0;
    juce::MidiBuffer midi;
    for (int b = 0; b < 30; ++b)
    {
        auto a = sineBlock (2, 512, 48000.0, phaseA);
        auto c = sineBlock (2, 512, 48000.0, phaseB);
        first->processBlock (a, midi);
        second->processBlock (c, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (a.getSample (ch, i), c.getSample (ch, i)) << "block " << b;
    }
}

// A host compensates the latency the plug-in reports by playing its track that much later. Switched off by its
// own power switch or by the host's bypass, the plug-in must hold the audio back by the same amount, or the
// track is heard early (it was: the input, bit for bit, 49 samples early).
TEST_F (HostTest, SwitchedOffOrBypassedTheTrackStaysInTime)
{
    for (const juce::String switchName : { "Bypass", "Power Switch" })
    {
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (48000.0, 512);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        // Read only after the dispatch loop has run, so the host has already heard about the
        // latency.
        const auto latency = (size_t) instance->getLatencySamples();
        ASSERT_GT (latency, 0u);

        auto* offSwitch = switchName == "Bypass" ? instance->getBypassParameter() : parameterNamed (*instance, switchName);
        ASSERT_NE (offSwitch, nullptr) << switchName;

        // The fixed seed makes the noise repeat from run to run, and inputs keeps every sample fed
        // in on each channel so the output can be compared with the input shifted back by the
        // latency.
        juce::Random random (3);
        std::array<std::vector<float>, 2> inputs;
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        for (size_t b = 0; b < 7; ++b)
        {
            // Switched off at the start of block 4, sample 2048, after four blocks have run with
            // the plug-in on; the bypass turns on at 1, while the power switch turns off at 0.
            if (b == 4)
                offSwitch->setValueNotifyingHost (switchName == "Bypass" ? 1.0f : 0.0f);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                {
                    block.setSample (ch, i, random.nextFloat() - 0.5f);
                    inputs[(size_t) ch].push_back (block.getSample (ch, i));
                }
            instance->processBlock (block, midi);

            // Only the blocks from the switch onward are compared. With a latency of 49, block 4
            // sample 0 must equal input sample 4*512+0-49 = 1999; this index stays non-negative
            // only while the latency is at most 2048.
            if (b < 4)
                continue;
            for (int ch = 0; ch < 2; ++ch)
                for (size_t i = 0; i < 512; ++i)
                    ASSERT_EQ (block.getSample (ch, (int) i), inputs[(size_t) ch][b * 512 + i - latency])
                        << switchName << ", block " << b << ", channel " << ch << ", sample " << i;
        }
    }
}
