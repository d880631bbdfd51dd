#pragma once
// Real drives, cdrdao .toc and Nero .nrg images through libcdio.

#include "platform/akrip/Disc.h"

#include <memory>
#include <string>

namespace akrip {

// nullptr when libcdio cannot open `name`.
std::unique_ptr<Disc> OpenCdioDisc(const std::string& name);

// Hardware drives as libcdio finds them.
std::vector<std::string> CdioDrives();

} // namespace akrip
