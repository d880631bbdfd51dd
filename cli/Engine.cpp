#include "cli/Engine.h"

// The engines are not yet apart from the window; until they are, the jobs report that.
namespace cli {

namespace {
const QString kNotYet = QStringLiteral("not available yet");
}

std::optional<QString> BindEncoder() {
    return kNotYet;
}

JobResult EncodeFile(const QString&, const EncoderSettings&, const ProgressReport&) {
    return {Outcome::Failed, kNotYet};
}

std::variant<std::unique_ptr<Disc>, QString> OpenDisc() {
    return kNotYet;
}

} // namespace cli
