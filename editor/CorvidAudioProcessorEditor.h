#pragma once

#include "editor/CustomLookAndFeelTT.h"
#include "editor/EditorSettings.h"
#include "editor/FadeinPopupSlider.h"
#include "editor/FilmStripComponent.h"
#include "editor/FilmStripKnobLooks.h"
#include "editor/ImageButtons.h"
#include "editor/MeterComponent.h"
#include "editor/PresetLookAndFeel.h"
#include "editor/SettingsFolderVariable.h"
#include "presets/PresetBox.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <optional>

class CorvidAudioProcessor;

/** Carvelle's window: one 926 x 1200 bitmap design scaled as a whole to the window's width, with
    film-strip knobs, image buttons, a picture per type, the meters and the preset bar. Every
    control reaches the processor through a parameter attachment or the preset manager; nothing
    here calls into the audio path. The scale the user chose last is kept in a settings file.

    The members are declared in the order they are built; the reverse order releases every
    attachment before its control and every control before its look. They are public so that
    tests can reach each control as a host's user would. */
class CorvidAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit CorvidAudioProcessorEditor (CorvidAudioProcessor&);
    ~CorvidAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void onSavePresetClicked();
    void onDeletePresetClicked();
    void onPreviousPresetClicked();
    void onNextPresetClicked();

    /** The user chose type `index`: every other type that is on goes off, then this one goes on, so the
        processor (which runs the first type that is on, A to H) runs it. Choosing the lit type writes nothing. */
    void onTypeClicked (int index);

    /** The type the processor runs: the first type switch that is on, A to H; -1 when none is. */
    int activeType() const;

    static constexpr int designWidth = 926;
    static constexpr int designHeight = 1200;
    static constexpr int minimumWidth = 308;
    static constexpr int minimumHeight = 400;
    static constexpr double defaultScale = 0.5;

    /** The window a stored "sizeRatio" opens: the width it was closed at (the ratio is that width over the
        design's), with the height the design's aspect gives it, both within the size limits. A ratio that is
        missing, not a number or not positive opens the default window. */
    static juce::Rectangle<int> windowForSizeRatio (std::optional<double> sizeRatio);


    /** Where the settings file lives: the framework's place for properties files for all users (or the
        user's own when that cannot be written), or the folder that settingsFolderVariable names. */
    static juce::PropertiesFile::Options settingsOptions();

    juce::Image backgroundImage;
    std::array<juce::ImageComponent, 8> typeScreens;
    CorvidAudioProcessor& audioProcessor;
    PresetBox presetBox;
    std::array<Machinetogglebutton, 8> typeButtons { Machinetogglebutton ("typeA Button"), Machinetogglebutton ("typeB Button"),
                                                     Machinetogglebutton ("typeC Button"), Machinetogglebutton ("typeD Button"),
                                                     Machinetogglebutton ("typeE Button"), Machinetogglebutton ("typeF Button"),
                                                     Machinetogglebutton ("typeG Button"), Machinetogglebutton ("typeH Button") };
    CustomLookAndFeelBI lookAndFeelBI;
    CustomLookAndFeelREV lookAndFeelREV;
    CustomLookAndFeelKn lookAndFeelKn;
    CustomLookAndFeelA lookAndFeelA;
    CustomLookAndFeelC lookAndFeelC;
    CustomLookAndFeelD lookAndFeelD;
    CustomLookAndFeelE lookAndFeelE;
    juce::TooltipWindow tooltipWindow;
    CustomLookAndFeelTT tooltipLookAndFeel;
    PresetLookAndFeel presetLookAndFeel;
    Retrotogglebutton autoGainButton { "AGButton" };
    Retrotogglebutton driveSwitchButton { "smButton" };
    Retrotogglebutton lofiSwitchButton { "sm2Button" };
    RetroCircuitSimpleButton savePresetButton { "Save Button" };
    RetroCircuitSimpleButton deletePresetButton { "Delete Button" };
    RetroCircuitSimpleButton previousPresetButton { "Previous Preset Button" };
    RetroCircuitSimpleButton nextPresetButton { "Next Preset Button" };
    Retrotogglebutton powerSwitchButton { "powerButton" };

    std::unique_ptr<juce::Slider> driveSlider, outputSlider, dustSlider, loFiSlider;
    std::unique_ptr<FadeinPopupSlider> lpSlider, hpSlider, lowGainSlider, highGainSlider, midGainSlider, lowFreqSlider,
        highFreqSlider, inTrimSlider, outTrimSlider, mixSlider;

    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    std::unique_ptr<ButtonAttachment> powerAttachment, autoGainAttachment, driveSwitchAttachment, lofiSwitchAttachment;

    /** The type buttons show the one type the processor runs, so they are not each bound to their own parameter:
        these only report changes of the type parameters and write the user's choice. */
    std::array<std::unique_ptr<juce::ParameterAttachment>, 8> typeAttachments;
    std::unique_ptr<SliderAttachment> driveAttachment, outputAttachment, dustAttachment, loFiAttachment, lpAttachment,
        hpAttachment, lowGainAttachment, highGainAttachment, midGainAttachment, lowFreqAttachment, highFreqAttachment,
        inTrimAttachment, outTrimAttachment, mixAttachment;

    FilmStripComponent barMeterStrip;
    MeterComponent leftLevelMeter;
    MeterComponent rightLevelMeter;
    EditorSettings settings { settingsOptions() };

private:
    void createSliders();
    juce::Slider& addSlider (std::unique_ptr<juce::Slider>& owner, const juce::String& name, juce::Slider::SliderStyle,
                            juce::LookAndFeel* look);
    FadeinPopupSlider& addSlider (std::unique_ptr<FadeinPopupSlider>& owner, juce::LookAndFeel* look, const juce::String& suffix);
    void addMetersAndPresetBox();
    void addPresetButtons();
    void addSwitches();
    void addTypeScreensAndButtons();
    void createAttachments();
    void createTypeAttachments();
    void showActiveType();
    void setUpWindow();

    /** Every child of the design with its place on it, bottom to top. */
    std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> designPlacements();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvidAudioProcessorEditor)
};
