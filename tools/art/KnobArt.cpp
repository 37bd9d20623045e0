/*
 * Paints the knob film strips. Each strip function gives renderFilmStrip a lambda that turns the
 * frame number into an angle and calls one painter: paintCappedKnob for teal and orange,
 * paintSilverKnob for silver, and paintRingKnob for the three ring strips, which share
 * ringGeometry. The painters lay down shadow, body, face, bevels and pointer in that order, so
 * later layers cover earlier ones. Light::towardsLight decides which side of each surface is
 * bright.
 */
#include "KnobArt.h"
#include "ArtStyle.h"
#include "FilmStrip.h"

using namespace juce;

namespace
{
struct CapColours
{
    Colour lit, base, shade;
};

Point<float> onCircle (Point<float> centre, float radius, float angle)
{
    return centre.getPointOnCircumference (radius, angle);
}

/** How much a surface whose outward normal points at `angle` faces the light, from -1 to 1. */
float facing (float angle)
{
    // The outward normal at angle a is (sin a, -cos a) in screen coordinates, matching onCircle.
    // The result is its dot product with the light direction, so a normal pointing straight at the
    // light scores highest.
    return std::sin (angle) * Light::towardsLight.x - std::cos (angle) * Light::towardsLight.y;
}

void paintKnurledSkirt (Graphics& g, Point<float> c, float r, float angle)
{
    const auto skirt = Shapes::circle (c, r);
    Draw::dropShadow (g, skirt, r * 0.13f, 0.75f);

    g.setGradientFill (Light::across (skirt.getBounds(), Colour (0xff4d4941), Colour (0xff121110)));
    g.fillPath (skirt);

    // Grip ridges turn with the knob, but each is lit by where it faces, not by where it came from.
    constexpr int ridges = 44;
    for (int i = 0; i < ridges; ++i)
    {
        const auto a = angle + MathConstants<float>::twoPi * (float) i / (float) ridges;
        const auto light = facing (a);
        // A ridge that faces the light fully (light 1) gets white at alpha 0.25, and one facing
        // fully away (light -1) gets black at alpha 0.4.
        g.setColour (light > 0 ? Colours::white.withAlpha (0.05f + 0.2f * light)
                               : Colours::black.withAlpha (0.1f - 0.3f * light));
        g.drawLine (Line<float> (onCircle (c, r * 0.83f, a), onCircle (c, r * 0.985f, a)), 1.3f);
    }

    Draw::bevelEdge (g, Shapes::circle (c, r - 0.6f), 1.2f, 0.3f, true);
}

void paintCap (Graphics& g, Point<float> c, float r, const CapColours& colours)
{
    const auto cap = Shapes::circle (c, r);
    Draw::dropShadow (g, cap, r * 0.08f, 0.55f);

    g.setGradientFill (Light::across (cap.getBounds(), colours.base.brighter (0.25f), colours.shade.darker (0.4f)));
    g.fillPath (cap);

    const auto faceRadius = r * 0.86f;
    const auto lightSpot = c + Light::towardsLight * faceRadius * 0.55f;
    // A radial gradient: the lit colour sits 0.55 of the face radius towards the light, and full
    // shade is only reached 1.9 face radii away on the opposite side, so even the far rim of the
    // face, at 1.55 radii, stays short of full shade.
    ColourGradient face (colours.lit, lightSpot, colours.shade, lightSpot - Light::towardsLight * faceRadius * 1.9f, true);
    face.addColour (0.45, colours.base);
    g.setGradientFill (face);
    g.fillPath (Shapes::circle (c, faceRadius));

    Draw::bevelEdge (g, Shapes::circle (c, faceRadius), 1.2f, 0.28f, false);
    Draw::bevelEdge (g, Shapes::circle (c, r - 0.5f), 1.0f, 0.35f, true);
    Draw::glow (g, c + Light::towardsLight * faceRadius * 0.45f, faceRadius * 0.55f, Colours::white.withAlpha (0.22f));
}

void paintPointer (Graphics& g, Point<float> c, float inner, float outer, float thickness, float angle)
{
    Path line;
    line.startNewSubPath (onCircle (c, inner, angle));
    line.lineTo (onCircle (c, outer, angle));
    Path stroked;
    // Stroking the line into a path lets the same outline be filled twice: first a dark copy
    // shifted by the shadow offset, then the cream pointer on top of it.
    PathStrokeType (thickness, PathStrokeType::curved, PathStrokeType::rounded).createStrokedPath (stroked, line);

    g.setColour (Colours::black.withAlpha (0.45f));
    g.fillPath (stroked, AffineTransform::translation (Light::shadowOffset (1.2f).toFloat()));
    g.setColour (Colour (0xfff6f0df));
    g.fillPath (stroked);
}

void paintCappedKnob (Graphics& g, const KnobGeometry& geometry, const CapColours& colours, float angle)
{
    const auto c = geometry.centre;
    const auto r = geometry.radius;
    paintKnurledSkirt (g, c, r, angle);
    // The order matters: the cap at 0.72 r covers the inner part of the skirt, leaving only its
    // ridged band visible, and the pointer from 0.22 r to 0.66 r lies on top of the cap.
    paintCap (g, c, r * 0.72f, colours);
    paintPointer (g, c, r * 0.22f, r * 0.66f, r * 0.15f, angle);

    g.setColour (Colour (0xfff6f0df));
    g.drawLine (Line<float> (onCircle (c, r * 0.8f, angle), onCircle (c, r * 0.97f, angle)), r * 0.05f);
}

/** Spun aluminium: the brightness of the face depends on the direction of the spin grooves relative
    to the light, which gives the two opposite highlight lobes of a machined knob. */
void paintSpunFace (Graphics& g, Point<float> c, float r)
{
    // This inverts onCircle's convention: atan2 (x, -y) turns the light vector back into a JUCE
    // angle, the one at which facing is highest.
    const auto lightAngle = std::atan2 (Light::towardsLight.x, -Light::towardsLight.y);
    constexpr int wedges = 180;

    for (int i = 0; i < wedges; ++i)
    {
        const auto a0 = MathConstants<float>::twoPi * (float) i / (float) wedges;
        // Each wedge spans 1.6 steps of 2 pi / 180, so neighbouring wedges overlap and no
        // background shows between their edges.
        const auto a1 = a0 + MathConstants<float>::twoPi / (float) wedges * 1.6f;
        const auto mid = (a0 + a1) * 0.5f;
        // Doubling the angle makes two bright lobes half a turn apart, centred 0.5 radians
        // clockwise of the light direction. Brightness then runs from 0.46 to 0.86, plus or minus
        // up to 0.06 from facing.
        const auto lobe = std::cos (2.0f * (mid - lightAngle - 0.5f));
        const auto brightness = 0.66f + 0.2f * lobe + 0.06f * facing (mid);
        Path wedge;
        wedge.addPieSegment (Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c), a0, a1, 0.0f);
        g.setColour (Colour::fromFloatRGBA (brightness, brightness * 0.985f, brightness * 0.95f, 1.0f));
        g.fillPath (wedge);
    }

