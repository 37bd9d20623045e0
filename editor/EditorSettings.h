#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <optional>
#include <string_view>

/** The editor's settings file ("Carvelle.settings", where the framework's properties files live, in the
    framework's properties-file XML), which remembers the window's scale as "sizeRatio".

    The file lies in a folder that every user of the machine can write, so it is read as untrusted input: never
    by a general parser, only by a strict reader of the one shape this class writes (at most largestFileSize
    bytes of ASCII: an optional XML declaration, then a PROPERTIES element of VALUE elements with a name and a
    val attribute). Anything else reads as holding nothing, and the next save replaces it. Reading a file costs
    at most one small read, whatever it holds.

    As with the framework's application properties, the file for all users is used when it can be written (it is
    saved once, as read, when opened, which creates it and its folder), otherwise the user's own, which falls
    back to the common file's value. A change is saved millisecondsBeforeSaving after it was made, and when the
    object is destroyed with a change pending. */
class EditorSettings : private juce::Timer
{
public:
    explicit EditorSettings (const juce::PropertiesFile::Options&);
    ~EditorSettings() override;

    /** The stored "sizeRatio": a finite number, or nothing when the file holds none. */
    std::optional<double> sizeRatio() const noexcept { return ratio; }
    void setSizeRatio (double);

    /** The file written to. */
    const juce::File& getFile() const noexcept { return file; }

    /** "sizeRatio" in a settings file's bytes, when they have the shape this class writes and it is a finite
        number; nothing otherwise (other keys are allowed and ignored). */
    static std::optional<double> readSizeRatio (std::string_view bytes);
    static std::optional<double> readSizeRatio (const juce::File&);

    static constexpr const char* sizeRatioKey = "sizeRatio";

    /** A file written by this class is about a hundred bytes; anything larger is not one. */
    static constexpr size_t largestFileSize = 4096;

private:
    bool save();
    void timerCallback() override;

    juce::File file;
    std::optional<double> ratio;
    const int millisecondsBeforeSaving;
    bool needsWriting = false;

    JUCE_DECLARE_NON_COPYABLE (EditorSettings)
};
