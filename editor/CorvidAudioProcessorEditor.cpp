#include "CorvidAudioProcessorEditor.h"

#include "editor/DesignLayout.h"
#include "editor/EmbeddedAssets.h"
#include "presets/ProcessorPresetManager.h"
#include "processor/CorvidAudioProcessor.h"
#include "processor/ParameterIds.h"

#include <cmath>

namespace
{
/** Gives a button its picture and makes it a child; the picture is set before the button is first shown. */
template <typename ImageButton>
void addImageButton (juce::Component& parent, ImageButton& button, const FilmStripSpec& picture)
{
    button.image = EmbeddedAssets::image (picture);
    parent.addAndMakeVisible (button);
}
} // namespace

CorvidAudioProcessorEditor::CorvidAudioProcessorEditor (CorvidAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      backgroundImage (EmbeddedAssets::image (Pictures::background)),
      audioProcessor (p),
      presetBox (*p.presetManager),
      barMeterStrip (p.barMeterValue, 1.0f),
      leftLevelMeter (p.meterLeft.auxLevel, p.meterLeft.level),
      rightLevelMeter (p.meterRight.auxLevel, p.meterRight.level)
{
    tooltipLookAndFeel.applyTo (tooltipWindow);

    createSliders();
    addMetersAndPresetBox();
    addPresetButtons();
    addSwitches();
    addTypeScreensAndButtons();

    // Last, so that each control starts out showing its parameter. Nothing is written to a parameter here.
    createAttachments();

    setUpWindow();
}

CorvidAudioProcessorEditor::~CorvidAudioProcessorEditor()
{
    presetBox.setLookAndFeel (nullptr);

    for (auto* slider : std::initializer_list<juce::Slider*> { driveSlider.get(), outputSlider.get(), dustSlider.get(),
                                                              loFiSlider.get(), lowGainSlider.get(), midGainSlider.get(),
                                                              highGainSlider.get(), lowFreqSlider.get(), highFreqSlider.get(),
                                                              inTrimSlider.get(), outTrimSlider.get(), mixSlider.get(),
                                                              lpSlider.get(), hpSlider.get() })
        slider->setLookAndFeel (nullptr);

    // The tooltip look is declared after the window and goes first; the window must not keep pointing at it.
    tooltipWindow.setLookAndFeel (nullptr);
}

//==============================================================================
juce::Slider& CorvidAudioProcessorEditor::addSlider (std::unique_ptr<juce::Slider>& owner, const juce::String& name,
                                                     juce::Slider::SliderStyle style, juce::LookAndFeel* look)
{
    owner = std::make_unique<juce::Slider> (name);
    addAndMakeVisible (*owner);
    owner->setSliderStyle (style);
    owner->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    owner->setLookAndFeel (look);
    return *owner;
}

FadeinPopupSlider& CorvidAudioProcessorEditor::addSlider (std::unique_ptr<FadeinPopupSlider>& owner, juce::LookAndFeel* look,
                                                          const juce::String& suffix)
{
    owner = std::make_unique<FadeinPopupSlider>();
    addAndMakeVisible (*owner);

    if (look != nullptr)
        owner->setLookAndFeel (look);

    owner->setTextValueSuffix (suffix);

    // The attached sliders' attachments replace this with their parameter's default.
    owner->setDoubleClickReturnValue (true, 1.0);
    return *owner;
}

void CorvidAudioProcessorEditor::createSliders()
{
    // In this order they are stacked, first at the bottom.
    // The drive fader is dragged sideways, the knobs up and down.
    addSlider (driveSlider, "driveKnob", juce::Slider::RotaryHorizontalDrag, &lookAndFeelA);
    addSlider (outputSlider, "outpKnob", juce::Slider::RotaryVerticalDrag, &lookAndFeelC);
    addSlider (loFiSlider, "reduxKnob", juce::Slider::RotaryVerticalDrag, &lookAndFeelD);
    addSlider (dustSlider, "SdriveKnob", juce::Slider::RotaryVerticalDrag, &lookAndFeelD);
    addSlider (mixSlider, &lookAndFeelD, " %");
    addSlider (lowGainSlider, &lookAndFeelE, " dB");
    addSlider (midGainSlider, &lookAndFeelE, " dB");
    addSlider (highGainSlider, &lookAndFeelE, " dB");
    addSlider (lowFreqSlider, nullptr, " Hz");
    addSlider (highFreqSlider, nullptr, " Hz");
    addSlider (inTrimSlider, &lookAndFeelBI, " dB");
    addSlider (outTrimSlider, &lookAndFeelBI, " dB");
    addSlider (lpSlider, &lookAndFeelREV, " Hz");
    addSlider (hpSlider, &lookAndFeelKn, " Hz");
}

void CorvidAudioProcessorEditor::addMetersAndPresetBox()
{
    barMeterStrip.setImage (EmbeddedAssets::image (FilmStrips::barMeter), FilmStrips::barMeter.numFrames);
    addAndMakeVisible (barMeterStrip);

    addAndMakeVisible (presetBox);
    presetBox.setLookAndFeel (&presetLookAndFeel);

    addAndMakeVisible (leftLevelMeter);
    addAndMakeVisible (rightLevelMeter);
}

void CorvidAudioProcessorEditor::addPresetButtons()
{
    const std::tuple<RetroCircuitSimpleButton&, const FilmStripSpec&, void (CorvidAudioProcessorEditor::*)()> presetButtons[] {
        { savePresetButton, ButtonImages::savePreset, &CorvidAudioProcessorEditor::onSavePresetClicked },
        { deletePresetButton, ButtonImages::deletePreset, &CorvidAudioProcessorEditor::onDeletePresetClicked },
        { previousPresetButton, ButtonImages::previousPreset, &CorvidAudioProcessorEditor::onPreviousPresetClicked },
        { nextPresetButton, ButtonImages::nextPreset, &CorvidAudioProcessorEditor::onNextPresetClicked },
    };

    for (const auto& [button, picture, command] : presetButtons)
    {
        button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        button.onClick = [this, command = command] { (this->*command)(); };
        addImageButton (*this, button, picture);
    }
}

void CorvidAudioProcessorEditor::addSwitches()
{
    addImageButton (*this, autoGainButton, ButtonImages::autoGain);
    addImageButton (*this, driveSwitchButton, ButtonImages::lamp);
    addImageButton (*this, lofiSwitchButton, ButtonImages::lamp);
    addImageButton (*this, powerSwitchButton, ButtonImages::powerSwitch);
}

void CorvidAudioProcessorEditor::addTypeScreensAndButtons()
{
    for (size_t k = 0; k < typeScreens.size(); ++k)
    {
        typeScreens[k].setImage (EmbeddedAssets::image (Pictures::typeScreens[k]));
        addAndMakeVisible (typeScreens[k]);
    }

    // No screen shows until a type button is on.
    for (auto& screen : typeScreens)
        screen.setVisible (false);

    // A click asks for a type and toggles nothing itself: a button lights when the parameters say that its
    // type runs (showActiveType).
    for (size_t k = 0; k < typeButtons.size(); ++k)
    {
        auto& button = typeButtons[k];
        button.image = EmbeddedAssets::image (ButtonImages::typeButtons[k]);
        button.setClickingTogglesState (false);
        addAndMakeVisible (button);
        button.onClick = [this, k] { onTypeClicked ((int) k); };
    }
}

void CorvidAudioProcessorEditor::createAttachments()
{
    auto& state = *audioProcessor.valueTreeState;
    const auto attachButton = [&state] (juce::Button& button, const char* id)
    { return std::make_unique<ButtonAttachment> (state, id, button); };
    const auto attachSlider = [&state] (juce::Slider& slider, const char* id)
    { return std::make_unique<SliderAttachment> (state, id, slider); };

    createTypeAttachments();

    autoGainAttachment = attachButton (autoGainButton, ParameterIds::AGButton);
    driveSwitchAttachment = attachButton (driveSwitchButton, ParameterIds::smButton);
    lofiSwitchAttachment = attachButton (lofiSwitchButton, ParameterIds::sm2Button);
    powerAttachment = attachButton (powerSwitchButton, ParameterIds::powerButton);

    lowGainAttachment = attachSlider (*lowGainSlider, ParameterIds::LFKnob);
    midGainAttachment = attachSlider (*midGainSlider, ParameterIds::MFKnob);
    highGainAttachment = attachSlider (*highGainSlider, ParameterIds::HFKnob);
    lowFreqAttachment = attachSlider (*lowFreqSlider, ParameterIds::LFFreqKnob);
    highFreqAttachment = attachSlider (*highFreqSlider, ParameterIds::HFFreqKnob);
    driveAttachment = attachSlider (*driveSlider, ParameterIds::driveKnob);
    dustAttachment = attachSlider (*dustSlider, ParameterIds::SdriveKnob);
    outputAttachment = attachSlider (*outputSlider, ParameterIds::outPKnob);
    loFiAttachment = attachSlider (*loFiSlider, ParameterIds::reduxKnob);
    inTrimAttachment = attachSlider (*inTrimSlider, ParameterIds::intrimKnob);
    outTrimAttachment = attachSlider (*outTrimSlider, ParameterIds::outtrimKnob);
    mixAttachment = attachSlider (*mixSlider, ParameterIds::drymixKnob);

    // lpSlider and hpSlider have no parameter: they keep the framework's range and stay unbound.
}

void CorvidAudioProcessorEditor::createTypeAttachments()
{
    auto& state = *audioProcessor.valueTreeState;

    // Called on the message thread for every change, whoever made it (host, automation, preset, a click here).
    for (size_t k = 0; k < typeAttachments.size(); ++k)
        typeAttachments[k] = std::make_unique<juce::ParameterAttachment> (*state.getParameter (ParameterIds::typeButtons[k]),
                                                                          [this] (float) { showActiveType(); });

    showActiveType();
}

//==============================================================================
juce::PropertiesFile::Options CorvidAudioProcessorEditor::settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = JucePlugin_Name;
    options.filenameSuffix = "settings";
    options.folderName = juce::SystemStats::getEnvironmentVariable (settingsFolderVariable, {});
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = true;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

juce::Rectangle<int> CorvidAudioProcessorEditor::windowForSizeRatio (std::optional<double> sizeRatio)
{
    const auto ratio = sizeRatio.has_value() && *sizeRatio > 0.0 ? *sizeRatio : defaultScale;

    // Rounded, not truncated: the ratio stored for a width, times the design's width, can fall a hair short of it.
    const auto width = juce::roundToInt (juce::jlimit ((double) minimumWidth, (double) designWidth, designWidth * ratio));

    // The height the constrainer gives this width; the minimum window is not exactly in the design's aspect.
    const auto height = juce::jlimit (minimumHeight, designHeight, juce::roundToInt (width * (double) designHeight / designWidth));
    return { width, height };
}

void CorvidAudioProcessorEditor::setUpWindow()
{
    getConstrainer()->setFixedAspectRatio ((double) designWidth / (double) designHeight);
    getConstrainer()->setSizeLimits (minimumWidth, minimumHeight, designWidth, designHeight);

    setResizable (true, true);

    const auto window = windowForSizeRatio (settings.sizeRatio());
    setSize (window.getWidth(), window.getHeight());
}

//==============================================================================
std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> CorvidAudioProcessorEditor::designPlacements()
{
    using namespace DesignLayout;

    std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> placements {
        { driveSlider.get(), driveFader },      { outputSlider.get(), outputKnob },    { loFiSlider.get(), loFiKnob },
        { dustSlider.get(), dustKnob },         { mixSlider.get(), mixKnob },          { lowGainSlider.get(), lowKnob },
        { midGainSlider.get(), midKnob },       { highGainSlider.get(), highKnob },    { lowFreqSlider.get(), lowFreqKnob },
        { highFreqSlider.get(), highFreqKnob }, { inTrimSlider.get(), inTrim },        { outTrimSlider.get(), outTrim },
        { lpSlider.get(), lpKnob },             { hpSlider.get(), hpKnob },            { &barMeterStrip, barMeter },
        { &presetBox, DesignLayout::presetBox }, { &leftLevelMeter, leftMeter },       { &rightLevelMeter, rightMeter },
        { &savePresetButton, saveButton },      { &deletePresetButton, deleteButton }, { &previousPresetButton, previousButton },
        { &nextPresetButton, nextButton },      { &autoGainButton, DesignLayout::autoGainButton },
        { &driveSwitchButton, driveSwitch },    { &lofiSwitchButton, lofiSwitch },     { &powerSwitchButton, powerSwitch },
    };

    for (auto& screen : typeScreens)
        placements.emplace_back (&screen, typeScreen);

    for (size_t k = 0; k < typeButtons.size(); ++k)
        placements.emplace_back (&typeButtons[k], typeButton ((int) k));

    return placements;
}

void CorvidAudioProcessorEditor::resized()
{
    const auto scale = (float) getWidth() / (float) designWidth;
    settings.setSizeRatio ((double) scale);

    // Uniform: the height follows the width's scale, whatever the window's height.
    for (auto& [child, bounds] : designPlacements())
    {
        child->setBounds (bounds);
        child->setTransform (juce::AffineTransform::scale (scale));
    }
}

void CorvidAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff555555));
    g.drawImage (backgroundImage, 0, 0, getWidth(), getHeight(), 0, 0, designWidth, designHeight);
}

