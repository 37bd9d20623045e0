/*
 * Renders the two-frame film strips for the device's buttons. Each public function hands
 * renderTwoStateStrip a lambda that paints one frame, given whether it is the on or pressed state,
 * at the size of the matching ButtonImages entry. Key-type buttons share one keycap painter and
 * draw an LED, letter or symbol on top of it. The round buttons and the power switch build their
 * own bezels, wells, glows and thumbs from the Draw helpers. A pressed keycap moves by (0.6, 2)
 * px, and whatever is printed on a cap is shifted by the same amount so it travels with the cap.
 */
#include "ButtonArt.h"
#include "ArtStyle.h"
#include "FilmStrip.h"
#include "editor/DesignLayout.h"

using namespace juce;

namespace
{
/** A keycap seen from above: a sloped skirt around a slightly dished top. Pressing it lowers the cap,
    so its shadow shortens and the whole cap moves away from the light. */
void paintKeycap (Graphics& g, Rectangle<float> area, float corner, bool pressed, Colour tint)
{
    // A pressed cap sinks 2 px and slides 0.6 px right, down and away from the light at the upper
    // left. Its shadow height shrinks from 4 to 1.5.
    const auto travel = pressed ? 2.0f : 0.0f;
    const auto cap = area.translated (travel * 0.3f, travel);
    const auto body = Shapes::roundedBox (cap, corner);

    Draw::dropShadow (g, body, pressed ? 1.5f : 4.0f, pressed ? 0.55f : 0.7f);

    g.setGradientFill (Light::across (cap, tint.brighter (pressed ? 0.15f : 0.35f), tint.darker (0.75f)));
    g.fillPath (body);

    // The dished top is inset by 7% of the width and 8% of the height on each side, about 7.2 and
    // 6.7 px on the 103 x 84 type key. It is nudged (-0.5, -1) towards the light, so more skirt
    // shows on the far side.
    const auto top = cap.reduced (cap.getWidth() * 0.07f, cap.getHeight() * 0.08f).translated (-0.5f, -1.0f);
    const auto topShape = Shapes::roundedBox (top, corner * 0.7f);
    g.setGradientFill (Light::across (top, tint.brighter (pressed ? 0.05f : 0.18f), tint.darker (pressed ? 0.3f : 0.2f)));
    g.fillPath (topShape);
    // The top gets a sunken bevel, as a dish, and the outer edge a raised one half a pixel inside
    // the cap.
    Draw::bevelEdge (g, topShape, 1.0f, 0.22f, false);
    Draw::bevelEdge (g, Shapes::roundedBox (cap.reduced (0.5f), corner), 1.0f, 0.3f, true);
}

void paintLedSlot (Graphics& g, Rectangle<float> slot, bool lit)
{
    // A pill, since the corner radius is half the slot height. When lit, a glow spreading 0.75 of
    // the slot width goes under a pale-to-deep amber fill; when unlit, the same inner pill is a
    // dull brown.
    const auto shape = Shapes::roundedBox (slot, slot.getHeight() * 0.5f);
    g.setColour (Colour (0xff17150f));
    g.fillPath (shape);

    if (lit)
    {
        Draw::glow (g, slot.getCentre(), slot.getWidth() * 0.75f, ArtColours::amber.withAlpha (0.35f));
        g.setGradientFill (ColourGradient::vertical (Colour (0xffffe2a3), slot.getY(), ArtColours::amberDeep, slot.getBottom()));
        g.fillPath (Shapes::roundedBox (slot.reduced (1.0f), slot.getHeight() * 0.5f));
    }
    else
    {
        g.setColour (Colour (0xff4a3a22));
        g.fillPath (Shapes::roundedBox (slot.reduced (1.0f), slot.getHeight() * 0.5f));
    }

    // The sunken bevel is applied in either state, so the slot always reads as set into the cap.
    Draw::bevelEdge (g, shape, 1.0f, 0.3f, false);
}

void paintLetter (Graphics& g, const Font& font, const String& text, Rectangle<float> area, bool lit)
{
    g.setFont (font);

    if (lit)
    {
        // Four copies offset 1 px left, right, up and down in translucent amber form a halo before
        // the bright letter is drawn over them.
        g.setColour (ArtColours::amber.withAlpha (0.25f));
        for (auto offset : { Point<float> (-1.0f, 0.0f), Point<float> (1.0f, 0.0f), Point<float> (0.0f, -1.0f), Point<float> (0.0f, 1.0f) })
            g.drawText (text, area + offset, Justification::centred, false);
        g.setColour (Colour (0xffffcf7a));
    }
    else
    {
        // An unlit letter gets a dark copy 1.5 px below it, like printed ink on a cap.
        g.setColour (Colours::black.withAlpha (0.5f));
        g.drawText (text, area.translated (0.0f, 1.5f), Justification::centred, false);
        g.setColour (ArtColours::ink.withAlpha (0.85f));
    }

    g.drawText (text, area, Justification::centred, false);
}

Path presetSymbol (ButtonArt::PresetIcon icon, Rectangle<float> box)
{
    Path p;

    switch (icon)
    {
        case ButtonArt::PresetIcon::previous:
            // Each triangle fills the whole box, pointing left for previous and right for next.
            p.addTriangle (box.getRight(), box.getY(), box.getRight(), box.getBottom(), box.getX(), box.getCentreY());
            break;
        case ButtonArt::PresetIcon::next:
            p.addTriangle (box.getX(), box.getY(), box.getX(), box.getBottom(), box.getRight(), box.getCentreY());
            break;
        case ButtonArt::PresetIcon::save:
        {
            // A floppy disk: body with a clipped corner, the shutter and the label cut out.
            const auto b = box;
            p.startNewSubPath (b.getX(), b.getY());
            p.lineTo (b.getRight() - b.getWidth() * 0.22f, b.getY());
            p.lineTo (b.getRight(), b.getY() + b.getHeight() * 0.22f);
            p.lineTo (b.getRight(), b.getBottom());
            p.lineTo (b.getX(), b.getBottom());
            p.closeSubPath();
            p.addRectangle (b.getX() + b.getWidth() * 0.26f, b.getY(), b.getWidth() * 0.4f, b.getHeight() * 0.3f);
            p.addRectangle (b.getX() + b.getWidth() * 0.16f, b.getY() + b.getHeight() * 0.5f, b.getWidth() * 0.68f, b.getHeight() * 0.36f);
            // Even-odd filling turns the two inner rectangles into holes. The shutter starts at
            // the top edge, so it shows as a notch, and the label shows as a window.
            p.setUsingNonZeroWinding (false);
            break;
        }
        case ButtonArt::PresetIcon::erase:
        {
            // Both diagonals are built as thick segments, then their outline is stroked into p,
            // which thickens the cross further and rounds its ends. For a 15 px box the thickness
            // is 3 px.
            const auto thickness = box.getWidth() * 0.2f;
            Path cross;
            cross.addLineSegment ({ box.getTopLeft(), box.getBottomRight() }, thickness);
            cross.addLineSegment ({ box.getTopRight(), box.getBottomLeft() }, thickness);
            PathStrokeType (thickness, PathStrokeType::mitered, PathStrokeType::rounded).createStrokedPath (p, cross);
            break;
        }
    }

    return p;
}
/** The metal thumb of a slide switch, with grip ridges across it. */
void paintSlideThumb (Graphics& g, Rectangle<float> thumb)
{
    const auto thumbShape = Shapes::roundedBox (thumb, thumb.getHeight() * 0.5f);
    Draw::dropShadow (g, thumbShape, 3.0f, 0.75f);
    g.setGradientFill (Light::across (thumb, Colour (0xffeeeae0), Colour (0xff5a564d)));
    g.fillPath (thumbShape);
    Draw::bevelEdge (g, Shapes::roundedBox (thumb.reduced (0.5f), thumb.getHeight() * 0.5f), 1.0f, 0.4f, true);

    // Five ridges 6 px apart around the thumb's centre, each a dark line with a light one 1.2 px
    // to its right, stopping 10 px short of the thumb's ends.
    for (int i = -2; i <= 2; ++i)
    {
        const auto x = thumb.getCentreX() + (float) i * 6.0f;
        g.setColour (Colours::black.withAlpha (0.35f));
        g.drawLine (x, thumb.getY() + 10.0f, x, thumb.getBottom() - 10.0f, 1.4f);
        g.setColour (Colours::white.withAlpha (0.5f));
        g.drawLine (x + 1.2f, thumb.getY() + 10.0f, x + 1.2f, thumb.getBottom() - 10.0f, 1.0f);
    }
}
} // namespace

