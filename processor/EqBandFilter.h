#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** One equaliser band: a trapezoidal (topology-preserving) state-variable filter with a state pair per channel.

    Coefficients are cheap enough to recompute every sample from smoothed frequency and gain values, which keeps
    sweeps free of zipper noise. The band is a low shelf or a bell; the two differ only in how g and k are
    adjusted for the gain and in how the three outputs are mixed.
*/
class EqBandFilter
{
public:
    enum class Shape
    {
        lowShelf,
        bell
    };

    explicit EqBandFilter (Shape bandShape) noexcept : shape (bandShape) {}

    /** Sizes and clears the states and recomputes the coefficients for the new sample rate. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears every channel's state without resizing. */
    void reset() noexcept;

    /** Stores the band's settings and recomputes its coefficients; does nothing when they are unchanged. */
    void setParameters (float newCutoff, float newQ, float newGain) noexcept;

    float processSample (int channel, float x) noexcept;

    std::vector<float> state1, state2;
    float cutoff = 1000.0f;
    float q = 0.7071068f;
    float gain = 1.0f;
    float g = 0.0713587f;
    float k = 1.4142135f;
    float a = 1.0f;
    float sqrtA = 1.0f;
    float a1 = 0.9041522f;
    float a2 = 0.0645191f;
    float a3 = 0.0046040f;
    float ak = 1.3431833f;
    float kA = 1.4142135f;
    float aSquared = 1.0f;
    float invSampleRate = 1.0f / 44100.0f;

private:
    void updateMixCoefficients() noexcept;

    Shape shape;
};
