#pragma once

#include <QtGlobal>

#include <map>
#include <vector>

class Project;
class Shape;

// Copies a set of shapes so that the links among them survive: a copied text follows the
// copy of its path, a copied bitmap is masked by the copy of its mask. A linked partner
// that was not listed is copied too. The cloner never owns sources or clones.
class ShapeCloner
{
public:
    ShapeCloner();
    ShapeCloner(const ShapeCloner &) = delete;
    ShapeCloner &operator=(const ShapeCloner &) = delete;
    ~ShapeCloner();

    // Clones the shapes into `clones`; a non-zero step advances the variable-text offset of
    // every text and QR code inside each clone.
    void Clone(const std::vector<Shape *> &shapes, qint32 step);
    void CloneOne(Shape *shape, qint32 step);
    // Re-points the clones' text-path and mask links at the partners' clones.
    void RelinkClones();

    // Records the clones' links in the project's link map (both directions); again on redo.
    void RegisterLinks();
    // Takes the clones' links out of the project's link map and deletes the clones. The
    // cloner is only destroyed afterwards.
    void Discard();
    // The linked partner a holder points at (text: its path, bitmap: its mask), or null.
    static Shape *LinkPartner(const Shape *shape);

    std::vector<Shape *> clones;            // top-level clones, input order
    Project *project = nullptr;             // receives the clones' path lists when pooling
    std::map<const Shape *, qint32> sourceIndex; // post-order number of each source, when linked
    std::vector<Shape *> cloneOrder;        // every clone in the same post-order
    std::vector<Shape *> linkHolders;
    std::vector<Shape *> linkTargets;

private:
    void Number(const Shape *shape, qint32 &next);
    void AppendPostOrder(Shape *clone);
    void AdvanceVariableText(Shape *clone, qint32 step);
    void CollectLinks(const Shape *shape);
    Shape *CloneOf(const Shape *source) const;
};
