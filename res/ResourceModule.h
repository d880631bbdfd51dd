#pragma once
// The program's resources as one module, the form in which the framework reads them.

#include "framework/Resources.h"

namespace res {

const framework::ResourceModule& Module();

} // namespace res
