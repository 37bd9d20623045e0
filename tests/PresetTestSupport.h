#pragma once

#include "ProcessorTestSupport.h"
#include "TemporaryHome.h"
#include "presets/ProcessorPresetManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace PresetTestSupport
{
inline juce::File presetFolderIn (const juce::File& home)
{
    return home.getChildFile (".config/Helmwick/Presets/Carvelle");
}

inline juce::File legacyFolderIn (const juce::File& home)
{
    return home.getChildFile ("Documents/Helmwick/Presets/CARVELLE");
}

inline juce::MemoryBlock textBytes (const char* text)
{
    return { text, std::strlen (text) };
}

inline juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline juce::MemoryBlock contentsOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

/** Runs the message loop (timers, queued notifications) until the condition holds or two seconds have passed;
    returns the condition. */
inline bool runMessageLoopUntil (const std::function<bool()>& condition)
{
    const auto end = juce::Time::getMillisecondCounter() + 2000;
    while (! condition() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return condition();
}

inline void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** A state's bytes with its preset name set, or removed for nullptr. */
inline juce::MemoryBlock withPresetName (const juce::MemoryBlock& state, const char* name)
{
    auto tree = juce::ValueTree::readFromData (state.getData(), state.getSize());
    if (name != nullptr)
        tree.setProperty ("Current_Selected_Preset", name, nullptr);
    else
        tree.removeProperty ("Current_Selected_Preset", nullptr);
    juce::MemoryBlock block;
    juce::MemoryOutputStream stream (block, false);
    tree.writeToStream (stream);
    return block;
}

/** Creates a file with the given bytes, or, for a path ending in "/", a folder; parents are made as needed. */
inline void createEntry (const juce::File& folder, const juce::String& relativePath, const juce::MemoryBlock& bytes = {})
{
    if (relativePath.endsWith ("/"))
    {
        ASSERT_TRUE (folder.getChildFile (relativePath.dropLastCharacters (1)).createDirectory()) << relativePath;
        return;
    }

    const auto file = folder.getChildFile (relativePath);
    ASSERT_TRUE (file.getParentDirectory().createDirectory()) << relativePath;
    if (bytes.isEmpty())
        ASSERT_TRUE (file.deleteFile() && file.create()) << relativePath; // replaceWithData deletes for no bytes
    else
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize())) << relativePath;
}

/** Stands in for the modal file chooser: records every question and gives the prepared answer (the empty
    File is a cancel). A test that does not expect a question leaves it unprepared, and any question fails it. */
struct ChooserAnswers
{
    PresetFileChooser chooser()
    {
        return [this] (const PresetFileRequest& request)
        {
            requests.push_back (request);
            if (! expectQuestion)
                ADD_FAILURE() << "unexpected file chooser: " << request.title;
            return answer;
        };
    }

    void willAnswer (const juce::File& file)
    {
        expectQuestion = true;
        answer = file;
    }

    std::vector<PresetFileRequest> requests;

private:
    bool expectQuestion = false;
    juce::File answer;
};

/** A processor built under a home of its own, with every file chooser answered by the test. */
class PresetFixture : public ::testing::Test
{
protected:
    void SetUp() override { rebuildProcessor(); }

    void rebuildProcessor()
    {
        processor.reset();
        processor = ProcessorTestSupport::makeProcessor();
        manager().chooseFile = answers.chooser();
    }

    ProcessorPresetManager& manager() { return *processor->presetManager; }
    juce::ValueTree& state() { return processor->valueTreeState->state; }
    juce::String presetName() { return state()["Current_Selected_Preset"].toString(); }
    juce::var modifiedFlag() { return state()["Preset_Has_Been_Modified"]; }
    juce::File presetFolder() const { return presetFolderIn (home.folder); }

    /** Restores bytes as a host restores a project's state. */
    void restoreAsHost (const juce::MemoryBlock& bytes)
    {
        processor->setStateInformation (bytes.getData(), (int) bytes.getSize());
    }

    /** A host restore of the state as it is: afterwards the instance knows no preset file. */
    void forgetPresetFile() { restoreAsHost (stateOf (*processor)); }

    juce::File trashFolder() const { return home.folder.getChildFile (".local/share/Trash/files"); }

    void setPresetProperties (const juce::String& name, bool modified)
    {
        state().setProperty ("Current_Selected_Preset", name, nullptr);
        state().setProperty ("Preset_Has_Been_Modified", modified, nullptr);
    }

    TemporaryHome home; // first: the processor must find its folders in here
    ChooserAnswers answers;
    std::unique_ptr<CorvidAudioProcessor> processor;
};
} // namespace PresetTestSupport
