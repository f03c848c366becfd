#pragma once

#include <QtGlobal>

// What one SVG import expands at most: hostile files must not grow without bound.

// Bytes a compressed (.svgz) document may inflate to.
constexpr qint64 kSvgMaxInflatedBytes = qint64(256) << 20;
// Shapes that "use" references may copy in all, nested references included.
constexpr qint64 kSvgMaxUseCopies = 200000;
// Element nesting that the reader follows; deeper content is left out.
constexpr int kSvgMaxDepth = 256;
// Element nesting of a file that is parsed at all: Qt's DOM reader, which reads some files
// again, builds and frees its tree recursively, and deeper files would exhaust the stack.
constexpr int kSvgMaxParseDepth = 4096;
// Characters the entity references of one document may expand to in all (as much as the
// largest document read): entity bombs are refused before they grow.
constexpr qint64 kSvgMaxEntityCharacters = qint64(256) << 20;
// Bytes of a document that Qt's DOM reader reads again when the stream reader refuses it
// (the DOM reader takes repeated attributes and undeclared entities; it needs some 35 times
// the file).
constexpr qint64 kSvgMaxDomRetryBytes = qint64(32) << 20;
