/*
 * Paints the meter and fader film strips. The bar meter frames are opaque and go from full in
 * frame 0 to empty. The LED column paints only its rails and LED rows, leaving the gaps
 * transparent so the separate clip light image can show through them. The fader cap slides along a
 * fixed row, placed by capCentre.
 */
#include "MeterArt.h"
#include "ArtStyle.h"
#include "FilmStrip.h"

using namespace juce;

namespace
{
constexpr int barSegments = 36;

/** Segment `index` of the bar lit by `amount` (0 dark, 1 fully lit; between, the leading segment
    glows partly so the 60 frames move smoothly over 36 segments). */
void paintBarSegment (Graphics& g, Rectangle<float> segment, float amount)
{
    g.setColour (Colour (0xff2d2518));
    g.fillRoundedRectangle (segment, 1.0f);

    if (amount <= 0.0f)
        return;

    const auto lit = Colour (0xffffb347).interpolatedWith (Colour (0xffffd890), 0.3f);
    // The lit colour is blended from the dark base by amount, so a segment at 0.4 sits 40 percent
    // of the way to full brightness, and its top highlight has alpha 0.14.
    g.setColour (Colour (0xff2d2518).interpolatedWith (lit, amount));
    g.fillRoundedRectangle (segment, 1.0f);
    g.setColour (Colours::white.withAlpha (0.35f * amount));
    g.fillRect (segment.withHeight (2.0f).translated (0.0f, 1.0f).reduced (1.0f, 0.0f));
}

Colour ledColour (int index)
{
    // The top 3 LEDs are red, the 5 below them amber, and the rest green.
    if (index >= MeterArt::numLeds - 3)
        return Colour (0xffff4a36);
    if (index >= MeterArt::numLeds - 8)
        return Colour (0xffffb23e);
    return Colour (0xff9bdc5c);
}

void paintLed (Graphics& g, Rectangle<float> led, Colour colour, bool lit)
{
    // LED rows stay fully opaque to their edges: the meter's gaps are the only transparent parts.
    const auto dark = colour.withMultipliedSaturation (0.45f).withMultipliedBrightness (0.22f);
    g.setColour (Colour (0xff0f0e0b));
    g.fillRect (led);

    const auto lens = led.reduced (1.0f);

    if (lit)
    {
        g.setGradientFill (ColourGradient::vertical (colour.brighter (0.6f), lens.getY(), colour, lens.getBottom()));
        g.fillRect (lens);
        g.setColour (Colours::white.withAlpha (0.45f));
        g.fillRect (lens.withHeight (1.5f).reduced (3.0f, 0.0f));
    }
    else
    {
        g.setGradientFill (ColourGradient::vertical (dark.brighter (0.35f), lens.getY(), dark, lens.getBottom()));
        g.fillRect (lens);
        g.setColour (Colours::white.withAlpha (0.08f));
        g.fillRect (lens.withHeight (1.0f).reduced (3.0f, 0.0f));
    }
}
/** The column's side rails: they frame the LEDs so that the clip light behind the column shows
    only between the LED rows, as a red glow in the gaps. */
void paintRails (Graphics& g)
{
    // The rails span x 0 to 10 and x 63 to 73, leaving the 53-pixel column from x 10 that ledStrip
    // fills with LEDs.
    for (auto rail : { Rectangle<float> (0.0f, 0.0f, 10.0f, 248.0f), Rectangle<float> (63.0f, 0.0f, 10.0f, 248.0f) })
    {
        g.setGradientFill (ColourGradient::horizontal (Colour (0xff242119), rail.getX(), Colour (0xff0d0c0a), rail.getRight()));
        g.fillRect (rail);
    }

    g.setColour (Colours::white.withAlpha (0.1f));
    g.fillRect (0.0f, 0.0f, 1.0f, 248.0f);
    g.setColour (Colours::black.withAlpha (0.6f));
    g.fillRect (9.0f, 0.0f, 1.0f, 248.0f);
    g.fillRect (72.0f, 0.0f, 1.0f, 248.0f);
    g.setColour (Colours::white.withAlpha (0.06f));
    g.fillRect (63.0f, 0.0f, 1.0f, 248.0f);
}
} // namespace

