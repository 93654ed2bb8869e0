#pragma once
// The value of one hexadecimal digit, as configuration fields and program files write them
// (either case); -1 for anything else, so callers refuse the text instead of guessing.

namespace talvix {

inline int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace talvix
