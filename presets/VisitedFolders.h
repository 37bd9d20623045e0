#pragma once

#include "presets/NativePath.h"

#include <set>
#include <system_error>

/** The real folders a walk through a folder tree has entered, links resolved. Preset folders may hold links to
    other folders, links back up the tree among them: a walk that enters only folders it has not entered yet,
    and goes no deeper than maxDepth, always ends and visits each folder once. */
class VisitedFolders
{
public:
    static constexpr int maxDepth = 32;

    /** True the first time a folder is entered by any of its paths; false again, and for a folder whose real
        path cannot be found (a dangling link, a folder gone meanwhile). */
    bool enter (const juce::File& folder)
    {
        std::error_code error;
        auto realPath = std::filesystem::canonical (nativePathOf (folder), error);
        return ! error && entered.insert (std::move (realPath)).second;
    }

private:
    std::set<std::filesystem::path> entered;
};

/** A regular file, links followed: not a folder, a named pipe, a device or a socket, which a preset can never be
    and which may block whoever opens them. */
inline bool isRegularFile (const juce::File& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file (nativePathOf (file), error);
}
