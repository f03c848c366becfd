#pragma once

class PathShape;
class Shape;
struct XForm;

// Shape::ToFlatPath into a path the caller made (a new, empty PathShape): the paths of many
// shapes can then be made on one thread and filled on others. It reads shape and its
// parents, and writes into alone.
void FlattenInto(Shape &shape, float tolerance, const XForm &extra, PathShape &into);
