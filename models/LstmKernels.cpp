#include "models/LstmKernels.h"

#if ! (defined(__GNUC__) || defined(__clang__))
    #include <juce_core/juce_core.h>
#endif

namespace
{
bool cpuHasAvx2AndFma() noexcept
{
#if defined(__GNUC__) || defined(__clang__)
    // Unlike a bare CPUID test, these also check that the operating system saves the 256-bit registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    return juce::SystemStats::hasAVX2() && juce::SystemStats::hasFMA3();
#endif
}

// Decided while the library loads, so the audio thread never meets a first-use guard.
const LstmKernel fastestKernel = cpuHasAvx2AndFma() ? LstmKernel::eightWide : LstmKernel::fourWide;
} // namespace

LstmKernel preferredLstmKernel() noexcept
{
    return fastestKernel;
}

bool isLstmKernelSupported (LstmKernel kernel) noexcept
{
    return kernel == LstmKernel::fourWide || fastestKernel == LstmKernel::eightWide;
}
