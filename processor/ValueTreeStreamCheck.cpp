#include "ValueTreeStreamCheck.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace ValueTreeStreamCheck
{
namespace
{
// The type markers with which the framework writes a var.
enum VarMarker : unsigned char
{
    intMarker = 1,
    boolTrueMarker = 2,
    boolFalseMarker = 3,
    doubleMarker = 4,
    int64Marker = 6,
    arrayMarker = 7,
    undefinedMarker = 9
};

// The fewest bytes an element can take, so that a declared count is weighed against the bytes left before
// anything is walked: a one-character name or type with its terminator, then an empty var or two zero counts.
constexpr std::size_t minPropertyBytes = 3;
constexpr std::size_t minTreeBytes = 4;
constexpr std::size_t minVarBytes = 1;

/** Walks the framework's grammar (ValueTree::readFromStream, var::readFromStream) over the bytes in place. */
class StreamWalker
{
public:
    StreamWalker (const unsigned char* data, std::size_t size) : next (data), end (data + size) {}

    bool readTree (int depth)
    {
        if (depth > maxNestingDepth || ! take (treesLeft, 1) || ! readName())
            return false;

        std::size_t numProperties = 0;
        if (! readCount (minPropertyBytes, numProperties) || numProperties > maxPropertiesPerTree
            || ! take (propertiesLeft, numProperties))
            return false;

        for (std::size_t i = 0; i < numProperties; ++i)
            if (! readName() || ! readVar (depth))
                return false;

        std::size_t numChildren = 0;
        if (! readCount (minTreeBytes, numChildren) || numChildren > maxChildrenPerTree)
            return false;

        for (std::size_t i = 0; i < numChildren; ++i)
            if (! readTree (depth + 1))
                return false;

        return true;
    }

private:
    std::size_t remaining() const noexcept { return (std::size_t) (end - next); }

    /** A type or property name: not empty, and its terminator inside the bytes. */
    bool readName()
    {
        const auto* terminator = static_cast<const unsigned char*> (std::memchr (next, 0, remaining()));

        if (terminator == nullptr || terminator == next)
            return false;

        next = terminator + 1;
        return true;
    }

    /** OutputStream::writeCompressedInt's form: a byte holding the sign and the count of little-endian bytes
        that follow. Counts and sizes are never negative, and a negative INT_MIN is undefined in the reader. */
    bool readCompressedInt (std::size_t& value)
    {
        if (remaining() == 0)
            return false;

        const auto sizeByte = *next++;
        const auto numBytes = (std::size_t) (sizeByte & 0x7f);

        if ((sizeByte & 0x80) != 0 || numBytes > 4 || numBytes > remaining())
            return false;

        std::uint32_t number = 0;
        for (std::size_t i = 0; i < numBytes; ++i)
            number |= (std::uint32_t) next[i] << (8 * i);

        next += numBytes;
        value = number;
        return number <= (std::uint32_t) INT_MAX;
    }

    bool readCount (std::size_t minElementBytes, std::size_t& count)
    {
        return readCompressedInt (count) && count <= remaining() / minElementBytes;
    }

    /** A size-prefixed var. The reader reads fixed-size values by their type whatever the size says, so those
        must carry the size the framework writes; strings, binary blocks and unknown types are taken by size. */
    bool readVar (int depth)
    {
        std::size_t numBytes = 0;
        if (! readCompressedInt (numBytes) || numBytes > remaining())
            return false;

        if (numBytes == 0)
            return true;

        const auto marker = *next++;
        const auto payloadBytes = numBytes - 1;

        switch (marker)
        {
            case intMarker: return skipExactly (payloadBytes, 4);
            case int64Marker:
            case doubleMarker: return skipExactly (payloadBytes, 8);
            case boolTrueMarker:
            case boolFalseMarker:
            case undefinedMarker: return payloadBytes == 0;
            case arrayMarker: return readArray (depth + 1, payloadBytes);
            default:
                next += payloadBytes;
                return true;
        }
    }

    /** The reader ignores an array's declared size and reads as many elements as the count says; the
        framework writes the size of exactly those elements, so anything else is not its stream. */
    bool readArray (int depth, std::size_t declaredBytes)
    {
        if (depth > maxNestingDepth)
            return false;

        const auto* start = next;
        std::size_t numElements = 0;
        if (! readCount (minVarBytes, numElements) || ! take (arrayElementsLeft, numElements))
            return false;

        for (std::size_t i = 0; i < numElements; ++i)
            if (! readVar (depth))
                return false;

        return (std::size_t) (next - start) == declaredBytes;
    }

    /** Takes `count` from what the whole stream may still declare. */
    static bool take (std::size_t& left, std::size_t count)
    {
        if (count > left)
            return false;

        left -= count;
        return true;
    }

    /** A value's payload, already known to lie within the bytes. */
    bool skipExactly (std::size_t payloadBytes, std::size_t expectedBytes)
    {
        if (payloadBytes != expectedBytes)
            return false;

        next += payloadBytes;
        return true;
    }

    const unsigned char* next;
    const unsigned char* const end;
    std::size_t treesLeft = maxTrees, propertiesLeft = maxProperties, arrayElementsLeft = maxArrayElements;
};
} // namespace

bool isSafeToRead (const void* data, std::size_t numBytes)
{
    if (data == nullptr || numBytes == 0 || numBytes > maxStreamBytes)
        return false;

    return StreamWalker (static_cast<const unsigned char*> (data), numBytes).readTree (1);
}
} // namespace ValueTreeStreamCheck
