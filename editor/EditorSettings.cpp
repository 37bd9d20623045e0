#include "EditorSettings.h"

#include <charconv>
#include <cmath>
#include <filesystem>

namespace
{
/** A forward-only reader of the settings file's one shape; every step either consumes what it expects
    or fails, so a file is read in one pass whatever it holds. */
class StrictSettingsReader
{
public:
    explicit StrictSettingsReader (std::string_view bytesToRead) : bytes (bytesToRead) {}

    /** Whether the bytes are a settings file; sizeRatio then holds its value if it has one. */
    bool read()
    {
        if (! isPrintableAscii())
            return false;

        skipSpace();
        if (take ("<?xml") && ! skipPast ("?>"))
            return false;

        skipSpace();
        if (! take ("<PROPERTIES"))
            return false;

        skipSpace();
        if (! take ("/>"))
        {
            if (! take (">"))
                return false;

            for (skipSpace(); take ("<VALUE"); skipSpace())
                if (! readValue())
                    return false;

            if (! take ("</PROPERTIES"))
                return false;

            skipSpace();
            if (! take (">"))
                return false;
        }

        skipSpace();
        return position == bytes.size();
    }

    std::optional<double> sizeRatio;

private:
    /** Tabs, line ends and the printable characters: the framework writes nothing else here. */
    bool isPrintableAscii() const
    {
        for (auto c : bytes)
            if (! ((c >= 0x20 && c < 0x7f) || c == '\t' || c == '\n' || c == '\r'))
                return false;
        return true;
    }

    bool take (std::string_view expected)
    {
        if (bytes.substr (position, expected.size()) != expected)
            return false;
        position += expected.size();
        return true;
    }

    bool skipPast (std::string_view end)
    {
        const auto found = bytes.find (end, position);
        if (found == std::string_view::npos)
            return false;
        position = found + end.size();
        return true;
    }

    bool skipSpace()
    {
        const auto start = position;
        while (position < bytes.size() && std::string_view (" \t\n\r").find (bytes[position]) != std::string_view::npos)
            ++position;
        return position > start;
    }

    /** An attribute's name and quoted value (no entities: a value holding '&' or '<' is not one of ours). */
    bool readAttribute (std::string_view& name, std::string_view& value)
    {
        const auto nameStart = position;
        while (position < bytes.size() && (juce::CharacterFunctions::isLetterOrDigit (bytes[position]) || bytes[position] == '_'))
            ++position;
        name = bytes.substr (nameStart, position - nameStart);

        skipSpace();
        if (name.empty() || ! take ("="))
            return false;

        skipSpace();
        if (! take ("\""))
            return false;

        const auto valueEnd = bytes.find ('"', position);
        if (valueEnd == std::string_view::npos)
            return false;

        value = bytes.substr (position, valueEnd - position);
        position = valueEnd + 1;
        return value.find_first_of ("&<") == std::string_view::npos;
    }

    /** The rest of <VALUE name="..." val="..."/>: each attribute once, in either order, after white space. */
    bool readValue()
    {
        std::optional<std::string_view> name, value;

        for (;;)
        {
            const auto spaced = skipSpace();
            if (take ("/>"))
                break;

            std::string_view attributeName, attributeValue;
            if (! spaced || ! readAttribute (attributeName, attributeValue))
                return false;

            auto* slot = attributeName == "name" ? &name : attributeName == "val" ? &value : nullptr;
            if (slot == nullptr || slot->has_value())
                return false;

            *slot = attributeValue;
        }

        if (! name || ! value)
            return false;

        if (*name == EditorSettings::sizeRatioKey && ! sizeRatio)
            sizeRatio = parseNumber (*value);

        return true;
    }

    /** A finite decimal number, read the same in every locale; nothing for anything else. */
    static std::optional<double> parseNumber (std::string_view text)
    {
        double number = 0.0;
        const auto* end = text.data() + text.size();
        const auto [last, error] = std::from_chars (text.data(), end, number, std::chars_format::general);

        if (text.empty() || error != std::errc() || last != end || ! std::isfinite (number))
            return std::nullopt;

        return number;
    }

    std::string_view bytes;
    size_t position = 0;
};

/** The framework's text for a double, as its properties files hold it. */
juce::String valueText (double value)
{
    return juce::var (value).toString();
}
} // namespace

EditorSettings::EditorSettings (const juce::PropertiesFile::Options& options)
    : millisecondsBeforeSaving (options.millisecondsBeforeSaving)
{
    auto common = options, user = options;
    common.commonToAllUsers = true;
    user.commonToAllUsers = false;

    file = common.getDefaultFile();
    ratio = readSizeRatio (file);

    if (save())
        return;

    file = user.getDefaultFile();

    if (const auto own = readSizeRatio (file))
        ratio = own;
}

EditorSettings::~EditorSettings()
{
    if (needsWriting)
        save();
}

void EditorSettings::setSizeRatio (double newRatio)
{
    // Compared as stored: the file holds the framework's text of the number.
    if (ratio && valueText (*ratio) == valueText (newRatio))
        return;

    ratio = newRatio;
    needsWriting = true;
    startTimer (millisecondsBeforeSaving);
}

void EditorSettings::timerCallback()
{
    save();
}

bool EditorSettings::save()
{
    stopTimer();

    if (file == juce::File() || file.isDirectory() || ! file.getParentDirectory().createDirectory())
        return false;

    // The framework's properties-file XML, as its PropertiesFile writes it.
    juce::XmlElement document ("PROPERTIES");

    if (ratio)
    {
        auto* value = document.createNewChildElement ("VALUE");
        value->setAttribute ("name", sizeRatioKey);
        value->setAttribute ("val", valueText (*ratio));
    }

    if (! document.writeTo (file, {}))
        return false;

    needsWriting = false;
    return true;
}

std::optional<double> EditorSettings::readSizeRatio (std::string_view bytes)
{
    StrictSettingsReader reader (bytes);
    return reader.read() ? reader.sizeRatio : std::nullopt;
}

std::optional<double> EditorSettings::readSizeRatio (const juce::File& settingsFile)
{
    // A regular file only: a pipe or a device in its place could keep a read waiting for ever.
    const auto path = std::filesystem::u8path (settingsFile.getFullPathName().toRawUTF8());
    std::error_code error;
    if (! std::filesystem::is_regular_file (path, error))
        return std::nullopt;

    juce::FileInputStream in (settingsFile);
    if (! in.openedOk())
        return std::nullopt;

    // One byte more than a settings file can have tells a larger file without reading it.
    std::string bytes (largestFileSize + 1, '\0');
    bytes.resize ((size_t) juce::jmax (0, in.read (bytes.data(), (int) bytes.size())));

    if (bytes.size() > largestFileSize)
        return std::nullopt;

    return readSizeRatio (bytes);
}
