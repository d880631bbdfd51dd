/*
 * Builds a test disc image whose cue sheet carries CD-Text style metadata, together with the ID3
 * frames each track is expected to yield. A three-track image is written first through
 * WriteCueBin, then the cue at the same path is replaced by a hand-written sheet encoded as
 * Latin-1 or UTF-8. On any write failure the returned image keeps its default, empty cuePath.
 */
#include "CdTextImage.h"

#include "DiscImage.h"

#include <QFile>

namespace fixtures {

CdTextImage WriteCdTextImage(const QString& folder, const QString& name, bool latin1) {
    // Frame counts here must agree with the INDEX times in the sheet: at 75 frames per second,
    // 00:01:00 is frame 75 and 00:02:45 is 2*75+45 = 195 = 75+120.
    const discimage::DiscLayout layout{{{discimage::TrackSpec::Audio, 75, {}, 0},
                                        {discimage::TrackSpec::Audio, 120, {}, 0},
                                        {discimage::TrackSpec::Data, 30, {}, 0}}};
    CdTextImage image;
    const QString cuePath = folder + "/" + name + ".cue";
    if (!discimage::WriteCueBin(QFile::encodeName(cuePath).toStdString(), layout))
        return image;

    // Latin-1 holds neither the en dash nor Polish or Japanese letters.
    const QString album = latin1 ? "Schöne Müllerin - Café" : "Schöne Müllerin – 東京";
    const QString second = latin1 ? "Wohin? Ærø" : "Wohin? Łódź";
    const QString sheet = QStringLiteral("REM GENRE \"Klassik\"\n"
                                         "REM DATE 1998\n"
                                         "REM COMMENT \"ExactAudioCopy v1.6\"\n"
                                         "CATALOG 0724384960650\n"
                                         "PERFORMER \"Wiener Sängerknaben\"\n"
                                         "TITLE \"%1\"\n"
                                         "FILE \"%3.bin\" BINARY\n"
                                         "  TRACK 01 AUDIO\n"
                                         "    TITLE \"Das Wandern\"\n"
                                         "    PERFORMER \"Fritz Wunderlich\"\n"
                                         "    SONGWRITER \"Franz Schubert\"\n"
                                         "    ISRC DEA123456789\n"
                                         "    INDEX 01 00:00:00\n"
                                         "  TRACK 02 AUDIO\n"
                                         "    TITLE \"%2\"\n"
                                         "    INDEX 01 00:01:00\n"
                                         "  TRACK 03 MODE1/2352\n"
                                         "    INDEX 01 00:02:45\n")
                              .arg(album, second, name);
    // Truncate discards whatever cue text already sits at cuePath, so only this sheet is read
    // back.
    QFile cue(cuePath);
    if (!cue.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        cue.write(latin1 ? sheet.toLatin1() : sheet.toUtf8()) < 0 || !cue.flush())
        return image;

    image.cuePath = cuePath;
    image.trackNames = QStringList{"Track 1", "Track 2", "Data Track"};
    image.frames = {75, 120, 30};
    const Id3Frames disc{{"TALB", album},
                         {"TPE2", "Wiener Sängerknaben"},
                         {"TCON", "Klassik"},
                         {"TXXX:BARCODE", "0724384960650"}};
    // REM DATE and REM COMMENT map to no expected frame, while CATALOG appears as TXXX:BARCODE.
    Id3Frames first = disc;
    first.insert({{"TIT2", "Das Wandern"},
                  {"TPE1", "Fritz Wunderlich"},
                  {"TCOM", "Franz Schubert"},
                  {"TSRC", "DEA123456789"},
                  {"TRCK", "1/2"}});
    // TRCK totals count only the two audio tracks, and the data track is expected to yield no
    // frames at all.
    Id3Frames other = disc;
    other.insert({{"TIT2", second}, {"TPE1", "Wiener Sängerknaben"}, {"TRCK", "2/2"}});
    image.expectedFrames = {first, other, Id3Frames{}};
    return image;
}

} // namespace fixtures
