#include "models/LstmKernels.h"

#if ! (defined(__GNUC__) || defined(__clang__))
    #include <juce_core/juce_core.h>
#endif

namespace
{
// Unlike a bare CPUID test, the compiler's checks also make sure that the operating system saves the wide
// registers (and, for AVX-512, the mask registers).
bool cpuHasAvx2AndFma() noexcept
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    return juce::SystemStats::hasAVX2() && juce::SystemStats::hasFMA3();
#endif
}

bool cpuHasAvx512F() noexcept
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f");
#else
    return juce::SystemStats::hasAVX512F();
#endif
}

LstmKernel findFastestKernel() noexcept
{
    if (! cpuHasAvx2AndFma())
        return LstmKernel::fourWide;

    return cpuHasAvx512F() ? LstmKernel::sixteenWide : LstmKernel::eightWide;
}

// Decided while the library loads, so the audio thread never meets a first-use guard.
const LstmKernel fastestKernel = findFastestKernel();
} // namespace

LstmKernel preferredLstmKernel() noexcept
{
    return fastestKernel;
}

bool isLstmKernelSupported (LstmKernel kernel) noexcept
{
    // Each kernel needs everything the ones before it need.
    return kernel <= fastestKernel;
}

const char* getLstmKernelName (LstmKernel kernel) noexcept
{
    switch (kernel)
    {
        case LstmKernel::sixteenWide: return "sixteen-wide";
        case LstmKernel::eightWide: return "eight-wide";
        case LstmKernel::fourWide: break;
    }
    return "four-wide";
}
