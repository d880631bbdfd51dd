#pragma once

#include "framework/Resources.h"

#include <vector>

namespace res {

using framework::MenuItem;

// Menu 128, the main window's menu bar: its popups in order. No separators, no recent files.
const std::vector<MenuItem>& MainMenu();

} // namespace res
