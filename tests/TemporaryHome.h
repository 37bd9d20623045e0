#pragma once

#include "editor/SettingsFolderVariable.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>

/** Points HOME and XDG_CONFIG_HOME at a new empty folder for as long as it lives, then puts them back and
    deletes the folder. Everything the plug-in keeps under the user's folders (presets, settings) then lands
    in that folder and never in a real home. The editor's settings file, which the framework keeps in a
    folder for all users, goes to the sub-folder "settings". */
class TemporaryHome
{
public:
    TemporaryHome()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("carvelle-home-" + juce::Uuid().toString())),
          previousHome (read ("HOME")),
          previousConfigHome (read ("XDG_CONFIG_HOME")),
          previousSettingsFolder (read (settingsFolderVariable))
    {
        folder.createDirectory();
        set ("HOME", folder.getFullPathName());
        set ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName());
        set (settingsFolderVariable, settingsFolder().getFullPathName());
    }

    ~TemporaryHome()
    {
        restore ("HOME", previousHome);
        restore ("XDG_CONFIG_HOME", previousConfigHome);
        restore (settingsFolderVariable, previousSettingsFolder);
        folder.deleteRecursively();
    }

    juce::File settingsFolder() const { return folder.getChildFile ("settings"); }

    const juce::File folder;

private:
    static std::optional<juce::String> read (const char* name)
    {
        if (const auto* value = std::getenv (name))
            return juce::String::fromUTF8 (value);
        return std::nullopt;
    }

    static void set (const char* name, const juce::String& value)
    {
       #if JUCE_WINDOWS
        ::_putenv_s (name, value.toRawUTF8()); // an empty value removes the variable
       #else
        ::setenv (name, value.toRawUTF8(), 1);
       #endif
    }

    static void restore (const char* name, const std::optional<juce::String>& value)
    {
       #if JUCE_WINDOWS
        set (name, value.value_or (juce::String()));
       #else
        if (value)
            set (name, *value);
        else
            ::unsetenv (name);
       #endif
    }

    const std::optional<juce::String> previousHome, previousConfigHome, previousSettingsFolder;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};
