#pragma once

#include <QtGlobal>

// What one PDF or Illustrator import expands at most: hostile files must not grow without
// bound, recurse without end or overflow the stack.

// Bytes one decoder (Flate, LZW, zstd, hexadecimal, base-85) may produce for one stream or
// compressed section.
constexpr qint64 kPdfMaxDecodedBytes = qint64(256) << 20;
// Bytes all decoding of one import may produce, nested imports included.
constexpr qint64 kPdfMaxTotalDecodedBytes = qint64(1) << 30;
// Nesting of arrays and dictionaries inside one object.
constexpr int kPdfMaxObjectNesting = 256;
// Compressed sections and private data imported inside one another.
constexpr int kPdfMaxNestedImports = 8;
// Forms drawn inside forms.
constexpr int kPdfMaxFormNesting = 32;
// Levels of the page tree that are followed.
constexpr int kPdfMaxPageTreeDepth = 256;
// Objects of one object stream.
constexpr int kPdfMaxObjectStreamEntries = 1 << 20;
// Forms placed in all while one page is drawn.
constexpr int kPdfMaxFormPlacements = 20000;
