#pragma once
// Which tracks --rip takes: "all" (every audio track) or positions in the track list counted
// from 1, as single positions and ranges joined by commas ("3", "1,3", "2-5,7").

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace cli {

struct TrackSelection {
    bool all = false;
    std::vector<std::pair<int, int>> ranges; // first and last position, both from 1

    // Reads TRACKS; the reason it cannot be read goes to *error.
    static std::optional<TrackSelection> Parse(const QString& text, QString* error);
};

struct ResolvedTracks {
    std::vector<int> positions; // 0-based list positions, in list order, each once
    QString outOfRange;         // the positions asked for that the list does not have: "11-12, 15"
};

// The positions of a list whose entries are data tracks where `isData` says so. "all" takes
// the audio tracks only; a data track named by its position is taken like any other.
ResolvedTracks ResolveTracks(const TrackSelection& selection, const std::vector<bool>& isData);

} // namespace cli
