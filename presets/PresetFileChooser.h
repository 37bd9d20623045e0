#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** One modal question to the user about a preset file: the chooser's title, where it starts, the file pattern
    and the framework's FileBrowserComponent flags. */
struct PresetFileRequest
{
    juce::String title;
    juce::File initialFileOrDirectory;
    juce::String filePatterns;
    int flags = 0;
};

/** Answers a request with the chosen file, or with the empty File when the user cancels.

    The preset code asks every question through one of these, so that tests can answer it without a dialog.
    The plug-in itself always uses showModalFileChooser. */
using PresetFileChooser = std::function<juce::File (const PresetFileRequest&)>;

/** The framework's native file chooser, shown modally on the message thread. */
juce::File showModalFileChooser (const PresetFileRequest& request);