//==============================================================================
int CorvidAudioProcessorEditor::activeType() const
{
    // The processor's rule: a switch is on when its value is not zero. Read from the parameters themselves: while
    // they tell their listeners of a change, the tree's raw values may not have followed yet.
    for (int k = 0; k < (int) ParameterIds::numTypes; ++k)
        if (audioProcessor.valueTreeState->getParameter (ParameterIds::typeButtons[k])->getValue() != 0.0f)
            return k;

    return -1;
}

void CorvidAudioProcessorEditor::showActiveType()
{
    const auto active = activeType();

    for (int k = 0; k < (int) typeButtons.size(); ++k)
    {
        typeButtons[(size_t) k].setToggleState (k == active, juce::dontSendNotification);
        typeScreens[(size_t) k].setVisible (k == active);
    }
}

void CorvidAudioProcessorEditor::onTypeClicked (int index)
{
    if (index == activeType())
        return;

    // The others first, as a radio group does, so that a host never sees two types on at once; the last first,
    // so that while they go off the processor keeps running the lit type and never one between.
    for (auto k = (int) typeAttachments.size(); --k >= 0;)
        if (k != index)
            typeAttachments[(size_t) k]->setValueAsCompleteGesture (0.0f);

    typeAttachments[(size_t) index]->setValueAsCompleteGesture (1.0f);
}

void CorvidAudioProcessorEditor::onSavePresetClicked() { presetBox.saveAsNewPreset(); }
void CorvidAudioProcessorEditor::onDeletePresetClicked() { presetBox.deleteCurrentPreset(); }
void CorvidAudioProcessorEditor::onPreviousPresetClicked() { presetBox.stepToPreset (-1); }
void CorvidAudioProcessorEditor::onNextPresetClicked() { presetBox.stepToPreset (1); }
