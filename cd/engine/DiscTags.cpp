#include "cd/engine/DiscTags.h"

#include "cd/engine/CdLibrary.h"
#include "cd/engine/Disc.h"
#include "encoding/engine/tags/CdTextTags.h"

#include <algorithm>
#include <cstring>

namespace {

// The CD library hands out NUL-terminated UTF-8; a missing terminator still stops at the field.
template <std::size_t N> QString Utf8Field(const char (&field)[N]) {
    const auto length = static_cast<qsizetype>(std::find(field, field + N, '\0') - field);
    return QString::fromUtf8(field, length);
}

// The CD-Text of the disc (track 0) or of one track; nothing when the drive has none.
CdTextItems ReadCdTextItems(HCDROM handle, int trackNumber) {
    const auto readCdText = CdLibrary().readCdText;
    if (!readCdText || trackNumber < 0 || trackNumber > 99)
        return {};
    CDTEXTINFO info;
    std::memset(&info, 0, sizeof info);
    info.size = sizeof info;
    if (readCdText(handle, static_cast<uint8_t>(trackNumber), &info) != SS_COMP)
        return {};
    return CdTextItems{Utf8Field(info.title),      Utf8Field(info.performer),
                       Utf8Field(info.songwriter), Utf8Field(info.composer),
                       Utf8Field(info.arranger),   Utf8Field(info.genre),
                       Utf8Field(info.message),    Utf8Field(info.code)};
}

} // namespace

std::vector<TagFields> ReadDiscTags(HCDROM handle, const TOC& toc,
                                    const TrackEntry (&tracks)[kTrackEntries]) {
    if (!TocIsUsable(toc))
        return {};
    const int count = TrackCount(toc);
    const auto audioTracks = static_cast<int>(std::count_if(
        tracks, tracks + count, [](const TrackEntry& track) { return track.isData == 0; }));
    const CdTextItems disc = ReadCdTextItems(handle, 0);

    std::vector<TagFields> tags(static_cast<std::size_t>(count));
    for (int p = 0; p < count; ++p) {
        const TrackEntry& track = tracks[p];
        if (track.isData != 0)
            continue;
        // The name counts from the disc's first track; the CD library knows the track by the
        // number its descriptor carries.
        tags[static_cast<std::size_t>(p)] = TagsForCdTrack(
            disc, ReadCdTextItems(handle, track.trackNo), toc.firstTrack + p, audioTracks);
    }
    return tags;
}
