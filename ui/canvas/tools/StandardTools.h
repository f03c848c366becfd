#pragma once

#include <map>

class EditWindow;
class UITool;

// The canvas's own tools, by tool mode, as registered with EditWindow::RegisterTool.
using StandardToolFactory = UITool *(*)(EditWindow *canvas);
std::map<int, StandardToolFactory> StandardToolFactories();
