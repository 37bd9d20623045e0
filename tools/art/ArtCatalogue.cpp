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
    };

    auto strip = [] (const FilmStripSpec& spec, C colourType, std::function<juce::Image()> render)
    {
        return ArtResource { spec.fileName, colourType, spec.numFrames, std::move (render) };
    };

    const ArtResource strips[] {
        strip (FilmStrips::barMeter, C::rgba, MeterArt::barStrip),
        strip (FilmStrips::ledColumn, C::rgba, MeterArt::ledStrip),
        strip (FilmStrips::clipLight, C::indexed, MeterArt::clipLight),
        strip (FilmStrips::driveFader, C::rgba, FaderArt::faderStrip),
        strip (FilmStrips::tealKnob, C::rgba, KnobArt::tealKnobStrip),
        strip (FilmStrips::orangeKnob, C::rgba, KnobArt::orangeKnobStrip),
        strip (FilmStrips::silverKnob, C::rgba, KnobArt::silverKnobStrip),
        strip (FilmStrips::bidirectionalRing, C::indexed, KnobArt::bidirectionalRingStrip),
        strip (FilmStrips::ring, C::indexed, KnobArt::ringStrip),
        strip (FilmStrips::reverseRing, C::indexed, KnobArt::reverseRingStrip),
    };

    catalogue.insert (catalogue.end(), controls.begin(), controls.end());
    catalogue.insert (catalogue.end(), std::begin (strips), std::end (strips));
    return catalogue;
}
