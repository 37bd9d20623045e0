/*
 * Builds the list of image resources the art tool renders. Each entry pairs a film-strip spec's
 * file name and frame count with a PNG colour type and a render function that runs later. The list
 * follows a fixed order: the background, then a screen and a button for each of the eight types,
 * then the control buttons, then the meter, fader and knob strips. The background, screen and
 * type-button renderers capture the font by reference, so the DisplayFont must outlive every call
 * to a render function.
 */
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
    // Returns a factory that draws the preset button for the captured icon.
    auto preset = [] (Icon icon) { return [icon] { return ButtonArt::presetButton (icon); }; };

    // Copies only the file name and frame count from the spec; the colour type is chosen for each
    // entry.
    auto strip = [] (const FilmStripSpec& spec, C colourType, std::function<juce::Image()> render)
    {
        return ArtResource { spec.fileName, colourType, spec.numFrames, std::move (render) };
    };

    std::vector<ArtResource> catalogue {
        strip (Pictures::background, C::rgb, [&font] { return BackgroundArt::render (font); }),
    };

    // Screens and buttons alternate: type 0's screen, type 0's button, type 1's screen, and so on.
    for (int type = 0; type < 8; ++type)
    {
        catalogue.push_back (strip (Pictures::typeScreens[type], C::rgba, [&font, type] { return ScreenArt::typeScreen (font, type); }));
        catalogue.push_back (strip (ButtonImages::typeButtons[type], C::rgba,
                                    [&font, type] { return ButtonArt::typeButton (font, (juce::juce_wchar) ('A' + type)); }));
    }

    const std::vector<ArtResource> controls {
        strip (ButtonImages::autoGain, C::rgba, ButtonArt::autoGainButton),
        strip (ButtonImages::lamp, C::rgba, ButtonArt::lampButton),
        strip (ButtonImages::powerSwitch, C::rgba, ButtonArt::powerSwitch),
        strip (ButtonImages::savePreset, C::indexed, preset (Icon::save)),
        strip (ButtonImages::deletePreset, C::indexed, preset (Icon::erase)),
        strip (ButtonImages::previousPreset, C::indexed, preset (Icon::previous)),
        strip (ButtonImages::nextPreset, C::indexed, preset (Icon::next)),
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

    // Controls and then strips are appended after the type entries; the header promises the order
    // of the resource table, so reordering these inserts changes that order.
    catalogue.insert (catalogue.end(), controls.begin(), controls.end());
    catalogue.insert (catalogue.end(), std::begin (strips), std::end (strips));
    return catalogue;
}
