#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The 24 automatable parameters, in the order hosts list them. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
