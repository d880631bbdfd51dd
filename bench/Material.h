#pragma once
// What the benchmarks work on, written once into the build folder and reused by later runs:
// WAV files and disc images of music-like audio (a few moving partials and a little noise, so
// that an encoder and a lossless coder do real work).

#include <QString>
#include <cstdint>

namespace bench {

// The folder for material and outputs: VERBENO_BENCH_DATA, else "bench-data" in the build.
QString DataFolder();

// A 44100 Hz 16-bit stereo WAV file of `seconds` of audio; `voice` varies the music. Kept when
// a file of the right size is already there. False when it cannot be written.
bool EnsureWav(const QString& path, double seconds, int voice);

// A cue sheet and one .bin (disc.cue beside disc.bin) of `tracks` audio tracks of `seconds`
// each; kept when already there.
bool EnsureCueBin(const QString& cuePath, int tracks, int seconds);

// A cue sheet whose one FILE is a FLAC file of the whole disc, made by the flac command from
// the .bin of EnsureCueBin(binCuePath, ...); kept when already there.
bool EnsureCueFlac(const QString& cuePath, const QString& binCuePath);

// Bytes of all regular files in `folder` (not below it).
qint64 FolderBytes(const QString& folder);
// Removes the folder's files and makes it empty (creating it when missing).
bool EmptyFolder(const QString& folder);
// Whether two files hold the same bytes.
bool SameBytes(const QString& a, const QString& b);
// Whether two MP3 files hold the same bytes after a leading ID3v2 tag (which either may have).
bool SameFrames(const QString& a, const QString& b);

} // namespace bench
