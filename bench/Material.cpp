/*
 * Generates and caches the audio the benchmarks work on. Music computes each stereo sample on
 * demand from its index and a voice number through a sine lookup table. EnsureWav streams those
 * samples into a WAV file block by block, and EnsureCueBin hands them, one CD frame at a time, to
 * the disc-image writer. EnsureCueFlac builds on an existing .bin by running the flac command and
 * rewriting the sheet's first line. Each Ensure function first asks Kept whether its output is
 * already there, so material is made once and reused.
 */
#include "Material.h"

#include "DiscImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace bench {

namespace {

// The rate of every file made here; the CD layout below, 75 frames of 588 samples per second, also
// comes to 44100.
constexpr int kRate = 44100;

// One period of a sine, looked up: the material is large and only has to sound like music.
const std::array<float, 4096>& SineTable() {
    static const std::array<float, 4096> table = [] {
        std::array<float, 4096> t{};
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = float(std::sin(2 * M_PI * double(i) / double(t.size())));
        return t;
    }();
    return table;
}

float Sine(double cycles) {
    // Only the fractional part of the cycle count matters, which also makes negative counts work.
    const double frac = cycles - std::floor(cycles);
    // The mask wraps index 4096 back to 0, which a frac rounded up to 1.0 would give. Example:
    // 1.25 cycles gives frac 0.25 and entry 1024.
    return SineTable()[std::size_t(frac * 4096) & 4095];
}

// Sample `i` (counted in stereo pairs) of the music of `voice`: a melody that steps every half
// second, a fifth above it on the right, overtones, and a little noise.
void Music(std::uint64_t i, int voice, std::int16_t* out) {
    const double t = double(i) / kRate;
    const double step = std::floor(t * 2);
    // The base pitch is 110 Hz times 1 to 5, by voice, and each half-second step moves 7
    // semitones, wrapped into one octave. Example: voice 0 at t = 0.7 s is step 1, (7 + 0) % 12 =
    // 7, so f = 110 * 2^(7/12), about 164.8 Hz.
    const double f = 110.0 * (1 + voice % 5) *
                     std::pow(2.0, double((std::int64_t(step) * 7 + voice) % 12) / 12.0);
    // Mixes the index and the voice into a 32-bit value, so the same sample of the same voice
    // always gets the same noise and a rebuilt file comes out identical.
    std::uint32_t noise = std::uint32_t(i * 2654435761u) ^ std::uint32_t(voice * 40503);
    noise ^= noise >> 13;
    noise *= 0x5bd1e995u;
    // The top 16 bits, mapped to -1 up to just under 1.
    const double n = (int(noise >> 16) - 32768) / 32768.0;
    // The left channel peaks at 0.45 + 0.2 + 0.05 = 0.7 and the right at 0.65, so the scaling by
    // 26000 stays within ±18200, inside the int16 range.
    const double l = 0.45 * Sine(f * t) + 0.2 * Sine(3 * f * t) + 0.05 * n;
    const double r = 0.45 * Sine(1.5 * f * t) + 0.15 * Sine(5 * f * t) + 0.05 * n;
    out[0] = std::int16_t(l * 26000);
    out[1] = std::int16_t(r * 26000);
}

// The 44-byte PCM WAV header. The RIFF size counts everything after its first 8 bytes (36 header
// bytes plus the data), then comes a 16-byte fmt chunk: format 1, 2 channels, 44100 Hz, kRate * 4
// bytes per second, 4-byte frames of 16 bits.
void WavHeader(char* h, std::uint32_t dataBytes) {
    std::memcpy(h, "RIFF", 4);
    qToLittleEndian<std::uint32_t>(dataBytes + 36, h + 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    qToLittleEndian<std::uint32_t>(16, h + 16);
    qToLittleEndian<std::uint16_t>(1, h + 20);
    qToLittleEndian<std::uint16_t>(2, h + 22);
    qToLittleEndian<std::uint32_t>(kRate, h + 24);
    qToLittleEndian<std::uint32_t>(kRate * 4, h + 28);
    qToLittleEndian<std::uint16_t>(4, h + 32);
    qToLittleEndian<std::uint16_t>(16, h + 34);
    std::memcpy(h + 36, "data", 4);
    qToLittleEndian<std::uint32_t>(dataBytes, h + 40);
}

// A negative size accepts a file of any size.
bool Kept(const QString& path, qint64 size) {
    return QFileInfo(path).isFile() && (size < 0 || QFileInfo(path).size() == size);
}

} // namespace

QString DataFolder() {
    QString folder = qEnvironmentVariable("VERBENO_BENCH_DATA");
    if (folder.isEmpty())
        folder = QStringLiteral(VERBENO_BENCH_DATA_DEFAULT);
    QDir().mkpath(folder);
    return folder;
}

bool EnsureWav(const QString& path, double seconds, int voice) {
    // Example: 10 s gives 441000 frames, 1764000 data bytes and a 1764044-byte file.
    const auto frames = static_cast<std::uint32_t>(seconds * kRate);
    if (Kept(path, 44 + qint64(frames) * 4))
        return true;
    // Written under a .part name and renamed only when complete, so an interrupted run never
    // leaves a file that Kept would accept.
    QFile file(path + QStringLiteral(".part"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    char header[44];
    WavHeader(header, frames * 4);
    bool ok = file.write(header, 44) == 44;
    std::vector<std::int16_t> block(2 * 65536);
    for (std::uint32_t done = 0; ok && done < frames;) {
        const std::uint32_t n = std::min<std::uint32_t>(65536, frames - done);
        for (std::uint32_t k = 0; k < n; ++k)
            Music(done + k, voice, &block[2 * k]);
        ok = file.write(reinterpret_cast<const char*>(block.data()), qint64(n) * 4) == n * 4;
        done += n;
    }
    file.close();
    return ok && QFile::rename(file.fileName(), path);
}

bool EnsureCueBin(const QString& cuePath, int tracks, int seconds) {
    const std::string cue = cuePath.toStdString();
    const QString bin = QString::fromStdString(discimage::BinPathFor(cue));
    // The expected .bin size: 75 frames per second of each track. The cue sheet is kept at any
    // size, the .bin only at exactly this one.
    const qint64 bytes = qint64(tracks) * seconds * 75 * discimage::kFrameBytes;
    if (Kept(cuePath, -1) && Kept(bin, bytes))
        return true;
    std::vector<discimage::TrackSpec> specs;
    for (int n = 0; n < tracks; ++n) {
        // Track n uses voice n. Numbering the samples frame * 588 + k keeps the music continuous
        // from one frame to the next.
        specs.push_back({discimage::TrackSpec::Audio, std::uint32_t(seconds) * 75,
                         [n](std::uint32_t frame, discimage::Frame out) {
                             auto* s = reinterpret_cast<std::int16_t*>(out.data());
                             for (std::uint32_t k = 0; k < 588; ++k)
                                 Music(std::uint64_t(frame) * 588 + k, n, s + 2 * k);
                         },
                         0});
    }
    std::string error;
    if (!discimage::WriteCueBin(cue, specs, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

bool EnsureCueFlac(const QString& cuePath, const QString& binCuePath) {
    // The FLAC file sits beside the cue sheet under the sheet's base name, so disc-flac.cue gives
    // disc-flac.flac.
    const QString flac = QFileInfo(cuePath).path() + QLatin1Char('/') +
                         QFileInfo(cuePath).completeBaseName() + QStringLiteral(".flac");
    if (Kept(cuePath, -1) && Kept(flac, -1))
        return true;
    const QString bin = QString::fromStdString(discimage::BinPathFor(binCuePath.toStdString()));
    // The .bin has no header, so flac is told its layout: little-endian, signed, 16-bit stereo at
    // 44100 Hz.
    const int status =
        QProcess::execute(QStringLiteral("flac"),
                          {QStringLiteral("--silent"), QStringLiteral("--force"),
                           QStringLiteral("--force-raw-format"), QStringLiteral("--endian=little"),
                           QStringLiteral("--sign=signed"), QStringLiteral("--channels=2"),
                           QStringLiteral("--bps=16"), QStringLiteral("--sample-rate=44100"),
                           QStringLiteral("-o"), flac, bin});
    if (status != 0)
        return false;
    // The same sheet, its FILE now the FLAC file of the whole disc.
    QFile binCue(binCuePath);
    if (!binCue.open(QIODevice::ReadOnly))
        return false;
    QByteArray sheet = binCue.readAll();
    const qsizetype lineEnd = sheet.indexOf('\n');
    // Only the first line is replaced, up to but not including its newline. The track lines after
    // it are kept, since the FLAC holds the same audio in the same order.
    sheet.replace(0, lineEnd, "FILE \"" + QFileInfo(flac).fileName().toUtf8() + "\" WAVE");
    QFile out(cuePath);
    return out.open(QIODevice::WriteOnly) && out.write(sheet) == sheet.size();
}

qint64 FolderBytes(const QString& folder) {
    qint64 total = 0;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
        total += file.size();
    return total;
}

bool EmptyFolder(const QString& folder) {
    QDir dir(folder);
    if (!dir.exists())
        return QDir().mkpath(folder);
    bool ok = true;
    for (const QString& name : dir.entryList(QDir::Files))
        ok = dir.remove(name) && ok;
    return ok;
}

bool SameBytes(const QString& a, const QString& b) {
    QFile x(a), y(b);
    // Different sizes end the comparison before any byte is read.
    if (!x.open(QIODevice::ReadOnly) || !y.open(QIODevice::ReadOnly) || x.size() != y.size())
        return false;
    while (!x.atEnd()) {
        if (x.read(1 << 20) != y.read(1 << 20))
            return false;
    }
    return true;
}

bool SameFrames(const QString& a, const QString& b) {
    auto frames = [](const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        QByteArray bytes = file.readAll();
        // "ID3", version, flags, then the tag's size in four 7-bit bytes, header not counted.
        if (bytes.size() >= 10 && bytes.startsWith("ID3")) {
            qsizetype size = 10;
            for (int i = 6; i < 10; ++i)
                size += qsizetype(bytes[i] & 0x7f) << (7 * (9 - i));
            bytes.remove(0, std::min(size, bytes.size()));
        }
        return bytes;
    };
    const QByteArray x = frames(a);
    // A file that is empty or unreadable never counts as equal to anything, not even to itself.
    return !x.isEmpty() && x == frames(b);
}

} // namespace bench
