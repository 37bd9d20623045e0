#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
/** The built bundle, as CTest passes it; a host would find the same bundle in ~/.vst3. */
juce::File builtBundle()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("CARVELLE_VST3", {}));
}

class HostTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, builtBundle().getFullPathName());
        ASSERT_EQ (found.size(), 1) << "no plug-in in " << builtBundle().getFullPathName();
        description = *found[0];
    }

    static std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, 48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    static inline juce::VST3PluginFormat format;
    static inline juce::PluginDescription description;
};

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
}
} // namespace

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
    ASSERT_EQ (parameters.size(), 25);

    const char* names[] = { "Input Adj", "Output Adj", "Dry Mix", "Drive", "Output", "Lo-Fi", "Dust",
                            "Low Shelf Freq", "High Shelf Freq", "Low Shelf Filter", "Mid Filter", "High Shelf Filter",
                            "Drive On/Off", "Lofi On/Off", "Power Switch", "AUTOGAIN", "Type A", "Type B", "Type C",
                            "Type D", "Type E", "Type F", "Type G", "Type H" };
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ (parameters[i]->getName (100), names[i]);

    EXPECT_TRUE (parameters[24]->getName (100).containsIgnoreCase ("bypass"));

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
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layoutOf (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo())));
}

TEST_F (HostTest, StateSavedThroughTheHostRestoresIntoASecondInstance)
{
    auto first = createInstance();
    ASSERT_NE (first, nullptr);
    auto* inputAdj = parameterNamed (*first, "Input Adj");
    auto* typeE = parameterNamed (*first, "Type E");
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
