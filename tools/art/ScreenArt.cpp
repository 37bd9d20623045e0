/*
 * Draws the type screens. A type index from 0 to 7 selects a character from a fixed table. On an
 * amber glass background the screen shows the type letter, the name shrunk to fit, a description,
 * a label above the bar meter and a plot of the character's curve. Some characters also get a
 * small saturation inset in the plot. A reflection is laid over everything, and the bar's
 * rectangle is then cleared back to transparency. Each curve is a plain function sampled across
 * its PlotKind's axis range and placed on screen by PlotMapping. paintGlass and
 * paintGlassReflection are also exposed in the header.
 */
#include "ScreenArt.h"
#include "ArtStyle.h"
#include "editor/DesignLayout.h"

using namespace juce;

namespace
{
enum class PlotKind
{
    transfer,        // output against input, both -1 to 1
    levelCurve,      // output level against input level in dB, -30 to 0
    frequency,       // level in dB (-12 to +6) against frequency, 20 Hz to 20 kHz
    gainOverTime     // gain reduction in dB (0 to -12) against time
};

struct Character
{
    const char* name;
    const char* description;
    PlotKind kind;
    const char* caption;
    // Takes a value on the plot's x axis and returns a y value; paintCurve clamps any result
    // outside the y range.
    std::function<float (float)> curve;

    /** For characters that both colour the spectrum and saturate: a small transfer curve drawn in
        a corner of the frequency plot. */
    std::function<float (float)> saturation = nullptr;
};

// A dB-domain compressor. Input below threshold - knee/2 passes unchanged, input above threshold +
// knee/2 is divided down by the ratio, and a quadratic blends the two. With threshold -20, ratio
// 2.5 and knee 8: -10 dB gives -20 + 10/2.5 = -16, and -20 dB gives -20 + (0.4-1)*16/16 = -20.6.
float softKneeCompressor (float inDb, float threshold, float ratio, float knee)
{
    const auto over = inDb - threshold;

    if (2.0f * over < -knee)
        return inDb;
    if (2.0f * over > knee)
        return threshold + over / ratio;

    const auto k = over + knee * 0.5f;
    return inDb + (1.0f / ratio - 1.0f) * k * k / (2.0f * knee);
}

// With threshold -9 and ratio 4, as the FET limiter uses, 0 dB in gives -9 + 9/4 = -6.75 dB out.
float hardKneeCompressor (float inDb, float threshold, float ratio)
{
    return inDb < threshold ? inDb : threshold + (inDb - threshold) / ratio;
}

/** The eight characters, A to H, under the names of the model card (assets/models/MODELS.md), each
    with a sketch of what its circuit does. */
const std::vector<Character>& characters()
{
    // Built once on the first call. A character's position in the table is its type index, so
    // entry 0 is type A.
    static const std::vector<Character> table {
        { "CLEAN TRIODE", "Gentle, asymmetric warmth\nfrom a lightly driven triode", PlotKind::transfer, "IN  >  OUT",
          [] (float x) { return std::tanh (1.4f * x + 0.35f * x * x) / std::tanh (1.75f); } },
        { "DRIVEN TUBE", "A hot preamp stage: strong,\nthick, asymmetric saturation", PlotKind::transfer, "IN  >  OUT",
          [] (float x) { return std::tanh (4.0f * x + 1.2f * x * x) / std::tanh (5.2f); } },
        { "TAPE", "Saturated highs, a gentle\nroll-off and a low head bump", PlotKind::frequency, "20 Hz  -  20 kHz",
          [] (float f) { return -10.0f * std::log10 (1.0f + std::pow (f / 9000.0f, 3.0f)) + 2.0f * std::exp (-std::pow (std::log (f / 70.0f), 2.0f)); },
          [] (float x) { return std::tanh (2.2f * x) / std::tanh (2.2f); } },
        { "OPTICAL COMPRESSOR", "Smooth gain reduction that\nfollows the light cell slowly", PlotKind::gainOverTime, "GAIN REDUCTION",
          [] (float t)
          {
              // Attack stays at 0 until t=0.15, then rises with a 0.08 time constant and is frozen
              // at its t=0.55 value of 1-exp(-5), about 0.993.
              const auto attack = t < 0.15f ? 0.0f : 1.0f - std::exp (-(jmin (t, 0.55f) - 0.15f) / 0.08f);
              // After t=0.55 the release mixes a fast (0.06) and a slow (0.3) decay, weighted 0.55
              // and 0.45. The weights sum to 1, so the curve has no step at 0.55.
              const auto release = t < 0.55f ? 1.0f : 0.55f * std::exp (-(t - 0.55f) / 0.06f) + 0.45f * std::exp (-(t - 0.55f) / 0.3f);
              // The peak reduction is about -9 * 0.993, roughly -8.9 dB.
              return -9.0f * attack * release;
          } },
        { "FET LIMITER", "Fast, hard-knee limiting\nwith odd harmonics", PlotKind::levelCurve, "IN dB  >  OUT dB",
          [] (float in) { return hardKneeCompressor (in, -9.0f, 4.0f); } },
        { "TRANSFORMER", "Low-end weight and\niron saturation", PlotKind::frequency, "20 Hz  -  20 kHz",
          [] (float f) { return 3.5f * std::exp (-std::pow (std::log (f / 60.0f) / 0.8f, 2.0f)) - 6.0f * std::log10 (1.0f + std::pow (f / 18000.0f, 2.0f)) - 2.0f * std::log10 (1.0f + std::pow (22.0f / f, 4.0f)); },
          [] (float x) { return std::tanh (1.6f * x + 0.2f * x * x * x) / std::tanh (1.8f); } },
        { "DIODE CLIPPER", "Hard, asymmetric clipping\nwith a bright, edgy bite", PlotKind::transfer, "IN  >  OUT",
          [] (float x) { return jlimit (-0.82f, 0.5f, 1.8f * x) + 0.04f * std::tanh (3.0f * x); } },
        { "BUS COMPRESSOR", "Gentle glue compression\nwith a soft knee", PlotKind::levelCurve, "IN dB  >  OUT dB",
          [] (float in) { return softKneeCompressor (in, -20.0f, 2.5f, 8.0f); } },
    };

    return table;
}

/** The largest height, up to `preferred`, at which `text` fits in `width`: long names get smaller
    type instead of being squeezed. */
Font fittedFont (const DisplayFont& font, const String& text, float preferred, float width)
{
    // Shrinks the height in 0.5 steps while the text is too wide, stopping at 12; a name still too
    // wide at 12 is drawn at 12 anyway. The same second withHeight argument is used for measuring
    // and for the returned font, so the measured width matches what is drawn.
    auto height = preferred;

    while (height > 12.0f && font.withHeight (height, 0.04f).getStringWidthFloat (text) > width)
        height -= 0.5f;

    return font.withHeight (height, 0.04f);
}

/** Maps the plot's own units into the graph box. */
struct PlotMapping
{
    Rectangle<float> box;
    Range<float> x, y;
    bool logX = false;

