#include "cli/TrackSelection.h"

#include <QStringList>
#include <algorithm>

namespace cli {

namespace {

// A track list has at most 99 entries; larger numbers are read only so that they can be
// reported as out of range, and stop growing here.
constexpr int kLargestPosition = 1000000;

std::optional<int> ReadPosition(const QString& text, const QString& item, QString* error) {
    bool digitsOnly = !text.isEmpty();
    for (const QChar c : text)
        digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digitsOnly) {
        *error = QStringLiteral("'%1' is not a track position").arg(item);
        return std::nullopt;
    }
    // Every digit string reads as a number here; one too large for int stands for "too far".
    bool fits = false;
    const int value = text.toInt(&fits);
    if (fits && value == 0) {
        *error = QStringLiteral("track positions count from 1");
        return std::nullopt;
    }
    return fits ? std::min(value, kLargestPosition) : kLargestPosition;
}

QString DescribeRange(int first, int last) {
    return first == last ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(last);
}

} // namespace

std::optional<TrackSelection> TrackSelection::Parse(const QString& text, QString* error) {
    TrackSelection selection;
    if (text == QLatin1String("all")) {
        selection.all = true;
        return selection;
    }
    if (text.isEmpty()) {
        *error = QStringLiteral("no tracks given");
        return std::nullopt;
    }
    for (const QString& item : text.split(QLatin1Char(','))) {
        if (item.isEmpty()) {
            *error = QStringLiteral("'%1' has an empty entry").arg(text);
            return std::nullopt;
        }
        const QStringList ends = item.split(QLatin1Char('-'));
        if (ends.size() > 2) {
            *error = QStringLiteral("'%1' is not a track position").arg(item);
            return std::nullopt;
        }
        const std::optional<int> first = ReadPosition(ends.front(), item, error);
        if (!first)
            return std::nullopt;
        const std::optional<int> last = ReadPosition(ends.back(), item, error);
        if (!last)
            return std::nullopt;
        if (*last < *first) {
            *error = QStringLiteral("the range '%1' runs backwards").arg(item);
            return std::nullopt;
        }
        selection.ranges.emplace_back(*first, *last);
    }
    return selection;
}

ResolvedTracks ResolveTracks(const TrackSelection& selection, const std::vector<bool>& isData) {
    const int count = static_cast<int>(isData.size());
    ResolvedTracks resolved;
    std::vector<bool> taken(isData.size(), false);
    if (selection.all) {
        for (int p = 0; p < count; ++p)
            taken[p] = !isData[p];
    }
    // Out-of-range positions are gathered as ranges, never one by one: "1-1000000" is one
    // range beyond the disc, not a million reports.
    std::vector<std::pair<int, int>> missing;
    for (const auto& [first, last] : selection.ranges) {
        for (int position = first; position <= std::min(last, count); ++position)
            taken[position - 1] = true;
        if (last > count)
            missing.emplace_back(std::max(first, count + 1), last);
    }
    for (int p = 0; p < count; ++p) {
        if (taken[p])
            resolved.positions.push_back(p);
    }

    std::sort(missing.begin(), missing.end());
    QStringList described;
    for (std::size_t i = 0; i < missing.size();) {
        int first = missing[i].first;
        int last = missing[i].second;
        for (++i; i < missing.size() && missing[i].first <= last + 1; ++i)
            last = std::max(last, missing[i].second);
        described << DescribeRange(first, last);
    }
    resolved.outOfRange = described.join(QStringLiteral(", "));
    return resolved;
}

} // namespace cli