Image ButtonArt::typeButton (const DisplayFont& font, juce_wchar letter)
{
    // Every letter uses the frame size of the first typeButtons entry.
    return renderTwoStateStrip (ButtonImages::typeButtons[0].frameWidth, ButtonImages::typeButtons[0].frameHeight, [&] (Graphics& g, bool on)
    {
        const Rectangle<float> cap (12.0f, 9.0f, 103.0f, 84.0f);
        paintKeycap (g, cap, 7.0f, on, ArtColours::capGrey);

        // This is the same (0.6, 2) offset paintKeycap applies when pressed, so the LED and letter
        // stay on the moving cap.
        const auto shift = on ? Point<float> (0.6f, 2.0f) : Point<float>();
        // The 30 x 6 px LED slot is centred across the cap 12 px below its top, and the letter
        // fills the cap area beneath it.
        paintLedSlot (g, Rectangle<float> (cap.getCentreX() - 15.0f, cap.getY() + 12.0f, 30.0f, 6.0f) + shift, on);
        paintLetter (g, font.withHeight (44.0f), String::charToString (letter),
                     Rectangle<float> (cap.getX(), cap.getY() + 20.0f, cap.getWidth(), cap.getHeight() - 26.0f) + shift, on);
    });
}

Image ButtonArt::autoGainButton()
{
    return renderTwoStateStrip (ButtonImages::autoGain.frameWidth, ButtonImages::autoGain.frameHeight, [] (Graphics& g, bool on)
    {
        const auto centre = Point<float> (50.5f, 50.0f);
        const auto bezel = Rectangle<float> (80.0f, 80.0f).withCentre (centre);
        Draw::metalBezel (g, bezel);

        // The well is 68 px across inside the 80 px bezel. When on, it is tinted dark amber and
        // ringed. Its inner shadow goes on before the cap, so the cap stands clear of it.
        const auto well = bezel.reduced (6.0f);
        const auto wellShape = Shapes::ellipse (well);
        g.setColour (on ? Colour (0xff3a2205) : Colour (0xff15130f));
        g.fillPath (wellShape);

        if (on)
        {
            Draw::glow (g, centre, well.getWidth() * 0.55f, ArtColours::amber.withAlpha (0.8f));
            g.setColour (ArtColours::amber);
            g.drawEllipse (well.reduced (2.5f), 2.0f);
        }

        Draw::innerShadow (g, wellShape, 2.0f, 0.8f);
        // The cap is 52 px across with a corner of half its width, which makes the keycap round.
        const auto cap = well.reduced (8.0f);
        paintKeycap (g, cap, cap.getWidth() * 0.5f, on, ArtColours::capGrey);

        // This extra glow sits at the pressed cap's offset of (0.6, 2).
        if (on)
            Draw::glow (g, cap.getCentre().translated (0.6f, 2.0f), cap.getWidth() * 0.45f, ArtColours::amber.withAlpha (0.22f));
    });
}

