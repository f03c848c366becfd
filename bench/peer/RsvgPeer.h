#pragma once

// librsvg read from memory, kept apart from Qt: glib's headers use Qt's keywords as names.

#include <cstddef>

namespace rsvgpeer {

// Parses the bytes into a document and drops it; false when librsvg refuses them.
bool Parse(const char *data, std::size_t length);

// Parses the bytes and draws the document onto a recording surface, which keeps each path's
// geometry without rasterising it; false when librsvg refuses them.
bool ParseAndBuild(const char *data, std::size_t length, double width, double height);

} // namespace rsvgpeer
