#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>

/** A file's path for std::filesystem, read as UTF-8 whatever the platform's narrow encoding is. */
inline std::filesystem::path nativePathOf (const juce::File& file)
{
    return std::filesystem::u8path (file.getFullPathName().toRawUTF8());
}
