/*
 * Writes review pictures into a folder. These are a contact sheet sampling frames from every
 * strip, and two 926 x 1200 composites of the device, in use and at rest. Each composite draws a
 * chosen frame of each strip at its DesignLayout rectangle. Seven 2x close-ups and a half-size
 * copy are then cut from the in-use composite. Strips are looked up by file name, and any name
 * missing from art is skipped, so incomplete art still gives a picture. All files go through
 * JUCE's own PNG writer.
 */
#include "PreviewSheets.h"
#include "editor/DesignLayout.h"

using namespace juce;

namespace
{
// FileOutputStream writes at the end of an existing file, so the old file is deleted first to
// avoid appending to it.
void writePng (const Image& image, const File& file)
{
    file.deleteFile();
    FileOutputStream out (file);
    PNGImageFormat().writeImageToStream (image, out);
}

/** A handful of frames of each strip (first, last and some between), each under its name. */
Image contactSheet (const std::map<String, RenderedArt>& art, const Font& labelFont)
{
    // The canvas starts at a fixed 4200 px tall and is cropped at the end to the rows actually
    // used.
    constexpr int sheetWidth = 1900, gap = 6, maxShown = 8;
    Image sheet (Image::RGB, sheetWidth, 4200, true);
    Graphics g (sheet);
    g.fillAll (Colour (0xff6a665d));

    int x = gap, y = gap, rowHeight = 0;

    for (const auto& [name, strip] : art)
    {
        // The background has the composites to itself.
        if (strip.image.getWidth() >= DesignLayout::design.getWidth())
            continue;

        // Strips with fewer than eight frames show all of them.
        const auto shown = jmin (maxShown, strip.numFrames);
        const auto frameBounds = strip.frame (0);
        // The block is at least 160 px wide so its label has room even for a single narrow frame.
        // Frame 0's size stands for every frame, because frame() gives all frames the same size.
        const auto blockWidth = jmax (160, shown * (frameBounds.getWidth() + gap));

        // Starts a new row when the block would pass the right edge; a block wider than the whole
        // sheet is still placed at the left margin.
        if (x + blockWidth > sheetWidth)
        {
            x = gap;
            y += rowHeight + gap;
            rowHeight = 0;
        }

        g.setColour (Colours::white);
        g.setFont (labelFont.withHeight (16.0f));
        g.drawText (name + "  (" + String (strip.numFrames) + ")", x, y, blockWidth, 18, Justification::left);

        for (int i = 0; i < shown; ++i)
        {
            // Spreads the samples evenly from the first frame to the last. With 60 frames and 8
            // shown, i=1 picks round(59/7)=8 and i=7 picks 59.
            const auto index = shown == 1 ? 0 : roundToInt ((float) i * (float) (strip.numFrames - 1) / (float) (shown - 1));
            const auto source = strip.frame (index);
            const auto fx = x + i * (frameBounds.getWidth() + gap);
            g.setColour (Colour (0xff3d392e));
            // The dark backing makes transparent parts of each frame visible against the grey
            // sheet.
            g.fillRect (fx, y + 20, source.getWidth(), source.getHeight());
            g.drawImage (strip.image, fx, y + 20, source.getWidth(), source.getHeight(),
                         source.getX(), source.getY(), source.getWidth(), source.getHeight());
        }

        x += blockWidth + gap * 3;
        // The 24 px is the 20 px label offset plus a 4 px margin.
        rowHeight = jmax (rowHeight, frameBounds.getHeight() + 24);
    }

    // Crops to the last row's bottom plus the gap, but never past the 4200 px canvas.
    return sheet.getClippedImage ({ 0, 0, sheetWidth, jmin (sheet.getHeight(), y + rowHeight + gap) });
}

// One frame of one strip to draw. With topHalfOnly set, the whole frame is scaled into the upper
// half of bounds.
struct Placement
{
    String name;
    Rectangle<int> bounds;
    int frame;
    bool topHalfOnly = false;
};

/** The device in use (`inUse`: type A, switches on, signal on the meters) or at rest (power off,
    no type chosen, every control at its first frame). */
Image composite (const std::map<String, RenderedArt>& art, const Font& labelFont, bool inUse)
{
    Image result (Image::RGB, 926, 1200, true);
    Graphics g (result);

    auto draw = [&] (const Placement& p)
    {
        const auto found = art.find (p.name);
        if (found == art.end())
            return;

        const auto source = found->second.frame (p.frame);
        const auto dest = p.topHalfOnly ? p.bounds.withHeight (p.bounds.getHeight() / 2) : p.bounds;
        g.drawImage (found->second.image, dest.getX(), dest.getY(), dest.getWidth(), dest.getHeight(),
                     source.getX(), source.getY(), source.getWidth(), source.getHeight());
    };
    // At rest, pick puts every control at frame 0. The mix knob and the bar meter spell out both
    // of their frames instead; the bar meter's rest frame is 59.
    auto pick = [inUse] (int whenInUse) { return inUse ? whenInUse : 0; };

    using namespace DesignLayout;
    // The background is drawn first, and every later control covers it.
    draw ({ Pictures::background.fileName, design, 0 });
    draw ({ "SL_ider.png", driveFader, pick (20) });
    draw ({ "B_Knob.png", outputKnob, pick (28) });
    draw ({ "YKnob.png", loFiKnob, pick (8) });
    draw ({ "YKnob.png", dustKnob, pick (30) });
    draw ({ "YKnob.png", mixKnob, inUse ? 55 : 0 });
    draw ({ "SKnob.png", lowKnob, pick (29) });
    draw ({ "SKnob.png", midKnob, pick (40) });
    draw ({ "SKnob.png", highKnob, pick (18) });
    draw ({ "knob_bidirectional.png", inTrim, 0 });
    draw ({ "knob_bidirectional.png", outTrim, pick (90) });
    draw ({ "GRedx.png", barMeter, inUse ? 38 : 59 });

    g.setColour (Colours::white);
    g.setFont (labelFont.withHeight (36.0f));
    g.drawText ("Default", presetBox.withTrimmedLeft (6).withWidth (300), Justification::centredLeft);

    // In use, the right meter shows its clip light and the left one does not.
    for (auto meter : { std::make_pair (leftMeter, pick (20)), std::make_pair (rightMeter, pick (26)) })
    {
        // Clips to this meter's rectangle and restores the state afterwards, so the clip does not
        // carry over to later controls. The clip light is drawn only for frame 26, which only the
        // right meter gets in use, and the VU frame is then drawn over it.
        Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (meter.first);
        const auto clip = art.find ("clip_led.png");
        if (clip != art.end() && meter.second == 26)
            g.drawImage (clip->second.image, DesignLayout::clipLightInMeter (meter.first) + meter.first.getPosition().toFloat(),
                         RectanglePlacement::centred);
        draw ({ "VU.png", meter.first, meter.second });
    }

    draw ({ ButtonImages::savePreset.fileName, saveButton, 0, true });
    draw ({ ButtonImages::deletePreset.fileName, deleteButton, 0, true });
    draw ({ ButtonImages::previousPreset.fileName, previousButton, pick (1), true });
    draw ({ ButtonImages::nextPreset.fileName, nextButton, 0, true });
    draw ({ ButtonImages::autoGain.fileName, DesignLayout::autoGainButton, pick (1) });
    draw ({ ButtonImages::lamp.fileName, driveSwitch, pick (1) });
    draw ({ ButtonImages::lamp.fileName, lofiSwitch, 0 });
    draw ({ ButtonImages::powerSwitch.fileName, powerSwitch, pick (1) });

    // At rest no type screen is drawn, so the glass in the background shows through.
    if (inUse)
        draw ({ Pictures::typeScreens[0].fileName, typeScreen, 0 });

    // In use, only type button 0 is drawn lit.
    for (int i = 0; i < 8; ++i)
        draw ({ ButtonImages::typeButtons[i].fileName, typeButton (i), inUse && i == 0 ? 1 : 0 });

    return result;
}
} // namespace