    // Turns each coordinate into a 0-1 fraction of its range, using a log scale when logX is set,
    // then flips y because screen y grows downward. For example, 632 Hz, the geometric middle of
    // 20 Hz to 20 kHz, lands halfway across.
    Point<float> toScreen (float px, float py) const
    {
        const auto fx = logX ? std::log (px / x.getStart()) / std::log (x.getEnd() / x.getStart())
                             : (px - x.getStart()) / x.getLength();
        const auto fy = (py - y.getStart()) / y.getLength();
        return { box.getX() + fx * box.getWidth(), box.getBottom() - fy * box.getHeight() };
    }
};

// Only the frequency plot uses a logarithmic x axis. The final return is reached only for a value
// outside the enumerators.
PlotMapping mappingFor (PlotKind kind, Rectangle<float> box)
{
    switch (kind)
    {
        case PlotKind::transfer: return { box, { -1.0f, 1.0f }, { -1.0f, 1.0f } };
        case PlotKind::levelCurve: return { box, { -30.0f, 0.0f }, { -30.0f, 0.0f } };
        case PlotKind::frequency: return { box, { 20.0f, 20000.0f }, { -12.0f, 6.0f }, true };
        case PlotKind::gainOverTime: return { box, { 0.0f, 1.0f }, { -12.0f, 1.0f } };
    }

    return { box, { 0.0f, 1.0f }, { 0.0f, 1.0f } };
}

const Colour phosphor { 0xffffb547 };

void paintGrid (Graphics& g, const PlotMapping& m, PlotKind kind)
{
    g.setColour (phosphor.withAlpha (0.1f));

    // Three interior lines each way divide the box into quarters.
    for (int i = 1; i < 4; ++i)
    {
        const auto fx = m.box.getX() + m.box.getWidth() * (float) i / 4.0f;
        const auto fy = m.box.getY() + m.box.getHeight() * (float) i / 4.0f;
        g.drawVerticalLine (roundToInt (fx), m.box.getY(), m.box.getBottom());
        g.drawHorizontalLine (roundToInt (fy), m.box.getX(), m.box.getRight());
    }

    g.setColour (phosphor.withAlpha (0.28f));
    g.drawRect (m.box, 1.0f);

    // A dashed reference: the straight line a neutral device would draw.
    Path reference;
    // Transfer and level plots share one range on both axes, so the neutral line is the box's
    // diagonal, y = x. The other plots get a horizontal line at 0 dB or zero reduction.
    if (kind == PlotKind::transfer || kind == PlotKind::levelCurve)
        reference.addLineSegment ({ m.box.getBottomLeft(), m.box.getTopRight() }, 1.0f);
    else
        reference.addLineSegment ({ m.toScreen (m.x.getStart(), 0.0f), m.toScreen (m.x.getEnd(), 0.0f) }, 1.0f);

    Path dashed;
    const float dashes[] { 3.0f, 3.0f };
    // Turns the reference line into 3 px dashes with 3 px gaps as an outline, which is then
    // filled.
    PathStrokeType (1.0f).createDashedStroke (dashed, reference, dashes, 2);
    g.setColour (phosphor.withAlpha (0.3f));
    g.fillPath (dashed);
}

void paintCurve (Graphics& g, const PlotMapping& m, const std::function<float (float)>& curve)
{
    Path path;
    constexpr int steps = 240;

    // Takes 241 samples including both ends. On a log axis x grows geometrically, so the samples
    // are evenly spaced on screen.
    for (int i = 0; i <= steps; ++i)
    {
        const auto t = (float) i / (float) steps;
        const auto x = m.logX ? m.x.getStart() * std::pow (m.x.getEnd() / m.x.getStart(), t) : m.x.getStart() + t * m.x.getLength();
        const auto p = m.toScreen (x, jlimit (m.y.getStart(), m.y.getEnd(), curve (x)));

        if (i == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }

    // Clipping to the box keeps the wide glow strokes inside the plot, and the saved state is
    // restored on exit. The three strokes go from wide and faint to thin and bright.
    Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (m.box.toNearestInt());
    g.setColour (phosphor.withAlpha (0.18f));
    g.strokePath (path, PathStrokeType (6.0f, PathStrokeType::curved, PathStrokeType::rounded));
    g.setColour (phosphor.withAlpha (0.35f));
    g.strokePath (path, PathStrokeType (3.5f, PathStrokeType::curved, PathStrokeType::rounded));
    g.setColour (Colour (0xffffdca0));
    g.strokePath (path, PathStrokeType (1.8f, PathStrokeType::curved, PathStrokeType::rounded));
}

void phosphorText (Graphics& g, const Font& font, const String& text, Rectangle<float> area,
                   Justification justification, float brightness)
{
    g.setFont (font);
    g.setColour (phosphor.withAlpha (0.2f * brightness));
    // A faint copy 0.8 px lower and slightly wider sits under the main text as a glow; brightness
    // scales the alpha of both.
    g.drawText (text, area.translated (0.0f, 0.8f).expanded (0.8f, 0.0f), justification, false);
    g.setColour (phosphor.withAlpha (brightness));
    g.drawText (text, area, justification, false);
}
} // namespace

void ScreenArt::paintGlass (Graphics& g, Rectangle<int> area)
{
    const auto a = area.toFloat();
    // The final true makes the gradient radial, running from the centre out to the corner.
    ColourGradient base (Colour (0xff201a11), a.getCentre(), Colour (0xff0d0b08), a.getTopLeft(), true);
    g.setGradientFill (base);
    g.fillRect (a);

    // A translucent dark line every third row forms scan lines.
    g.setColour (Colours::black.withAlpha (0.18f));
    for (int y = area.getY() + 1; y < area.getBottom(); y += 3)
        g.fillRect (area.getX(), y, area.getWidth(), 1);
}

void ScreenArt::paintGlassReflection (Graphics& g, Rectangle<int> area)
{
    const auto a = area.toFloat();
    // The linear fade from the top-left corner reaches zero 180 x 150 px away and stays clear
    // beyond that.
    g.setGradientFill (ColourGradient (Colours::white.withAlpha (0.07f), a.getTopLeft(),
                                       Colours::white.withAlpha (0.0f), a.getTopLeft().translated (180.0f, 150.0f), false));
    g.fillRect (a);
}

Image ScreenArt::typeScreen (const DisplayFont& font, int typeIndex)
{
    // typeIndex must be in 0-7, the table's range. It also picks the letter, so 0 gives "TYPE A".
    const auto& character = characters()[(size_t) typeIndex];
    const auto bounds = DesignLayout::typeScreen.withZeroOrigin();
    const auto bar = DesignLayout::barInsideScreen();

    // The image starts fully transparent, and the glass then covers the whole of it.
    Image screen (Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
    Graphics g (screen);
    paintGlass (g, bounds);

    const auto letter = String::charToString ((juce_wchar) ('A' + typeIndex));
    phosphorText (g, font.withHeight (16.0f, 0.25f), "TYPE " + letter, { 20.0f, 12.0f, 200.0f, 20.0f }, Justification::left, 0.7f);

    const Rectangle<float> nameArea (20.0f, 33.0f, 246.0f, 36.0f);
    g.setFont (fittedFont (font, character.name, 29.0f, nameArea.getWidth()));
    g.setColour (phosphor.withAlpha (0.2f));
    // The name is drawn twice, a dim copy 1 px lower under a bright copy.
    g.drawText (character.name, nameArea.translated (0.0f, 1.0f), Justification::left, false);
    g.setColour (Colour (0xffffd38c));
    g.drawText (character.name, nameArea, Justification::left, false);

    g.setFont (font.withHeight (17.0f, 0.0f));
    g.setColour (phosphor.withAlpha (0.88f));
    // Wraps the description within 246 px, starting at baseline 94, with 3 px of extra line
    // spacing.
    g.drawMultiLineText (character.description, 20, 94, 246, Justification::left, 3.0f);

    phosphorText (g, font.withHeight (14.5f, 0.2f), "SATURATION", { (float) bar.getX(), (float) bar.getY() - 20.0f, 200.0f, 16.0f },
                  Justification::left, 0.6f);

    const auto mapping = mappingFor (character.kind, { 276.0f, 22.0f, 136.0f, 150.0f });
    paintGrid (g, mapping, character.kind);
    paintCurve (g, mapping, character.curve);

    if (character.saturation != nullptr)
    {
        // A 44 x 44 inset sits 8 px in from the plot's bottom-left corner. It is filled dark so
        // the main curve does not show through, and it always uses transfer axes.
        const auto inset = mappingFor (PlotKind::transfer, { mapping.box.getX() + 8.0f, mapping.box.getBottom() - 52.0f, 44.0f, 44.0f });
        g.setColour (Colour (0xff100d09));
        g.fillRect (inset.box);
        paintGrid (g, inset, PlotKind::transfer);
        paintCurve (g, inset, character.saturation);
    }
    phosphorText (g, font.withHeight (14.0f, 0.12f), character.caption,
                  { mapping.box.getX() - 14.0f, mapping.box.getBottom() + 9.0f, mapping.box.getWidth() + 28.0f, 16.0f },
                  Justification::centred, 0.6f);

    // The reflection goes on after all the content, so it lies over the text and the plot alike.
    paintGlassReflection (g, bounds);

    // The amber and black outlines lie 2 px and 1 px outside the bar, so the clear below leaves
    // them intact.
    g.setColour (phosphor.withAlpha (0.35f));
    g.drawRect (bar.expanded (2), 1);
    g.setColour (Colours::black);
    g.drawRect (bar.expanded (1), 1);

    // The bar meter lies under the screen: leave its whole area clear.
    screen.clear (bar);
    return screen;
}
