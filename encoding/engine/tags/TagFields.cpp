#include "encoding/engine/tags/TagFields.h"

TagFields MergeTagFields(const TagFields& base, const TagFields& over) {
    TagFields merged = base;
    const auto take = [](QString& into, const QString& from) {
        if (!from.isEmpty())
            into = from;
    };
    take(merged.title, over.title);
    take(merged.artist, over.artist);
    take(merged.album, over.album);
    take(merged.albumArtist, over.albumArtist);
    take(merged.composer, over.composer);
    take(merged.genre, over.genre);
    take(merged.comment, over.comment);
    take(merged.year, over.year);
    take(merged.track, over.track);
    take(merged.isrc, over.isrc);
    take(merged.barcode, over.barcode);
    return merged;
}
