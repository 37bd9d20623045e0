/*
 * Paints film strips: one image with the frames stacked from the top, where each frame's painter
 * draws as if it were alone at (0, 0); the spec and two-state forms only supply the size and
 * count.
 */
#include "FilmStrip.h"

using namespace juce;

Image renderFilmStrip (int frameWidth, int frameHeight, int numFrames, const FramePainter& paintFrame,
                       Image::PixelFormat format)
{
    Image strip (format, frameWidth, frameHeight * numFrames, true);
    Graphics g (strip);

    for (int frame = 0; frame < numFrames; ++frame)
    {
        // The saved state undoes each frame's clip and origin, so with 40-pixel frames, frame 2
        // paints only from y 80 to 120.
        Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, frame * frameHeight, frameWidth, frameHeight);
        g.setOrigin (0, frame * frameHeight);
        paintFrame (g, frame);
    }

    return strip;
}

Image renderFilmStrip (const FilmStripSpec& spec, const FramePainter& paintFrame)
{
    return renderFilmStrip (spec.frameWidth, spec.frameHeight, spec.numFrames, paintFrame);
}

Image renderTwoStateStrip (int frameWidth, int frameHeight, const std::function<void (Graphics&, bool)>& paint)
{
    return renderFilmStrip (frameWidth, frameHeight, 2, [&] (Graphics& g, int frame) { paint (g, frame == 1); });
}
