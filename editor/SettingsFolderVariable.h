#pragma once

/** The environment variable that, when it names a folder, holds the editor's settings file in place
    of the framework's location for all users (a system folder on Linux, writable as root). Tests and
    scripts set it so that nothing they run writes outside their own folders. */
inline constexpr const char* settingsFolderVariable = "CARVELLE_SETTINGS_FOLDER";
