#pragma once

// Internal to the shape object's JSON reader and writer: the per-read state and the hooks by
// which each kind adds its members. A kind without a row has no members of its own.

#include <QJsonObject>
#include <QString>

class Project;
class Shape;

struct ShapeJsonRead
{
    Project &project;
    const QJsonObject &obj;
    int vertNumber = -1; // "VertID"
    int primNumber = -1; // "PrimID"
    bool warned = false;
    bool drop = false;   // the kind asks for the shape to be discarded

    void Warn(const QString &text);
};

struct ShapeJsonKind
{
    int type;
    // Kind members, after the shared ones; "XForm" and "Tabs" follow.
    void (*write)(Project &, Shape &, QJsonObject &, int formatVersion);
    void (*read)(Shape &, ShapeJsonRead &);
    // After "XForm" and "Tabs": lists, children; false drops the shape.
    bool (*finish)(Shape &, ShapeJsonRead &);
};

const ShapeJsonKind *FindShapeJsonKind(int type);

// Takes a shape about to be deleted, with everything in it, out of the sources waiting for
// their arrays.
void ForgetWaitingSources(Project &project, Shape *shape);

// Text members (ShapeJson_Text.cpp).
void WriteTextJson(Project &, Shape &, QJsonObject &, int formatVersion);
void ReadTextJson(Shape &, ShapeJsonRead &);
bool FinishTextJson(Shape &, ShapeJsonRead &);
