#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's pictures take a few hundred milliseconds to decode: far too long for a host that waits on its
    message thread for the window to open. A new plug-in instance starts decoding them on a background thread;
    they are held decoded in the framework's image cache until the framework shuts down (with the last instance,
    or in the Linux VST3 when the library is unloaded), so an editor opened later finds every picture ready. An editor opened before the decoding ends decodes what
    is still missing itself, as it would without this. */
class EditorPictures : private juce::Thread,
                       private juce::DeletedAtShutdown
{
public:
    /** Starts the decoding unless it has started before; returns at once. Any thread. */
    static void decodeInBackground();

    /** Waits until every picture is decoded; false when the decoding never started. For tests and benchmarks. */
    static bool waitUntilDecoded (int timeoutMs);

    ~EditorPictures() override;

    JUCE_DECLARE_SINGLETON (EditorPictures, false)

private:
    EditorPictures();
    void run() override;

    juce::Array<juce::Image> pictures;
    juce::WaitableEvent decoded { true };
};
