#include "encoding/engine/tags/CdTextTags.h"

namespace {

// CD-Text fields are fixed-width on the disc and often padded with blanks.
QString Clean(const QString& text) {
    return text.trimmed();
}

QString FirstOf(std::initializer_list<const QString*> candidates) {
    for (const QString* candidate : candidates) {
        const QString cleaned = Clean(*candidate);
        if (!cleaned.isEmpty())
            return cleaned;
    }
    return {};
}

} // namespace

TagFields TagsForCdTrack(const CdTextItems& disc, const CdTextItems& track, int number, int total) {
    TagFields fields;
    fields.track =
        total > 0 ? QStringLiteral("%1/%2").arg(number).arg(total) : QString::number(number);
    fields.title = Clean(track.title);
    fields.artist = FirstOf({&track.performer, &disc.performer});
    fields.album = Clean(disc.title);
    fields.albumArtist = Clean(disc.performer);
    fields.composer =
        FirstOf({&track.composer, &track.songwriter, &disc.composer, &disc.songwriter});
    fields.genre = FirstOf({&track.genre, &disc.genre});
    fields.comment = FirstOf({&track.message, &disc.message});
    fields.isrc = Clean(track.code);
    fields.barcode = Clean(disc.code);
    return fields;
}