Image MeterArt::barStrip()
{
    constexpr auto strip = FilmStrips::barMeter;

    return renderFilmStrip (strip, [=] (Graphics& g, int frame)
    {
        g.fillAll (Colour (0xff14120e));
        g.setColour (Colour (0xff070605));
        g.drawRect (0, 0, strip.frameWidth, strip.frameHeight, 1);

        const auto emptyFrame = strip.numFrames - 1;
        // Frame 0 lights all 36 segments and the last frame none. Between them the count is
        // fractional: 17.4 lights segments 0 to 16 fully and segment 17 at 0.4.
        const auto litSegments = (float) barSegments * (float) (emptyFrame - frame) / (float) emptyFrame;
        const auto pitch = 219.0f / (float) barSegments;

        for (int i = 0; i < barSegments; ++i)
        {
            const Rectangle<float> segment (6.0f + (float) i * pitch, 13.0f, pitch - 2.0f, 24.0f);
            paintBarSegment (g, segment, jlimit (0.0f, 1.0f, litSegments - (float) i));
        }
    });
}

Range<int> MeterArt::ledRow (int index)
{
    // Index 0 is the bottom LED, so rows are counted from the top. The integer pitch of 19 / 2
    // alternates between 9 and 10 pixels: fromTop 0, 1 and 2 give tops at 2, 11 and 21, each row 6
    // pixels high.
    const auto fromTop = numLeds - 1 - index;
    return { 2 + (fromTop * 19) / 2, 2 + (fromTop * 19) / 2 + 6 };
}

Image MeterArt::ledStrip()
{
    return renderFilmStrip (FilmStrips::ledColumn, [] (Graphics& g, int frame)
    {
        paintRails (g);

        for (int i = 0; i < numLeds; ++i)
        {
            const auto row = ledRow (i);
            paintLed (g, Rectangle<int> (10, row.getStart(), 53, row.getLength()).toFloat(), ledColour (i), i < frame);
        }
    });
}

Image MeterArt::clipLight()
{
    Image light (Image::ARGB, FilmStrips::clipLight.frameWidth, FilmStrips::clipLight.frameHeight, false);
    const Colour reds[] { Colour (0xff5c0b08), Colour (0xffd8231a), Colour (0xffff4433), Colour (0xff8e140e) };
    // The second row is the first reversed, so the darkest red is at the left of the top row and
    // at the right of the bottom row.
    const int layout[2][4] { { 0, 1, 2, 3 }, { 3, 2, 1, 0 } };

    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            light.setPixelAt (x, y, reds[layout[y][x]]);

    return light;
}

Point<float> FaderArt::capCentre (int frame)
{
    // x is linear in the frame, from 44 at frame 0 to 421 at the last drawn frame, and y stays on
    // the slot centre at 51.
    return { capTravelStart + (capTravelEnd - capTravelStart) * (float) frame / (float) FilmStrips::driveFader.lastDrawnFrame, slotCentreY };
}

Image FaderArt::faderStrip()
{
    return renderFilmStrip (FilmStrips::driveFader, [] (Graphics& g, int frame)
    {
        const auto centre = capCentre (frame);
        const auto cap = Rectangle<float> (50.0f, 76.0f).withCentre (centre);

        Path body;
        body.addRoundedRectangle (cap, 6.0f);
        Draw::dropShadow (g, body, 6.0f, 0.8f);

        g.setGradientFill (Light::across (cap, Colour (0xff6a655a), Colour (0xff1b1915)));
        g.fillPath (body);

        // Two sloped grip faces meeting at the index line, as on a console fader.
        const auto upper = cap.withBottom (centre.y - 2.0f).reduced (5.0f, 5.0f);
        const auto lower = cap.withTop (centre.y + 2.0f).reduced (5.0f, 5.0f);
        g.setGradientFill (ColourGradient::vertical (Colour (0xff8c867a), upper.getY(), Colour (0xff3b3731), upper.getBottom()));
        g.fillRoundedRectangle (upper, 3.0f);
        g.setGradientFill (ColourGradient::vertical (Colour (0xff2c2924), lower.getY(), Colour (0xff5e594f), lower.getBottom()));
        g.fillRoundedRectangle (lower, 3.0f);

        // Four grooves on each face, 6.5 pixels apart, each a dark line with a light line just
        // below it.
        for (int i = 1; i <= 4; ++i)
        {
            const auto dy = (float) i * 6.5f;
            for (auto y : { centre.y - 2.0f - dy, centre.y + 2.0f + dy - 1.0f })
            {
                g.setColour (Colours::black.withAlpha (0.35f));
                g.fillRect (cap.getX() + 8.0f, y, cap.getWidth() - 16.0f, 1.0f);
                g.setColour (Colours::white.withAlpha (0.12f));
                g.fillRect (cap.getX() + 8.0f, y + 1.0f, cap.getWidth() - 16.0f, 1.0f);
            }
        }

        g.setColour (Colour (0xfff6f0df));
        // The index line, 44 by 3 pixels, is centred on the point that capCentre gives.
        g.fillRect (Rectangle<float> (cap.getWidth() - 6.0f, 3.0f).withCentre (centre));
        Draw::bevelEdge (g, body, 1.2f, 0.35f, true);
    });
}
