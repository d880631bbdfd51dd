#pragma once
// A disc image with CD-Text, as a common ripper writes its cue sheet (disc items first, REM
// lines, a CATALOG, per-track TITLE / PERFORMER / SONGWRITER / ISRC), in UTF-8 or in Latin-1:
// two audio tracks and a data track, and the frames that each track's MP3 tag should hold.

#include <QList>
#include <QMap>
#include <QString>

namespace fixtures {

using Id3Frames = QMap<QString, QString>; // "TIT2" -> text, "TXXX:BARCODE" -> text

struct CdTextImage {
    QString cuePath;
    QStringList trackNames;          // by position, as the track list shows them
    QList<std::uint32_t> frames;     // of each track
    QList<Id3Frames> expectedFrames; // by position; none for the data track
};

// Writes "<folder>/<name>.cue" and its .bin; an empty cuePath when that failed.
CdTextImage WriteCdTextImage(const QString& folder, const QString& name, bool latin1);

} // namespace fixtures
