#pragma once

#include <juce_graphics/juce_graphics.h>

class DisplayFont;

/** The type screens: one 432 x 224 picture per type, naming its character and sketching what it
    does. Each is transparent where the bar meter shows through it. */
namespace ScreenArt
{
    juce::Image typeScreen (const DisplayFont& font, int typeIndex);

    /** The amber-on-black glass the screens are drawn on; the background shows it when no type is
        selected, so both must match. */
    void paintGlass (juce::Graphics& g, juce::Rectangle<int> area);

    /** The faint light the glass catches from the upper left, laid over whatever it shows. */
    void paintGlassReflection (juce::Graphics& g, juce::Rectangle<int> area);
}
