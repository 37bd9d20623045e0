#pragma once

#include "EditorTestSupport.h"
#include "PresetTestSupport.h"
#include "editor/CorvidAudioProcessorEditor.h"
#include "processor/ParameterIds.h"

#include <algorithm>
#include <thread>
#include <vector>

// An editor opened the way a host opens it (createEditor), on a processor built in a home of its own,
// and driven with mouse events delivered to the component a click at a window point would reach.
namespace EditorFixtureSupport
{
inline juce::MouseEvent mouseEventFor (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods,
                                       int numberOfClicks)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &target, &target, now, position, now, numberOfClicks, false };
}

/** A press and release of the left button at the centre of `target`. */
inline void click (juce::Component& target)
{
    const auto centre = target.getLocalBounds().getCentre().toFloat();
    target.mouseDown (mouseEventFor (target, centre, juce::ModifierKeys::leftButtonModifier, 1));
    target.mouseUp (mouseEventFor (target, centre, {}, 1));
}

inline void doubleClick (juce::Component& target)
{
    const auto centre = target.getLocalBounds().getCentre().toFloat();
    target.mouseDoubleClick (mouseEventFor (target, centre, juce::ModifierKeys::leftButtonModifier, 2));
}

/** Records every value written to the parameters, in order, as (id, value) pairs. */
struct ParameterWrites : juce::AudioProcessorValueTreeState::Listener
{
    explicit ParameterWrites (juce::AudioProcessorValueTreeState& stateToWatch) : state (stateToWatch)
    {
        for (auto* parameter : state.processor.getParameters())
            state.addParameterListener (dynamic_cast<juce::AudioProcessorParameterWithID&> (*parameter).paramID, this);
    }

    ~ParameterWrites() override
    {
        for (auto* parameter : state.processor.getParameters())
            state.removeParameterListener (dynamic_cast<juce::AudioProcessorParameterWithID&> (*parameter).paramID, this);
    }

    void parameterChanged (const juce::String& id, float value) override { writes.emplace_back (id, value); }

    juce::AudioProcessorValueTreeState& state;
    std::vector<std::pair<juce::String, float>> writes;
};

class EditorFixture : public PresetTestSupport::PresetFixture
{
protected:
    void TearDown() override { closeEditor(); }

    CorvidAudioProcessorEditor& openEditor()
    {
        closeEditor();
        editorOwner.reset (processor->createEditor());
        editor = dynamic_cast<CorvidAudioProcessorEditor*> (editorOwner.get());
        EXPECT_NE (editor, nullptr) << "createEditor does not give the bitmap editor";
        editor->setVisible (true); // as a host shows it; an invisible component takes no clicks
        return *editor;
    }

    void closeEditor()
    {
        editorOwner.reset();
        editor = nullptr;
    }

    /** The component a click at a point of the window reaches, through the children's scaling and stacking. */
    juce::Component& componentAtWindowPoint (juce::Point<int> point)
    {
        auto* component = editor->getComponentAt (point);
        EXPECT_NE (component, nullptr);
        return component != nullptr ? *component : *editor;
    }

    /** The component that a click at a design point reaches at the editor's current scale. */
    juce::Component& componentAtDesignPoint (juce::Point<int> designPoint)
    {
        const auto scale = (float) editor->getWidth() / (float) CorvidAudioProcessorEditor::designWidth;
        return componentAtWindowPoint ((designPoint.toFloat() * scale).roundToInt());
    }

    /** A click on the window at the centre of a design rectangle. */
    void clickDesign (juce::Rectangle<int> designBounds)
    {
        EditorFixtureSupport::click (componentAtDesignPoint (designBounds.getCentre()));
    }

    float raw (const char* id) { return processor->valueTreeState->getRawParameterValue (id)->load(); }
    void set (const char* id, float rawValue) { ProcessorTestSupport::setParameter (*processor, id, rawValue); }

    juce::File settingsFile() const
    {
        return home.settingsFolder().getChildFile (juce::String (JucePlugin_Name) + ".settings");
    }

    /** "sizeRatio" as the settings file holds it now; -1 when the file has none. */
    double storedSizeRatio() const
    {
        juce::PropertiesFile file (settingsFile(), CorvidAudioProcessorEditor::settingsOptions());
        return file.getDoubleValue (EditorSettings::sizeRatioKey, -1.0);
    }

    void storeSizeRatio (const juce::String& text)
    {
        juce::PropertiesFile file (settingsFile(), CorvidAudioProcessorEditor::settingsOptions());
        file.setValue (EditorSettings::sizeRatioKey, text);
        ASSERT_TRUE (file.save());
    }

    std::unique_ptr<juce::AudioProcessorEditor> editorOwner;
    CorvidAudioProcessorEditor* editor = nullptr;
};
} // namespace EditorFixtureSupport
