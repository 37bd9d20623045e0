/*
 * Shows the request as a modal native chooser and returns the picked file, or an empty File on
 * cancel.
 */
#include "PresetFileChooser.h"

juce::File showModalFileChooser (const PresetFileRequest& request)
{
    juce::FileChooser chooser (request.title, request.initialFileOrDirectory, request.filePatterns, true);

    if (chooser.showDialog (request.flags, nullptr))
        return chooser.getResult();

    return {};
}
