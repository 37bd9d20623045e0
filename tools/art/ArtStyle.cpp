/*
 * Drawing helpers for the editor art. A single light direction, towardsLight, sets both the shadow
 * offsets and the gradients, so drop shadows, inner shadows and bevels all appear lit from one
 * side. DisplayFont loads a typeface from a file, and Shapes builds basic paths. The Draw
 * functions build on these: screw and metalBezel layer shadows, metal gradients and bevels in a
 * fixed order, and grain perturbs finished pixels in place.
 */
#include "ArtStyle.h"

using namespace juce;

// Shadows fall away from the light. For example, if towardsLight were (0.5, -1) and the height 2,
// the offset would be (-1, 2).
Point<int> Light::shadowOffset (float height)
{
    return { roundToInt (-towardsLight.x * height), roundToInt (-towardsLight.y * height) };
}

// The reach is half the area's extent along the light direction plus 1 pixel, so both gradient
// ends lie just outside the shape. For a horizontal light over a 100-wide area, reach = 0.5*100/1
// + 1 = 51. The lit colour sits on the side facing the light.
ColourGradient Light::across (Rectangle<float> area, Colour lit, Colour shaded)
{
    const auto centre = area.getCentre();
    const auto reach = 0.5f * std::hypot (area.getWidth() * towardsLight.x, area.getHeight() * towardsLight.y)
                       / std::hypot (towardsLight.x, towardsLight.y) + 1.0f;
    const auto towards = towardsLight * reach;
    return { lit, centre + towards, shaded, centre - towards, false };
}

