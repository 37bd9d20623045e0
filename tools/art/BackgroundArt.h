#pragma once

#include <juce_graphics/juce_graphics.h>

class DisplayFont;

/** The 926 x 1200 device the controls sit on: top bar, screen window, meter panel, fader slot,
    type-button panel and the curved knob panel, with every label printed in the display font. */
namespace BackgroundArt
{
    juce::Image render (const DisplayFont& font);
}
