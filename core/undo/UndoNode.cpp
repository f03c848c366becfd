#include "core/undo/UndoNode.h"

UndoNode::~UndoNode() = default;
