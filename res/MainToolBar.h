#pragma once

#include "framework/Resources.h"

namespace res {

using framework::ToolBarResource;

// Toolbar 128: four 60 x 50 buttons from bitmap 128, no separators.
const ToolBarResource& MainToolBar();

} // namespace res
