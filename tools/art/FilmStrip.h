#pragma once

#include "editor/DesignLayout.h"

#include <functional>
#include <juce_graphics/juce_graphics.h>

using FramePainter = std::function<void (juce::Graphics&, int frame)>;

/** Renders `numFrames` frames of frameWidth x frameHeight stacked from the top, each painted in its
    own clipped coordinate space starting at (0, 0). */
juce::Image renderFilmStrip (int frameWidth, int frameHeight, int numFrames, const FramePainter& paintFrame,
                             juce::Image::PixelFormat format = juce::Image::ARGB);

/** Renders a strip of the editor's table with its frame size and count. */
juce::Image renderFilmStrip (const FilmStripSpec& spec, const FramePainter& paintFrame);

/** A two-frame strip: the "off" or normal picture on top, the "on" or pressed one below. */
juce::Image renderTwoStateStrip (int frameWidth, int frameHeight, const std::function<void (juce::Graphics&, bool on)>& paint);
