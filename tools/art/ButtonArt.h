#pragma once

#include <juce_graphics/juce_graphics.h>

class DisplayFont;

/** The two-frame buttons: the upper frame is "off" (or released), the lower one "on" (or held
    down). Their artwork leaves transparent margins where the editor lets neighbours overlap. */
namespace ButtonArt
{
    /** 129 x 212: a keycap with the type's letter; lit amber when on. */
    juce::Image typeButton (const DisplayFont& font, juce::juce_wchar letter);

    /** 101 x 210: the auto-gain push button; its ring lights when on. */
    juce::Image autoGainButton();

    /** 101 x 210, shown at 33 x 35: a jewel lamp, dark when off and glowing when on. */
    juce::Image lampButton();

    /** 133 x 126, shown at 88 x 42: a slide switch, thumb left when off and right (lit) when on. */
    juce::Image powerSwitch();

    enum class PresetIcon { save, erase, previous, next };

    /** 60 x 120: a small key with its symbol, pressed in the lower frame. */
    juce::Image presetButton (PresetIcon icon);
}
