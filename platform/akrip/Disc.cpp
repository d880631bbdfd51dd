#include "platform/akrip/Disc.h"

namespace akrip {

bool TocIsSound(const DiscToc& toc) {
    if (toc.tracks.empty() || toc.firstTrack < 1 ||
        toc.firstTrack + static_cast<int>(toc.tracks.size()) - 1 > 99)
        return false;
    if (toc.leadOut > kMaxLeadOut)
        return false;
    std::int64_t previous = -1;
    for (const TocEntry& t : toc.tracks) {
        if (t.start <= previous || t.start >= toc.leadOut)
            return false;
        previous = t.start;
    }
    return true;
}

} // namespace akrip
