#pragma once
// What an MP3's tag says about its track, gathered from a disc's CD-Text or a WAV file's
// metadata. An empty field says nothing and gives no frame.

#include <QString>

struct TagFields {
    QString title;
    QString artist; // the track's performer
    QString album;
    QString albumArtist; // the disc's performer
    QString composer;
    QString genre;
    QString comment;
    QString year;  // as the source writes it: "2024" or "2024-05-01"
    QString track; // "3/12", or "3" where the total is unknown
    QString isrc;
    QString barcode; // UPC/EAN

    bool isEmpty() const {
        return title.isEmpty() && artist.isEmpty() && album.isEmpty() && albumArtist.isEmpty() &&
               composer.isEmpty() && genre.isEmpty() && comment.isEmpty() && year.isEmpty() &&
               track.isEmpty() && isrc.isEmpty() && barcode.isEmpty();
    }
    bool operator==(const TagFields&) const = default;
};

// Each field of `over` that says something replaces the same field of `base`.
TagFields MergeTagFields(const TagFields& base, const TagFields& over);
