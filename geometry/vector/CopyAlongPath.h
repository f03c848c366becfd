#pragma once

#include <QString>

#include <memory>
#include <vector>

class Shape;

// Places copies of a shape along another shape's outline, by count or by spacing. Neither
// shape is changed; the copies belong to the caller.
class CopyAlongPath
{
public:
    // The undo step the dialog wraps the copies in.
    static QString UndoName();

    // False with error set for a missing shape, an outline without length, a spacing that
    // is not positive or a count below 1 (or beyond the copy limit).
    bool Build();

    Shape *source = nullptr;  // not owned; the shape to copy
    Shape *path = nullptr;    // not owned; the shape whose outline is followed
    int startPrimitive = 0;   // the prim the first copy stands on
    float startOffset = 0.0f; // distance along it
    bool byCount = true;
    int count = 10;           // copies when byCount
    float spacing = 10.0f;    // distance between copies otherwise
    bool rotate = true;       // copies turn with the path's direction
    bool autoIncrement = false; // copy n advances the variable-text offset by n
    std::vector<std::unique_ptr<Shape>> results;
    QString error;

    static constexpr int kMaxCopies = 100000;
};
