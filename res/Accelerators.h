#pragma once

#include "framework/Resources.h"

#include <vector>

namespace res {

using framework::Accelerator;

// Accelerator table 128 of the main window. Every entry is a key with its modifiers.
const std::vector<Accelerator>& MainAccelerators();

} // namespace res
