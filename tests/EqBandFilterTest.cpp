/*
 * Measures EqBandFilter's steady-state gain by sending a sine through one band and comparing
 * output power with input power, then checks that unity gain passes the signal unchanged and that
 * each channel keeps its own state1 and state2.
 */
#include "processor/EqBandFilter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Every test prepares the band at 48 kHz, so cutoffs and test frequencies are in Hz at this rate.
constexpr double sampleRate = 48000.0;

/** Steady-state gain in dB of a sine through a band with fixed settings. */
double steadyGainDb (EqBandFilter::Shape shape, float cutoff, float q, float gainDb, double frequency)
{
    EqBandFilter band (shape);
    band.prepare ({ sampleRate, 512, 1 });
    // The gain is passed as linear amplitude: 15 dB becomes 10^0.75, about 5.62, and -15 dB about
    // 0.178.
    band.setParameters (cutoff, q, std::pow (10.0f, gainDb / 20.0f));

    // The first half second (24,000 samples) is thrown away so the filter's start-up transient
    // does not enter the measurement.
    const auto settle = (int) sampleRate / 2;
    const auto measure = (int) sampleRate / 2;
    double inSquares = 0.0, outSquares = 0.0;

    for (int i = 0; i < settle + measure; ++i)
    {
        // The phase is computed from the sample index in double precision, so no error builds up
        // over 48,000 samples.
        const auto x = (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate);
        const auto y = band.processSample (0, x);
        if (i >= settle)
        {
            inSquares += (double) x * x;
            outSquares += (double) y * y;
        }
    }
    // These are ratios of squared samples, so 10 * log10 gives dB; equal powers give 0 dB.
    return 10.0 * std::log10 (outSquares / inSquares);
}

struct ResponseCase
{
    const char* band;
    EqBandFilter::Shape shape;
    float cutoff, q, gainDb;
    double frequency, expectedDb;
};
} // namespace

TEST (EqBandFilter, SteadyStateResponses)
{
    using Shape = EqBandFilter::Shape;
    // Each band is checked at its cutoff, where the full set gain appears, and at points on either
    // side; every expectation must hold within 0.1 dB.
    const ResponseCase cases[] = {
        { "mid +15", Shape::bell, 1000.0f, 0.2f, 15.0f, 1000.0, 15.0 },
        { "mid +15", Shape::bell, 1000.0f, 0.2f, 15.0f, 300.0, 10.4 },
        { "mid +15", Shape::bell, 1000.0f, 0.2f, 15.0f, 3000.0, 11.0 },
        { "mid +15", Shape::bell, 1000.0f, 0.2f, 15.0f, 100.0, 3.7 },
        { "mid +15", Shape::bell, 1000.0f, 0.2f, 15.0f, 10000.0, 2.9 },
        { "mid +15", Shape::bell, 1000.0f, 0.2f, 15.0f, 20000.0, 0.18 }, // the bilinear bell, solved by hand: 0.178 dB
        { "high +15 at 5 kHz", Shape::bell, 5000.0f, 0.3f, 15.0f, 5000.0, 15.0 },
        { "high +15 at 5 kHz", Shape::bell, 5000.0f, 0.3f, 15.0f, 2500.0, 11.7 },
        { "high +15 at 5 kHz", Shape::bell, 5000.0f, 0.3f, 15.0f, 10000.0, 10.9 },
        { "high +15 at 5 kHz", Shape::bell, 5000.0f, 0.3f, 15.0f, 20000.0, 1.8 },
        { "low -15 at 160 Hz", Shape::lowShelf, 160.0f, 0.3f, -15.0f, 20.0, -14.0 },
        { "low -15 at 160 Hz", Shape::lowShelf, 160.0f, 0.3f, -15.0f, 160.0, -7.5 },
        { "low -15 at 160 Hz", Shape::lowShelf, 160.0f, 0.3f, -15.0f, 500.0, -3.7 },
        { "low -15 at 160 Hz", Shape::lowShelf, 160.0f, 0.3f, -15.0f, 2000.0, -0.5 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (steadyGainDb (c.shape, c.cutoff, c.q, c.gainDb, c.frequency), c.expectedDb, 0.1)
            << c.band << " at " << c.frequency << " Hz";
}

TEST (EqBandFilter, UnityGainPassesTheSignal)
{
    for (auto shape : { EqBandFilter::Shape::lowShelf, EqBandFilter::Shape::bell })
    {
        EqBandFilter band (shape);
        band.prepare ({ sampleRate, 512, 2 });
        // A linear gain of 1.0 is 0 dB, so neither shape should change the signal at any cutoff.
        band.setParameters (700.0f, 0.3f, 1.0f);

        for (int i = 0; i < 2000; ++i)
        {
            const auto x = (float) std::sin (i * 0.37) * 0.8f;
            // Channel 1 of a two-channel band is used, so its state must work on its own; each
            // output must match its input within 1e-5.
            ASSERT_NEAR (band.processSample (1, x), x, 1.0e-5f) << i;
        }
    }
}

TEST (EqBandFilter, ChannelsKeepSeparateStates)
{
    EqBandFilter band (EqBandFilter::Shape::bell);
    band.prepare ({ sampleRate, 512, 2 });
    band.setParameters (1000.0f, 0.2f, 4.0f);

    for (int i = 0; i < 100; ++i)
        band.processSample (0, 1.0f);

    // Only channel 0 received input, so channel 1's state must still be zero while channel 0's has
    // moved.
    EXPECT_EQ (band.state1[1], 0.0f);
    EXPECT_EQ (band.state2[1], 0.0f);
    EXPECT_NE (band.state1[0], 0.0f);
}
