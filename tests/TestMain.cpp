#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// JUCE needs its message manager for parameter trees, timers and components; editor tests render headless.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    return RUN_ALL_TESTS();
}
