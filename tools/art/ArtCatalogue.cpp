#include "ArtCatalogue.h"
#include "ArtStyle.h"
#include "BackgroundArt.h"
#include "ButtonArt.h"
#include "KnobArt.h"
#include "MeterArt.h"
#include "ScreenArt.h"

std::vector<ArtResource> makeArtCatalogue (const DisplayFont& font)
{
    using C = PngColourType;
    using Icon = ButtonArt::PresetIcon;
    auto preset = [] (Icon icon) { return [icon] { return ButtonArt::presetButton (icon); }; };

    std::vector<ArtResource> catalogue {
        { "Carvelle_BG.png", C::rgb, 1, [&font] { return BackgroundArt::render (font); } },
    };

    for (int type = 0; type < 8; ++type)
    {
        const auto letter = juce::String::charToString ((juce::juce_wchar) ('A' + type));
        catalogue.push_back ({ letter + "_scrn.png", C::rgba, 1, [&font, type] { return ScreenArt::typeScreen (font, type); } });
        catalogue.push_back ({ letter + "_button.png", C::rgba, 2, [&font, type] { return ButtonArt::typeButton (font, (juce::juce_wchar) ('A' + type)); } });
    }

    const std::vector<ArtResource> controls {
        { "AG_Button.png", C::rgba, 2, ButtonArt::autoGainButton },
        { "small_Button.png", C::rgba, 2, ButtonArt::lampButton },
        { "main_power_switch_133x63.png", C::rgba, 2, ButtonArt::powerSwitch },
        { "Save_60x60.png", C::indexed, 2, preset (Icon::save) },
        { "Delete_60x60.png", C::indexed, 2, preset (Icon::erase) },
        { "LeftPreset_60x60.png", C::indexed, 2, preset (Icon::previous) },
        { "RightPreset_60x60.png", C::indexed, 2, preset (Icon::next) },
        { "GRedx.png", C::rgba, 60, MeterArt::barStrip },
        { "VU.png", C::rgba, 27, MeterArt::ledStrip },
        { "clip_led.png", C::indexed, 1, MeterArt::clipLight },
        { "SL_ider.png", C::rgba, 59, FaderArt::faderStrip },
        { "B_Knob.png", C::rgba, 59, KnobArt::tealKnobStrip },
        { "YKnob.png", C::rgba, 59, KnobArt::orangeKnobStrip },
        { "SKnob.png", C::rgba, 60, KnobArt::silverKnobStrip },
        { "knob_bidirectional.png", C::indexed, 130, KnobArt::bidirectionalRingStrip },
        { "knob.png", C::indexed, 60, KnobArt::ringStrip },
        { "knob_reverse.png", C::indexed, 60, KnobArt::reverseRingStrip },
    };

    catalogue.insert (catalogue.end(), controls.begin(), controls.end());
    return catalogue;
}