Image ButtonArt::lampButton()
{
    return renderTwoStateStrip (ButtonImages::lamp.frameWidth, ButtonImages::lamp.frameHeight, [] (Graphics& g, bool on)
    {
        const auto centre = Point<float> (50.5f, 52.5f);
        const auto bezel = Rectangle<float> (92.0f, 92.0f).withCentre (centre);
        Draw::metalBezel (g, bezel);

        // The jewel is 64 px across inside the 92 px bezel, and the glass is 3 px smaller on each
        // side, 58 px.
        const auto jewel = bezel.reduced (14.0f);
        const auto lens = Shapes::ellipse (jewel);
        g.setColour (Colour (0xff120f0b));
        g.fillPath (lens);

        const auto glass = jewel.reduced (3.0f);
        const auto hot = on ? Colour (0xffffe3a0) : Colour (0xff6e4a1c);
        const auto rim = on ? ArtColours::amberDeep : Colour (0xff2a1a0a);
        // A radial fill runs from a hot spot 0.12 of the glass width towards the light (about 7 px
        // for 58 px) to the rim colour 0.6 of the width away on the far side, with a mid colour
        // halfway. The off state uses the same layout in dark ambers.
        ColourGradient fill (hot, glass.getCentre() + Light::towardsLight * glass.getWidth() * 0.12f,
                             rim, glass.getCentre() - Light::towardsLight * glass.getWidth() * 0.6f, true);
        fill.addColour (0.5, on ? ArtColours::amber : Colour (0xff4a3012));
        g.setGradientFill (fill);
        g.fillEllipse (glass);

        if (on)
            Draw::glow (g, glass.getCentre(), glass.getWidth() * 0.62f, Colour (0xffffc76a).withAlpha (0.6f));

        Draw::innerShadow (g, lens, 3.0f, 0.7f);
        // The highlight is painted last, above the inner shadow, 0.24 of the width towards the
        // light, and it is brighter when on.
        Draw::glow (g, glass.getCentre() + Light::towardsLight * glass.getWidth() * 0.24f, glass.getWidth() * 0.22f,
                    Colours::white.withAlpha (on ? 0.7f : 0.35f));
    });
}

