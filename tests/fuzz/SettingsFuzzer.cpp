// The editor's settings file from anywhere (it lies in a folder every user can write): whatever its bytes, the
// reader ends after one pass, reads nothing outside them, and a scale it reports is a finite number.

#include "editor/EditorSettings.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto ratio = EditorSettings::readSizeRatio (std::string_view (reinterpret_cast<const char*> (data), size));

    if (ratio && ! std::isfinite (*ratio))
    {
        std::fprintf (stderr, "settings invariant broken: a scale that is not finite\n");
        std::abort();
    }

    return 0;
}
