#pragma once

// Facts and counts about the current selection; the main window refills it after each
// selection change and enables its actions from it. Movable: not locked and not a text
// shape that lies on a path.
struct SelectionSummary
{
    bool anySelected = false;
    bool severalSelected = false;
    bool twoSelected = false;
    bool threeOrMore = false;
    bool lastIsLine = false;
    bool lastIsStraightCurve = false;
    bool sameArray = false;
    bool noneMovable = false;
    bool anyLocked = false;
    bool anyUnlocked = false;
    bool anyBitmap = false;
    int movableCount = 0;
    int arrayCount = 1; // the one counter that does not start at 0
    bool anyUnlockedGroup = false;
    bool anyConvertible = false;
    bool anyNonBitmap = false;
    bool noGroupOrBitmap = false;
    bool allBitmaps = false;
    bool severalOpenPaths = false;
    bool anyOpenPath = false;
    bool textAndPath = false;
    bool lastHasOutline = false;
    bool allWeldable = false;
    bool twoClosed = false;
    bool lastClosedOfSeveral = false;
    bool oneClosedShape = false;
};