Image ButtonArt::powerSwitch()
{
    return renderTwoStateStrip (ButtonImages::powerSwitch.frameWidth, ButtonImages::powerSwitch.frameHeight, [] (Graphics& g, bool on)
    {
        const Rectangle<float> plate (4.0f, 6.0f, 125.0f, 50.0f);
        // A 25 px corner on a 50 px tall plate makes the plate a pill.
        const auto plateShape = Shapes::roundedBox (plate, 25.0f);
        Draw::dropShadow (g, plateShape, 2.5f, 0.6f);
        g.setGradientFill (Light::across (plate, Colour (0xff5b564c), Colour (0xff1a1814)));
        g.fillPath (plateShape);

        // The track is 115 x 40 at (9, 11), so its x runs from 9 to 124.
        const auto track = plate.reduced (5.0f);
        const auto trackShape = Shapes::roundedBox (track, track.getHeight() * 0.5f);
        g.setColour (on ? Colour (0xff3b2406) : Colour (0xff13110e));
        g.fillPath (trackShape);

        // The uncovered half of the track is a lamp: dark when off, amber when on.
        const auto lamp = Rectangle<float> (22.0f, 10.0f).withCentre ({ on ? track.getX() + 30.0f : track.getRight() - 30.0f, track.getCentreY() });

        // The glow goes under the lamp fill, and the track's inner shadow goes over both, so the
        // lamp reads as inside the track.
        if (on)
            Draw::glow (g, lamp.getCentre(), 36.0f, ArtColours::amber.withAlpha (0.6f));

        g.setColour (on ? Colour (0xffffd58a) : Colour (0xff3a2c18));
        g.fillRoundedRectangle (lamp, 5.0f);
        Draw::innerShadow (g, trackShape, 3.0f, 0.85f);

        // The lamp and thumb trade places. When on, the lamp is centred at x = 39 and the 56 px
        // thumb at x = 94; off mirrors both. The thumb is drawn last, so it covers the other end
        // of the track.
        const auto thumb = Rectangle<float> (56.0f, track.getHeight() - 4.0f)
                               .withCentre ({ on ? track.getRight() - 30.0f : track.getX() + 30.0f, track.getCentreY() });
        paintSlideThumb (g, thumb);
    });
}

Image ButtonArt::presetButton (PresetIcon icon)
{
    // All four icons use the save button's frame size.
    return renderTwoStateStrip (ButtonImages::savePreset.frameWidth, ButtonImages::savePreset.frameHeight, [icon] (Graphics& g, bool pressed)
    {
        // Arrow keys are 28 px wide with a 9 x 12 glyph box; save and erase are 38 px wide with a
        // 15 x 15 box.
        const bool narrow = icon == PresetIcon::previous || icon == PresetIcon::next;
        const auto cap = Rectangle<float> (narrow ? 28.0f : 38.0f, 34.0f).withCentre ({ 30.0f, 30.0f });
        paintKeycap (g, cap, 5.0f, pressed, Colour (0xff3f3b33));

        const auto shift = pressed ? Point<float> (0.6f, 2.0f) : Point<float>();
        const auto symbolSize = narrow ? Point<float> (9.0f, 12.0f) : Point<float> (15.0f, 15.0f);
        // The glyph is centred on the cap centre nudged (-0.5, -1), the same nudge as the keycap's
        // top, plus the pressed shift.
        const auto box = Rectangle<float> (symbolSize.x, symbolSize.y).withCentre (cap.getCentre().translated (-0.5f, -1.0f) + shift);
        const auto symbol = presetSymbol (icon, box);

        // A half-black copy 1.2 px lower prints under the glyph, which turns amber when pressed.
        g.setColour (Colours::black.withAlpha (0.5f));
        g.fillPath (symbol, AffineTransform::translation (0.0f, 1.2f));
        g.setColour (pressed ? Colour (0xffffc45e) : ArtColours::ink);
        g.fillPath (symbol);
    });
}
