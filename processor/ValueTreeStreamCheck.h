#pragma once

#include <cstddef>

/** Tells whether bytes are safe to give to juce::ValueTree::readFromStream.

    Host state and preset files are outside input. The framework's reader trusts every count it reads: it
    reserves room for a declared child count, allocates a declared binary size, loops over a declared array
    length even after the bytes have run out, and recurses once per level of nesting. This walks the same
    grammar without building anything and accepts only a stream that is complete and plausible:

    - at most maxStreamBytes in all;
    - trees and var arrays nested at most maxNestingDepth deep (the plug-in's own state is two levels);
    - no negative, malformed or truncated count, and no count or size that the remaining bytes cannot hold;
    - non-empty type and property names, each ending in its terminator;
    - fixed-size values whose declared size is the one the framework writes, and arrays whose declared size is
      what their elements take.

    Every stream the framework writes for a tree within these limits passes; bytes after the tree are ignored,
    as the reader ignores them.
*/
namespace ValueTreeStreamCheck
{
inline constexpr std::size_t maxStreamBytes = 1 << 20;
inline constexpr int maxNestingDepth = 8;

bool isSafeToRead (const void* data, std::size_t numBytes);
} // namespace ValueTreeStreamCheck
