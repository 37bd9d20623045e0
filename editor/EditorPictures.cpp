#include "EditorPictures.h"

#include "BinaryData.h"

JUCE_IMPLEMENT_SINGLETON (EditorPictures)

EditorPictures::EditorPictures() : juce::Thread ("Carvelle pictures")
{
    startThread (juce::Thread::Priority::low);
}

EditorPictures::~EditorPictures()
{
    // One picture decodes in well under a second; the loop stops between pictures.
    stopThread (2000);
    clearSingletonInstance();
}

void EditorPictures::decodeInBackground()
{
    getInstance();
}

bool EditorPictures::waitUntilDecoded (int timeoutMs)
{
    auto* instance = getInstanceWithoutCreating();
    return instance != nullptr && instance->decoded.wait (timeoutMs);
}

void EditorPictures::run()
{
    for (int i = 0; i < BinaryData::namedResourceListSize && ! threadShouldExit(); ++i)
    {
        const juce::String name (BinaryData::namedResourceList[i]);

        if (! name.endsWith ("_png"))
            continue;

        int size = 0;
        const auto* data = BinaryData::getNamedResource (name.toRawUTF8(), size);

        // Through the cache, keyed by the resource's address, where the editor's controls look for them.
        pictures.add (juce::ImageCache::getFromMemory (data, size));
    }

    decoded.signal();
}
