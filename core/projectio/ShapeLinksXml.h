#pragma once

class Shape;

// Links of older files ("UsedByShape", "UsesShape"): one table while a file is read.
struct LegacyLinkRecord
{
    Shape *first = nullptr;
    Shape *second = nullptr;
    int number = 0;
};

LegacyLinkRecord *FindLinkRecord(int number);
void AppendLinkRecord(Shape *first, int number);
void ResetLinkTable();

// Whether a text may lie on target, or a bitmap be masked by it: an outline shape other
// than the owner, not an owner itself, used by no other owner, neither holding the other.
bool CanLinkTo(const Shape *owner, const Shape *target);