void writePreviewSheets (const std::map<String, RenderedArt>& art, const Font& labelFont, const File& folder)
{
    folder.createDirectory();
    writePng (contactSheet (art, labelFont), folder.getChildFile ("contact_sheet.png"));

    // The in-use composite is kept because the close-ups and the half-size copy are cut from it.
    const auto full = composite (art, labelFont, true);
    writePng (full, folder.getChildFile ("composite_1x.png"));
    writePng (composite (art, labelFont, false), folder.getChildFile ("composite_at_rest_1x.png"));

    // Close-ups at twice the design size, to judge edges and shading.
    const std::pair<const char*, Rectangle<int>> closeUps[] {
        { "zoom_top_left.png", { 0, 0, 463, 130 } },
        { "zoom_top_right.png", { 463, 0, 463, 130 } },
        { "zoom_screen.png", { 140, 130, 463, 380 } },
        { "zoom_meters.png", { 600, 130, 326, 380 } },
        { "zoom_middle.png", { 90, 490, 740, 170 } },
        { "zoom_types.png", { 80, 640, 320, 470 } },
        { "zoom_knobs.png", { 370, 640, 556, 470 } },
    };

    for (const auto& [name, area] : closeUps)
    {
        // Each close-up doubles its area in both directions; the rectangles assume the 926 x 1200
        // composite.
        Image zoom (Image::RGB, area.getWidth() * 2, area.getHeight() * 2, true);
        Graphics zg (zoom);
        zg.drawImage (full, 0, 0, zoom.getWidth(), zoom.getHeight(), area.getX(), area.getY(), area.getWidth(), area.getHeight());
        writePng (zoom, folder.getChildFile (name));
    }

    Image half (Image::RGB, 463, 600, true);
    Graphics g (half);
    // High-quality resampling smooths the halving to 463 x 600.
    g.setImageResamplingQuality (Graphics::highResamplingQuality);
    g.drawImage (full, half.getBounds().toFloat());
    writePng (half, folder.getChildFile ("composite_0.5x.png"));
}
