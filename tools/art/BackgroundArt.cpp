/*
 * Paints the fixed device face the controls sit on, as one opaque image the size of the design
 * area. BackgroundArt::render calls one painter per region in a fixed order, and each later
 * painter draws over the earlier ones: the body and top bar come first, then the panels, labels
 * and scales. Every painter takes its positions from DesignLayout rectangles or from literal
 * design coordinates, so the art lines up with the editor's controls. The small helpers for
 * recesses, raised plates, labels and engraved lines give every region the same lighting and
 * lettering. A final grain pass covers the face below the top bar.
 */
#include "BackgroundArt.h"
#include "ArtStyle.h"
#include "editor/DesignLayout.h"
#include "KnobArt.h"
#include "MeterArt.h"
#include "ScreenArt.h"

using namespace juce;
using namespace DesignLayout;

namespace
{
// Height of the dark top bar in design pixels. The body's brushed stripes and the final
// Draw::grain pass both start below it, and the bar's shadow band hangs from its bottom.
constexpr int topBarHeight = 122;
constexpr float labelHeight = 23.0f;
constexpr float labelTracking = 0.16f;

/** A panel sunk into the surface: darker fill, its upper-left walls in shadow, its lower-right
    rim catching the light. */
void paintRecess (Graphics& g, const Path& shape, Colour lit, Colour shaded, float depth)
{
    g.setGradientFill (Light::across (shape.getBounds(), lit, shaded));
    g.fillPath (shape);
    // The inner shadow and bevel go after the fill, or the fill would cover them; raised = false
    // gives the sunken rim described above.
    Draw::innerShadow (g, shape, depth, 0.75f);
    Draw::bevelEdge (g, shape, 1.2f, 0.22f, false);
}

/** A plate standing proud of the surface. */
void paintRaised (Graphics& g, const Path& shape, Colour lit, Colour shaded, float height)
{
    // The shadow is drawn first so the plate painted over it hides the part beneath, leaving only
    // the offset fringe visible.
    Draw::dropShadow (g, shape, height, 0.6f);
    g.setGradientFill (Light::across (shape.getBounds(), lit, shaded));
    g.fillPath (shape);
    Draw::bevelEdge (g, shape, 1.5f, 0.25f, true);
}

void label (Graphics& g, const DisplayFont& font, const String& text, Rectangle<float> area,
            Justification justification = Justification::centred, float height = labelHeight)
{
    Draw::printedText (g, font.withHeight (height, labelTracking), text, area, justification);
}

void engravedLine (Graphics& g, Point<float> from, Point<float> to)
{
    // A dark stroke with a faint light stroke 1.2 px below it, so the line reads as a groove whose
    // lower lip catches the light from above.
    g.setColour (Colours::black.withAlpha (0.45f));
    g.drawLine ({ from, to }, 1.2f);
    g.setColour (Colours::white.withAlpha (0.09f));
    g.drawLine ({ from.translated (0.0f, 1.2f), to.translated (0.0f, 1.2f) }, 1.0f);
}

void paintBody (Graphics& g)
{
    const auto all = design.toFloat();
    g.setGradientFill (Light::across (all, ArtColours::body.brighter (0.12f), ArtColours::bodyDark.darker (0.15f)));
    g.fillRect (all);

    // Brushed grain runs across the whole face.
    Random random (1200);
    // The fixed seed gives identical stripes on every render. Each row from the top bar down gets
    // one 1 px line, randomly white or black, at an alpha between 0.012 and 0.032; rows under the
    // bar are skipped because the bar is painted over them.
    for (int y = topBarHeight; y < design.getHeight(); ++y)
    {
        g.setColour ((random.nextBool() ? Colours::white : Colours::black).withAlpha (0.012f + 0.02f * random.nextFloat()));
        g.fillRect (0, y, design.getWidth(), 1);
    }

    // A broad sheen where the light falls, fading into darker corners.
    const auto face = all.withTrimmedTop ((float) topBarHeight);
    // The radial sheen is centred 260 px towards the light, about (-99, -240) from the face
    // centre. Its gradient runs from faint white there, through transparent halfway, to 22% black
    // at 900 px, which darkens the far corners.
    const auto sheenCentre = face.getCentre() + Light::towardsLight * 260.0f;
    ColourGradient sheen (Colours::white.withAlpha (0.06f), sheenCentre, Colours::black.withAlpha (0.22f),
                          sheenCentre.translated (900.0f, 0.0f), true);
    sheen.addColour (0.5, Colours::transparentBlack);
    g.setGradientFill (sheen);
    g.fillRect (face);

    // A raised bevel just inside the face's edge makes the whole face read as one plate under the
    // top bar.
    Path edge;
    edge.addRectangle (face.reduced (1.0f));
    Draw::bevelEdge (g, edge, 2.0f, 0.2f, true);
}

void paintTopBarFrame (Graphics& g)
{
    const Rectangle<float> bar (0.0f, 0.0f, (float) design.getWidth(), (float) topBarHeight);
    g.setGradientFill (ColourGradient::vertical (ArtColours::topBar.brighter (0.08f), 0.0f, ArtColours::topBarDark, bar.getBottom()));
    g.fillRect (bar);

    // The bar overhangs the body: its shadow falls on the face below.
    g.setGradientFill (ColourGradient::vertical (Colours::black.withAlpha (0.5f), bar.getBottom(), Colours::transparentBlack, bar.getBottom() + 14.0f));
    g.fillRect (bar.withY (bar.getBottom()).withHeight (14.0f));
    // A 1 px highlight along the top and a black line along the bottom give the bar its edges.
    g.setColour (Colours::white.withAlpha (0.1f));
    g.fillRect (0.0f, 1.0f, bar.getWidth(), 1.0f);
    g.setColour (Colours::black);
    g.fillRect (0.0f, bar.getBottom() - 1.0f, bar.getWidth(), 1.0f);

    // Grooves between the three sections.
    for (auto x : { 170.0f, 744.0f })
    {
        // Each groove is a dark 2 px cut with a faint light line on its right, inset 10 px from
        // the bar's top and bottom. x = 170 and 744 separate the power, preset and adjust areas
        // painted next.
        g.setColour (Colours::black.withAlpha (0.7f));
        g.fillRect (x, 10.0f, 2.0f, bar.getHeight() - 20.0f);
        g.setColour (Colours::white.withAlpha (0.07f));
        g.fillRect (x + 2.0f, 10.0f, 1.0f, bar.getHeight() - 20.0f);
    }
}

void paintPowerSection (Graphics& g, const DisplayFont& font)
{
    // The well is 5 px wider and 4 px taller on each side than the switch rectangle, with a 23 px
    // corner.
    paintRecess (g, Shapes::roundedBox (powerSwitch.toFloat().expanded (5.0f, 4.0f), 23.0f), Colour (0xff15130f), Colour (0xff0d0c0a), 2.0f);
    label (g, font, "POWER", { 0.0f, 88.0f, 106.0f, 22.0f }, Justification::centred, 18.0f);
}

/** The preset box draws only its text and arrow, so the display it sits in is part of the background. */
void paintPresetSection (Graphics& g, const DisplayFont& font)
{
    const Rectangle<float> display (180.0f, 32.0f, 354.0f, 60.0f);
    // The surround recess is 4 px larger than the display. An extra inner shadow goes over the
    // glass after it is painted, so the glass reads as set below the surround.
    paintRecess (g, Shapes::roundedBox (display.expanded (4.0f), 8.0f), Colour (0xff2e2b25), Colour (0xff191713), 2.0f);
    ScreenArt::paintGlass (g, display.toNearestInt());
    Draw::innerShadow (g, Shapes::roundedBox (display, 5.0f), 3.0f, 0.8f);
    label (g, font, "PRESET", { 184.0f, 6.0f, 200.0f, 22.0f }, Justification::left, 18.0f);

    // Two wells in the same dark tones, at literal positions to the right of the display.
    const auto keyWell = [&g] (Rectangle<float> area)
    { paintRecess (g, Shapes::roundedBox (area, 7.0f), Colour (0xff1a1814), Colour (0xff100f0c), 2.0f); };
    keyWell ({ 538.0f, 40.0f, 70.0f, 44.0f });
    keyWell ({ 616.0f, 39.0f, 111.0f, 48.0f });
}

void paintAdjustSection (Graphics& g, const DisplayFont& font)
{
    // Each trim pot gets a 29 px round well around its centre and its letter printed below it at y
    // = 92.
    for (const auto& [trim, letter] : { std::make_pair (inTrim, "I"), std::make_pair (outTrim, "O") })
    {
        const auto centre = trim.toFloat().getCentre();
        paintRecess (g, Shapes::circle (centre, 29.0f), Colour (0xff1b1915), Colour (0xff0f0e0c), 2.0f);
        label (g, font, letter, { centre.x - 20.0f, 92.0f, 40.0f, 24.0f }, Justification::centred, 20.0f);
    }

    label (g, font, "ADJUST", { 760.0f, 6.0f, 140.0f, 22.0f }, Justification::centred, 18.0f);
}

void paintBranding (Graphics& g, const DisplayFont& font)
{
    Draw::printedText (g, font.withHeight (44.0f, 0.32f), "CARVELLE", { 150.0f, 150.0f, 470.0f, 50.0f }, Justification::left);
    Draw::printedText (g, font.withHeight (17.0f, 0.26f), "NEURAL CHARACTER PROCESSOR", { 153.0f, 201.0f, 470.0f, 22.0f },
                       Justification::left, ArtColours::inkDim);
    Draw::printedText (g, font.withHeight (18.0f, 0.4f), "HELMWICK", { 620.0f, 164.0f, 270.0f, 24.0f }, Justification::right,
                       ArtColours::amber.withMultipliedBrightness (0.95f));

    // Four screws near the corners. The slot angle grows with x, from 0.626 rad at x = 26 to 1.5
    // rad at x = 900, so the slots do not all line up.
    for (auto p : { Point<float> (26.0f, 148.0f), Point<float> (900.0f, 148.0f), Point<float> (26.0f, 1174.0f), Point<float> (880.0f, 1174.0f) })
        Draw::screw (g, p, 8.0f, 0.6f + p.x * 0.001f);

    // The engraved line separates the footer text at y = 1128 from the panels above. The two
    // footer strings share a row, one left-justified and one right-justified.
    engravedLine (g, { 40.0f, 1112.0f }, { 886.0f, 1112.0f });
    Draw::printedText (g, font.withHeight (16.0f, 0.3f), "HELMWICK  /  CARVELLE", { 60.0f, 1128.0f, 500.0f, 20.0f },
                       Justification::left, ArtColours::inkDim);
    Draw::printedText (g, font.withHeight (16.0f, 0.3f), "STEREO  /  2X OVERSAMPLED", { 420.0f, 1128.0f, 430.0f, 20.0f },
                       Justification::right, ArtColours::inkDim);
}

void paintScreenWindow (Graphics& g, const DisplayFont& font)
{
    const auto screen = typeScreen.toFloat();
    // A raised frame 16 px out from the screen, with a recess 7 px out inside it, makes a stepped
    // bezel; the glass fills the screen rectangle itself.
    paintRaised (g, Shapes::roundedBox (screen.expanded (16.0f), 12.0f), Colour (0xff5a564b), Colour (0xff2b2822), 4.0f);
    paintRecess (g, Shapes::roundedBox (screen.expanded (7.0f), 7.0f), Colour (0xff191714), Colour (0xff0c0b09), 3.0f);

    ScreenArt::paintGlass (g, typeScreen);
    // The dim placeholder is drawn before the reflection, so the reflection lies over it.
    Draw::printedText (g, font.withHeight (16.0f, 0.25f), "SELECT A TYPE", screen.reduced (20.0f, 14.0f).withHeight (20.0f),
                       Justification::left, Colour (0xffffb547).withAlpha (0.35f));

    ScreenArt::paintGlassReflection (g, typeScreen);
    // Marks the barMeter rectangle with a faint amber outline 2 px outside it.
    g.setColour (Colour (0xffffb547).withAlpha (0.3f));
    g.drawRect (barMeter.expanded (2), 1);
    // The inner shadow goes last, so it darkens the edges over the glass, text and reflection
    // alike.
    Draw::innerShadow (g, Shapes::roundedBox (screen, 4.0f), 4.0f, 0.9f);
}

void paintMeterPanel (Graphics& g, const DisplayFont& font)
{
    const Rectangle<float> panel (620.0f, 206.0f, 202.0f, 296.0f);
    paintRecess (g, Shapes::roundedBox (panel, 10.0f), Colour (0xff2f2c25), Colour (0xff221f1a), 3.0f);

    for (const auto& [meter, letter] : { std::make_pair (leftMeter, "L"), std::make_pair (rightMeter, "R") })
    {
        const auto column = meter.toFloat();
        // Each meter column gets a near-black channel, 6 px narrower on each side and 2 px taller
        // at each end, with its letter near the top of the panel.
        paintRecess (g, Shapes::roundedBox (column.reduced (6.0f, 0.0f).expanded (0.0f, 2.0f), 4.0f), Colour (0xff0b0a08), Colour (0xff060504), 2.0f);
        label (g, font, letter, { column.getX(), 210.0f, column.getWidth(), 24.0f }, Justification::centred, 19.0f);
    }

    // Ticks between the columns every five LEDs.
    for (int led = 0; led < MeterArt::numLeds; led += 5)
    {
        // Each tick sits at the vertical centre of every fifth LED row (0, 5, 10, ...), measured
        // from the left meter's top, in the gap at x = 708.5.
        const auto row = MeterArt::ledRow (led);
        const auto y = (float) leftMeter.getY() + (float) row.getStart() + (float) row.getLength() * 0.5f;
        g.setColour (ArtColours::inkDim.withAlpha (0.7f));
        g.fillRect (708.5f, y - 0.5f, 6.0f, 1.2f);
    }

    // clipLightInMeter gives the clip light relative to the meter, so adding the meter's position
    // puts it in design coordinates.
    const auto clip = clipLightInMeter (rightMeter) + rightMeter.getPosition().toFloat();
    // The saved state undoes the rotation when the function returns. The text box is centred on
    // the pivot, so a quarter turn anticlockwise leaves it in place, reading bottom to top.
    Graphics::ScopedSaveState state (g);
    g.addTransform (AffineTransform::rotation (-MathConstants<float>::halfPi, 806.0f, clip.getCentreY()));
    Draw::printedText (g, font.withHeight (15.0f, 0.2f), "CLIP", Rectangle<float> (60.0f, 18.0f).withCentre ({ 806.0f, clip.getCentreY() }),
                       Justification::centred, Colour (0xffe0533f));
}

void paintScale (Graphics& g, Point<float> centre, float inner, float outer, int ticks)
{
    for (int i = 0; i < ticks; ++i)
    {
        // Ticks are spread evenly from Sweep::start to Sweep::end, so at least 2 are needed. With
        // 11 ticks, i = 0, 5 and 10 are major; with 13, i = 0, 6 and 12. Angles run clockwise from
        // 12 o'clock, as JUCE's getPointOnCircumference takes them.
        const auto angle = Sweep::start + (Sweep::end - Sweep::start) * (float) i / (float) (ticks - 1);
        const auto major = i == 0 || i == ticks - 1 || i == ticks / 2;
        const Line<float> tick (centre.getPointOnCircumference (inner, angle),
                                centre.getPointOnCircumference (major ? outer + 3.0f : outer, angle));
        // A wider half-black stroke under each tick outlines it against the panel.
        g.setColour (Colours::black.withAlpha (0.5f));
        g.drawLine (tick.withShortenedStart (0.0f).toFloat(), major ? 2.6f : 1.8f);
        g.setColour (ArtColours::ink.withAlpha (major ? 0.9f : 0.55f));
        g.drawLine (tick, major ? 1.8f : 1.1f);
    }
}

void paintKnobScale (Graphics& g, Rectangle<int> frame, const KnobGeometry& geometry, int ticks)
{
    // geometry.centre is relative to the knob's frame, so the frame position moves it into design
    // coordinates. Ticks run from 4 to 9 px outside the knob radius, or to 12 px for major ones.
    paintScale (g, frame.getPosition().toFloat() + geometry.centre, geometry.radius + 4.0f, geometry.radius + 9.0f, ticks);
}

/** Small words at the two ends of a knob's scale, just below its first and last tick. */
void paintScaleEnds (Graphics& g, const DisplayFont& font, Rectangle<int> frame, const KnobGeometry& geometry,
                     const String& atStart, const String& atEnd, float textHeight)
{
    const auto centre = frame.getPosition().toFloat() + geometry.centre;
    const auto reach = geometry.radius + 14.0f;

    for (const auto& [angle, text] : { std::make_pair (Sweep::start, atStart), std::make_pair (Sweep::end, atEnd) })
    {
        // Each word is centred 14 px beyond the knob radius at the sweep end and pushed 10 px
        // down, below the end tick, in a 60 px wide box.
        const auto anchor = centre.getPointOnCircumference (reach, angle).translated (0.0f, 10.0f);
        Draw::printedText (g, font.withHeight (textHeight, 0.1f), text, Rectangle<float> (60.0f, textHeight + 2.0f).withCentre (anchor),
                           Justification::centred, ArtColours::inkDim);
    }
}

void paintFaderSection (Graphics& g, const DisplayFont& font)
{
    const auto fader = driveFader.toFloat();
    // The fader recess is inset from driveFader by 8 px left and right and 19 px top and bottom.
    paintRecess (g, Shapes::roundedBox ({ fader.getX() + 8.0f, fader.getY() + 19.0f, fader.getWidth() - 16.0f, fader.getHeight() - 38.0f }, 10.0f),
                 Colour (0xff3a362e), Colour (0xff2e2b24), 3.0f);

    const auto slotY = fader.getY() + FaderArt::slotCentreY;
    // The slot spans the cap's travel plus 10 px at each end; it is 8 px tall and centred on
    // slotCentreY.
    const Rectangle<float> slot (fader.getX() + FaderArt::capTravelStart - 10.0f, slotY - 4.0f,
                                 FaderArt::capTravelEnd - FaderArt::capTravelStart + 20.0f, 8.0f);
    paintRecess (g, Shapes::roundedBox (slot, 4.0f), Colour (0xff050404), Colour (0xff0c0b09), 3.0f);

    for (int i = 0; i <= 10; ++i)
    {
        // Eleven positions split the travel into tenths, and i = 0, 5 and 10 are major. Each
        // position gets a tick above and below the slot. With slotY = 100, a major tick covers y =
        // 49 to 59 above and 141 to 151 below; a minor one covers 52 to 59 and 141 to 148.
        const auto x = fader.getX() + FaderArt::capTravelStart + (FaderArt::capTravelEnd - FaderArt::capTravelStart) * (float) i / 10.0f;
        const auto major = i % 5 == 0;
        for (auto y : { slotY - 48.0f - (major ? 3.0f : 0.0f), slotY + 41.0f })
        {
            g.setColour (ArtColours::ink.withAlpha (major ? 0.85f : 0.45f));
            g.fillRect (x - 0.75f, y, 1.5f, major ? 10.0f : 7.0f);
        }
    }

    label (g, font, "INTENSITY", { fader.getX(), 503.0f, fader.getWidth(), 26.0f });

    const auto ag = autoGainButton.toFloat();
    label (g, font, "AG", { ag.getX(), 503.0f, ag.getWidth(), 26.0f });
    // The auto-gain well is a 43 px radius circle centred 2.5 px above the button's centre.
    paintRecess (g, Shapes::circle (ag.getCentre().translated (0.0f, -2.5f), 43.0f), Colour (0xff24211c), Colour (0xff1a1814), 2.0f);

    const auto trim = outputKnob.toFloat();
    label (g, font, "TRIM", { trim.getX(), 503.0f, trim.getWidth(), 26.0f });
    paintKnobScale (g, outputKnob, KnobArt::tealGeometry, 11);
}

void paintTypePanel (Graphics& g, const DisplayFont& font)
{
    const Rectangle<float> panel (94.0f, 654.0f, 278.0f, 446.0f);
    paintRecess (g, Shapes::roundedBox (panel, 14.0f), Colour (0xff3a362e), Colour (0xff2c2923), 4.0f);
    // The label sits inside the panel, just above its bottom edge at y = 1100.
    label (g, font, "CHARACTER", { panel.getX(), 1066.0f, panel.getWidth(), 26.0f }, Justification::centred, 20.0f);
}

Path curvedPanelShape()
{
    // The top edge bows upwards through a control point at y = 636, and the left edge bulges out
    // towards x = 366. Both bottom corners are rounded over about 20 px, and the bottom at y =
    // 1100 matches the type panel's.
    Path p;
    p.startNewSubPath (396.0f, 690.0f);
    p.quadraticTo (640.0f, 636.0f, 898.0f, 686.0f);
    p.lineTo (904.0f, 1080.0f);
    p.quadraticTo (904.0f, 1100.0f, 884.0f, 1100.0f);
    p.lineTo (398.0f, 1100.0f);
    p.quadraticTo (378.0f, 1100.0f, 376.0f, 1080.0f);
    p.quadraticTo (366.0f, 880.0f, 396.0f, 690.0f);
    p.closeSubPath();
    return p;
}

void paintKnobPanel (Graphics& g, const DisplayFont& font)
{
    paintRaised (g, curvedPanelShape(), Colour (0xff57534a), Colour (0xff38342d), 5.0f);

    for (const auto& lamp : { driveSwitch, lofiSwitch })
    {
        // Each lamp button sits in an elliptical well 1 px inside its rectangle.
        paintRecess (g, Shapes::ellipse (lamp.toFloat().reduced (1.0f)), Colour (0xff1b1915), Colour (0xff0f0e0c), 2.0f);
    }

    label (g, font, "DIST", { (float) driveSwitch.getRight() + 8.0f, 687.0f, 90.0f, 26.0f }, Justification::left);
    label (g, font, "LO-FI", { (float) lofiSwitch.getRight() + 8.0f, 687.0f, 90.0f, 26.0f }, Justification::left);
    label (g, font, "MIX", { (float) mixKnob.getX(), 687.0f, (float) mixKnob.getWidth(), 26.0f });

    // The dust, lo-fi and mix knobs share the orange geometry and an 11-tick scale.
    for (const auto& knob : { dustKnob, loFiKnob, mixKnob })
        paintKnobScale (g, knob, KnobArt::orangeGeometry, 11);

    paintScaleEnds (g, font, mixKnob, KnobArt::orangeGeometry, "DRY", "WET", 16.0f);

    // The engraved line divides the upper knob row from the low, mid and high row labelled at y =
    // 876.
    engravedLine (g, { 410.0f, 864.0f }, { 888.0f, 864.0f });

    for (const auto& [knob, name] : { std::make_pair (lowKnob, "LOW"), std::make_pair (midKnob, "MID"), std::make_pair (highKnob, "HIGH") })
    {
        label (g, font, name, { (float) knob.getX(), 876.0f, (float) knob.getWidth(), 26.0f });
        paintKnobScale (g, knob, KnobArt::silverGeometry, 13);
        paintScaleEnds (g, font, knob, KnobArt::silverGeometry, String (CharPointer_UTF8 ("\xe2\x88\x92")), "+", 20.0f);
    }
}
} // namespace

Image BackgroundArt::render (const DisplayFont& font)
{
    // Image::RGB has no alpha channel, so the background is opaque; the true argument clears it
    // before painting.
    Image background (Image::RGB, design.getWidth(), design.getHeight(), true);

    {
        // The Graphics lives in its own block, so it is gone before Draw::grain works on the image
        // directly.
        Graphics g (background);
        // Order matters: each call paints over the previous ones, so the top bar's shadow falls on
        // the body and the panels cover the sheen.
        paintBody (g);
        paintTopBarFrame (g);
        paintPowerSection (g, font);
        paintPresetSection (g, font);
        paintAdjustSection (g, font);
        paintBranding (g, font);
        paintScreenWindow (g, font);
        paintMeterPanel (g, font);
        paintFaderSection (g, font);
        paintTypePanel (g, font);
        paintKnobPanel (g, font);
    }

    // The grain uses the fixed seed 926, so repeated renders give the same pixels.
    Draw::grain (background, design.withTrimmedTop (topBarHeight), 0.018f, 926);
    return background;
}
