#pragma once

#include "editor/DesignLayout.h"
#include "editor/EmbeddedAssets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

// Headless rendering: components are drawn by the framework's software renderer into images, and
// what they show is identified by comparing pixels with the frames of the embedded strips.
namespace EditorTestSupport
{
/** What the component draws at its own size, children included, as ARGB pixels. */
inline juce::Image render (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f).convertedToFormat (juce::Image::ARGB);
}

/** Frame `index` of an embedded strip, cut by the table's frame size. */
inline juce::Image stripFrame (const FilmStripSpec& strip, int index)
{
    const auto image = EmbeddedAssets::image (strip);
    return image.getClippedImage ({ 0, index * strip.frameHeight, strip.frameWidth, strip.frameHeight })
        .createCopy()
        .convertedToFormat (juce::Image::ARGB);
}

inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    const juce::Image::BitmapData pixelsA (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pixelsB (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (pixelsA.getLinePointer (y), pixelsB.getLinePointer (y), (size_t) (a.getWidth() * pixelsA.pixelStride)) != 0)
            return false;

    return true;
}

/** The first frame of `strip` that looks exactly like `image`, or -1 when none does. Frames that
    are identical in the strip count as the first of them. */
inline int frameShownIn (const juce::Image& image, const FilmStripSpec& strip)
{
    for (int frame = 0; frame < strip.numFrames; ++frame)
        if (samePixels (image, stripFrame (strip, frame)))
            return frame;

    return -1;
}

/** The same, for the frame that a strip's frame `index` stands for: what a test expects to see. */
inline int frameLike (const FilmStripSpec& strip, int index)
{
    return frameShownIn (stripFrame (strip, index), strip);
}

template <typename Predicate>
int countPixels (const juce::Image& image, juce::Rectangle<int> area, Predicate predicate)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (predicate (image.getPixelAt (x, y)))
                ++count;

    return count;
}

inline bool isTransparent (juce::Colour c) { return c.getAlpha() == 0; }

inline bool isBlank (const juce::Image& image)
{
    return countPixels (image, image.getBounds(), [] (juce::Colour c) { return ! isTransparent (c); }) == 0;
}

/** Runs the message loop (timers, animations) for a while. */
inline void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Writes a rendering for a person to look at when CARVELLE_TEST_RENDERS names a folder. */
inline void keepForReview (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("CARVELLE_TEST_RENDERS", {});

    if (folder.isEmpty())
        return;

    const auto file = juce::File (folder).getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace EditorTestSupport
