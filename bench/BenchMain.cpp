#include "tests/TemporaryHome.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

// The processors built here write their default preset under the user's folders: keep it out of the real home.
int main (int argc, char** argv)
{
    const TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ::benchmark::Initialize (&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
