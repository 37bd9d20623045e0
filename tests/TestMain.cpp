#include "TemporaryHome.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// JUCE needs its message manager for parameter trees, timers and components; editor tests render headless.
// Every processor writes its default preset under the user's folders: this run gets a home of its own.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    return RUN_ALL_TESTS();
}