    // The fixed seed makes the groove rings come out the same on every run.
    Random random (7);
    for (float ring = 2.0f; ring < r; ring += 1.3f)
    {
        g.setColour ((random.nextBool() ? Colours::white : Colours::black).withAlpha (0.03f + 0.05f * random.nextFloat()));
        g.drawEllipse (Rectangle<float> (ring * 2.0f, ring * 2.0f).withCentre (c), 0.7f);
    }
}

void paintSilverKnob (Graphics& g, const KnobGeometry& geometry, float angle)
{
    const auto c = geometry.centre;
    const auto r = geometry.radius;
    const auto body = Shapes::circle (c, r);
    Draw::dropShadow (g, body, r * 0.13f, 0.75f);

    g.setGradientFill (Light::across (body.getBounds(), Colour (0xfff1eee6), Colour (0xff4a4740)));
    g.fillPath (body);

    const auto faceRadius = r * 0.86f;
    paintSpunFace (g, c, faceRadius);
    Draw::bevelEdge (g, Shapes::circle (c, faceRadius), 1.4f, 0.35f, false);
    Draw::bevelEdge (g, Shapes::circle (c, r - 0.6f), 1.2f, 0.4f, true);

    // The indicator dot sits at 0.74 of the face radius along the knob angle. It is built up as a
    // dark socket, an amber glow, a lit dot and a small highlight shifted towards the light.
    const auto dotCentre = onCircle (c, faceRadius * 0.74f, angle);
    g.setColour (Colour (0xff2a2620));
    g.fillPath (Shapes::circle (dotCentre, r * 0.125f));
    Draw::glow (g, dotCentre, r * 0.32f, ArtColours::amber.withAlpha (0.7f));
    g.setColour (Colour (0xffffd27a));
    g.fillPath (Shapes::circle (dotCentre, r * 0.088f));
    g.setColour (Colours::white.withAlpha (0.8f));
    g.fillPath (Shapes::circle (dotCentre + Light::towardsLight * r * 0.02f, r * 0.028f));
}

