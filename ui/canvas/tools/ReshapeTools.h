#pragma once

class EditWindow;
class UITool;

// The tools that reshape or cut the selection against other shapes: shape maker (17),
// fillet (8), slot resizer overlay (20), start points (13), warp (15) and deform (16).
// Null for any other mode.
UITool *CreateReshapeTool(int mode, EditWindow *canvas);
