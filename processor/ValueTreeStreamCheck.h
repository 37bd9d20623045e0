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
    - no more properties, children, trees and array elements than below: the plug-in's state is a tree with
      two properties and one child per parameter (24, two properties each), and the limits leave room for
      older and newer versions. Within them any stream of up to maxStreamBytes is read in milliseconds; beyond
      them the framework's reader slows down with every distinct property name (200,000 names in 1 MB take
      seconds), so bytes alone are no bound;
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
inline constexpr std::size_t maxPropertiesPerTree = 32;
inline constexpr std::size_t maxChildrenPerTree = 256;
inline constexpr std::size_t maxTrees = 512;
inline constexpr std::size_t maxProperties = 1024;
inline constexpr std::size_t maxArrayElements = 1024;

bool isSafeToRead (const void* data, std::size_t numBytes);
} // namespace ValueTreeStreamCheck