DisplayFont::DisplayFont (const File& fontFile)
{
    MemoryBlock data;

    // If the file cannot be read, typeface keeps its default value.
    if (fontFile.loadFileAsData (data))
        typeface = Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

Font DisplayFont::withHeight (float height, float tracking) const
{
    Font font (typeface);
    font.setHeight (height);
    font.setExtraKerningFactor (tracking);
    return font;
}

Path Shapes::ellipse (Rectangle<float> area)
{
    Path p;
    p.addEllipse (area);
    return p;
}

Path Shapes::circle (Point<float> centre, float radius)
{
    return ellipse (Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
}

Path Shapes::roundedBox (Rectangle<float> area, float corner)
{
    Path p;
    p.addRoundedRectangle (area, corner);
    return p;
}

void Draw::dropShadow (Graphics& g, const Path& shape, float height, float strength)
{
    // The blur radius grows with the height but is never less than 1.
    const auto radius = jmax (1, roundToInt (height * 2.2f));
    DropShadow (Colours::black.withAlpha (strength), radius, Light::shadowOffset (height)).drawForPath (g, shape);
}

// The shadow is drawn inside the shape. The clip keeps the drawing within it, and the surround is
// a large rectangle with the shape cut out by even-odd winding, so its shadow falls inward from
// the edges. The margin of depth*4+8 keeps the rectangle's outer edge far from the clipped area.
void Draw::innerShadow (Graphics& g, const Path& shape, float depth, float strength)
{
    Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (shape);

    Path surround;
    surround.addRectangle (shape.getBounds().expanded (depth * 4.0f + 8.0f));
    surround.addPath (shape);
    surround.setUsingNonZeroWinding (false);

    const auto radius = jmax (1, roundToInt (depth * 1.6f));
    DropShadow (Colours::black.withAlpha (strength), radius, Light::shadowOffset (depth)).drawForPath (g, surround);
}

void Draw::bevelEdge (Graphics& g, const Path& shape, float thickness, float strength, bool raised)
{
    const auto bounds = shape.getBounds();
    const auto lit = Colours::white.withAlpha (strength);
    const auto dark = Colours::black.withAlpha (strength * 1.2f);
    // A raised edge is bright on the light side and dark on the far side; a sunken edge swaps
    // them. The dark side uses 1.2 times the strength.
    g.setGradientFill (Light::across (bounds, raised ? lit : dark, raised ? dark : lit));
    g.strokePath (shape, PathStrokeType (thickness));
}

void Draw::glow (Graphics& g, Point<float> centre, float radius, Colour colour)
{
    // A radial fade from full colour at the centre to transparent at the radius, with a stop at
    // 55% alpha at 0.35 of the way out.
    ColourGradient gradient (colour, centre, colour.withAlpha (0.0f), centre.translated (radius, 0.0f), true);
    gradient.addColour (0.35, colour.withMultipliedAlpha (0.55f));
    g.setGradientFill (gradient);
    g.fillEllipse (Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
}

void Draw::printedText (Graphics& g, const Font& font, const String& text, Rectangle<float> area,
                        Justification justification, Colour colour)
{
    g.setFont (font);
    g.setColour (Colours::black.withAlpha (0.55f));
    // A dark copy 1.5 px lower is drawn first, so the coloured text sits above it like print.
    g.drawText (text, area.translated (0.0f, 1.5f), justification, false);
    g.setColour (colour);
    g.drawText (text, area, justification, false);
}

// The seeded Random makes the grain repeatable. Each pixel's red, green and blue shift by one
// shared delta in [-amplitude/2, amplitude/2), clamped to 0 to 255, and alpha is kept. Strength
// 0.1 gives amplitude 25.5, so shifts stay within about ±12.75. The area must lie inside the
// image.
void Draw::grain (Image& image, Rectangle<int> area, float strength, int64 seed)
{
    Random random (seed);
    Image::BitmapData data (image, Image::BitmapData::readWrite);
    const auto amplitude = strength * 255.0f;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = data.getPixelColour (x, y);
            const auto delta = (random.nextFloat() - 0.5f) * amplitude;
            auto shift = [delta] (uint8 v) { return (uint8) jlimit (0, 255, roundToInt ((float) v + delta)); };
            data.setPixelColour (x, y, Colour (shift (c.getRed()), shift (c.getGreen()), shift (c.getBlue()), c.getAlpha()));
        }
}

void Draw::screw (Graphics& g, Point<float> centre, float radius, float slotAngle)
{
    const auto head = Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    g.setColour (Colours::black.withAlpha (0.45f));
    // A dark halo 1.5 px wider than the head is filled before the shadow and the metal.
    g.fillPath (Shapes::ellipse (head.expanded (1.5f)));

    const auto shape = Shapes::ellipse (head);
    dropShadow (g, shape, 1.5f, 0.5f);

    ColourGradient metal (Colour (0xffd8d3c6), head.getX() + radius * 0.4f, head.getY() + radius * 0.3f,
                          Colour (0xff6d685d), head.getRight(), head.getBottom(), true);
    g.setGradientFill (metal);
    g.fillPath (shape);
    bevelEdge (g, shape, 1.0f, 0.35f, true);

    Path slot;
    // The slot is built centred on the origin, so the rotation turns it about its own middle
    // before it is translated to the centre.
    slot.addRectangle (-radius * 0.8f, -radius * 0.13f, radius * 1.6f, radius * 0.26f);
    slot.applyTransform (AffineTransform::rotation (slotAngle).translated (centre));
    g.setColour (Colour (0xff2a2722));
    g.fillPath (slot);
    g.setColour (Colours::white.withAlpha (0.25f));
    // The highlight stroke is offset down and right of the slot.
    g.strokePath (slot, PathStrokeType (0.6f), AffineTransform::translation (0.4f, 0.8f));
}

Path Draw::metalBezel (Graphics& g, Rectangle<float> area)
{
    auto ring = Shapes::ellipse (area);
    dropShadow (g, ring, 3.0f, 0.7f);
    g.setGradientFill (Light::across (area, Colour (0xffeeeadf), Colour (0xff46423a)));
    g.fillPath (ring);
    bevelEdge (g, ring, 2.0f, 0.3f, true);
    return ring;
}
