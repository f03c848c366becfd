#pragma once

// Byte classes of the PDF and PostScript readers.

// The C library's white space: space, tab, LF, CR, vertical tab, form feed.
inline bool IsPdfSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A hexadecimal digit's value, -1 for any other byte.
inline int PdfHexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
