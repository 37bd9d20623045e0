#pragma once

#include <juce_graphics/juce_graphics.h>

/** The colours of the device. Everything is built around the warm dark greys of the preset popup,
    with teal, orange and silver for the knob families and amber for everything that lights up. */
namespace ArtColours
{
    const juce::Colour body { 0xff4b473d };
    const juce::Colour bodyDark { 0xff3d392e };
    const juce::Colour topBar { 0xff24211c };
    const juce::Colour topBarDark { 0xff191713 };
    const juce::Colour ink { 0xffebe2cb };        // printed labels
    const juce::Colour inkDim { 0xffa79e88 };
    const juce::Colour amber { 0xffffb23e };
    const juce::Colour amberDeep { 0xffe07b12 };
    const juce::Colour teal { 0xff2f9c98 };
    const juce::Colour orange { 0xffe2742a };
    const juce::Colour capGrey { 0xff4e4a41 };
}

/** One light for the whole device: above and a little to the left. Highlights sit towards it,
    shadows fall away from it. */
namespace Light
{
    /** Unit vector pointing from a surface towards the light, in screen coordinates (y down). */
    const juce::Point<float> towardsLight { -0.38f, -0.925f };

    /** Where a shadow cast by something `height` pixels above the surface lands. */
    juce::Point<int> shadowOffset (float height);

    /** A gradient across `area` from `lit` on the side facing the light to `shaded` on the other. */
    juce::ColourGradient across (juce::Rectangle<float> area, juce::Colour lit, juce::Colour shaded);
}

/** The display font: the embedded TrueType face, used for every label the artwork prints. */
class DisplayFont
{
public:
    explicit DisplayFont (const juce::File& fontFile);

    bool isValid() const noexcept { return typeface != nullptr; }

    /** `tracking` is extra space between letters as a fraction of the height; wide spacing gives
        the engraved-panel look. */
    juce::Font withHeight (float height, float tracking = 0.0f) const;

private:
    juce::Typeface::Ptr typeface;
};

namespace Shapes
{
    juce::Path ellipse (juce::Rectangle<float> area);
    juce::Path circle (juce::Point<float> centre, float radius);
    juce::Path roundedBox (juce::Rectangle<float> area, float corner);
}

namespace Draw
{
    void dropShadow (juce::Graphics& g, const juce::Path& shape, float height, float strength);

    /** Darkens the inside of `shape` along the edges that face the light, as in a recess. */
    void innerShadow (juce::Graphics& g, const juce::Path& shape, float depth, float strength);

    /** A thin lit edge on the side towards the light and a dark one on the far side. */
    void bevelEdge (juce::Graphics& g, const juce::Path& shape, float thickness, float strength, bool raised);

    void glow (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour);

    /** Text printed on the panel: ink with a faint dark edge below it, as screen-printed lettering. */
    void printedText (juce::Graphics& g, const juce::Font& font, const juce::String& text,
                      juce::Rectangle<float> area, juce::Justification justification,
                      juce::Colour colour = ArtColours::ink);

    /** Deterministic fine grain over `area`, so large panels are not flat fills. */
    void grain (juce::Image& image, juce::Rectangle<int> area, float strength, juce::int64 seed);

    void screw (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle);

    /** A polished round bezel standing on the panel; returns its outline. */
    juce::Path metalBezel (juce::Graphics& g, juce::Rectangle<float> area);
}