void paintRingKnob (Graphics& g, float arcFrom, float arcTo, bool drawArc, float pointerAngle)
{
    const auto c = KnobArt::ringGeometry.centre;
    const auto r = KnobArt::ringGeometry.radius;
    const auto trackRadius = r - 2.5f;

    Path track;
    track.addCentredArc (c.x, c.y, trackRadius, trackRadius, 0.0f, Sweep::start, Sweep::end, true);
    const PathStrokeType ring (4.5f, PathStrokeType::curved, PathStrokeType::rounded);
    g.setColour (Colour (0xff141210));
    // The 6.5-pixel dark stroke under the 4.5-pixel grey one leaves a 1-pixel dark outline on each
    // side of the track.
    g.strokePath (track, PathStrokeType (6.5f, PathStrokeType::curved, PathStrokeType::rounded));
    g.setColour (Colour (0xff6e695d));
    g.strokePath (track, ring);

    if (drawArc)
    {
        Path arc;
        arc.addCentredArc (c.x, c.y, trackRadius, trackRadius, 0.0f, arcFrom, arcTo, true);
        g.setColour (Colour (0xfff7f4ec));
        g.strokePath (arc, ring);
    }

    const auto capRadius = r * 0.62f;
    const auto cap = Shapes::circle (c, capRadius);
    Draw::dropShadow (g, cap, 2.0f, 0.7f);
    g.setGradientFill (Light::across (cap.getBounds(), Colour (0xff5d584d), Colour (0xff1d1b17)));
    g.fillPath (cap);
    g.setGradientFill (Light::across (cap.getBounds(), Colour (0xff3a362f), Colour (0xff2b2823)));
    g.fillPath (Shapes::circle (c, capRadius * 0.82f));
    Draw::bevelEdge (g, Shapes::circle (c, capRadius - 0.5f), 1.0f, 0.35f, true);
    paintPointer (g, c, capRadius * 0.2f, capRadius * 0.78f, 5.0f, pointerAngle);
}
} // namespace

Image KnobArt::tealKnobStrip()
{
    const CapColours teal { Colour (0xff8fe0d8), ArtColours::teal, Colour (0xff123f3d) };
    return renderFilmStrip (FilmStrips::tealKnob, [&] (Graphics& g, int frame)
                            { paintCappedKnob (g, tealGeometry, teal, Sweep::angleForFrame (frame, FilmStrips::tealKnob.lastDrawnFrame)); });
}

Image KnobArt::orangeKnobStrip()
{
    const CapColours orange { Colour (0xffffc08a), ArtColours::orange, Colour (0xff6e2c0a) };
    return renderFilmStrip (FilmStrips::orangeKnob, [&] (Graphics& g, int frame)
                            { paintCappedKnob (g, orangeGeometry, orange, Sweep::angleForFrame (frame, FilmStrips::orangeKnob.lastDrawnFrame)); });
}

Image KnobArt::silverKnobStrip()
{
    return renderFilmStrip (FilmStrips::silverKnob, [] (Graphics& g, int frame)
                            { paintSilverKnob (g, silverGeometry, Sweep::angleForFrame (frame, FilmStrips::silverKnob.lastDrawnFrame)); });
}

Image KnobArt::bidirectionalRingStrip()
{
    constexpr auto strip = FilmStrips::bidirectionalRing;
    constexpr auto centre = FilmStrips::bidirectionalCentreFrame;

    return renderFilmStrip (strip, [=] (Graphics& g, int frame)
    {
        const auto clamped = jmin (frame, strip.lastDrawnFrame);
        // Two separate linear ramps: frames 0 to centre go from 0 to Sweep::start, and frames
        // centre + 1 to the last drawn one go from 0 to Sweep::end. Were the centre frame 10,
        // frame 5 would give -2.53 * 5 / 10 = -1.265.
        const auto angle = clamped <= centre ? Sweep::start * (float) clamped / (float) centre
                                             : Sweep::end * (float) (clamped - centre - 1) / (float) (strip.lastDrawnFrame - centre - 1);
        // Both frames whose angle is 0 would give a zero-length arc, so they get none. The min and
        // max with 0 below keep one end of the arc at twelve o'clock on either side.
        const auto hasArc = clamped != 0 && clamped != centre + 1;
        paintRingKnob (g, jmin (0.0f, angle), jmax (0.0f, angle), hasArc, angle);
    });
}

Image KnobArt::ringStrip()
{
    return renderFilmStrip (FilmStrips::ring, [] (Graphics& g, int frame)
    {
        const auto angle = Sweep::angleForFrame (frame, FilmStrips::ring.lastDrawnFrame);
        paintRingKnob (g, Sweep::start, angle, frame > 0, angle);
    });
}

Image KnobArt::reverseRingStrip()
{
    // The last drawn frame keeps a short mark at the end, so the value stays visible at maximum.
    constexpr float shortMark = 0.1f;

    constexpr auto strip = FilmStrips::reverseRing;

    return renderFilmStrip (strip, [=] (Graphics& g, int frame)
    {
        const auto angle = Sweep::angleForFrame (frame, strip.lastDrawnFrame);
        // Frame 0 has angle Sweep::start and a full arc. At angle 2.5 the arc still starts at
        // 2.43, because of the short mark. Frames after the last drawn one keep the pointer at the
        // end but lose the arc.
        paintRingKnob (g, jmin (angle, Sweep::end - shortMark), Sweep::end, frame <= strip.lastDrawnFrame, angle);
    });
}
