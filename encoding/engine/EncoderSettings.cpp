#include "encoding/engine/EncoderSettings.h"

#include "platform/bladeenc/Mp3Bitrates.h"

std::uint16_t BitrateFromIndex(int bitrateIndex) {
    if (bitrateIndex < 0 || bitrateIndex >= static_cast<int>(kMp3Bitrates.size()))
        return 128;
    return kMp3Bitrates[static_cast<std::size_t>(bitrateIndex)];
}

std::uint8_t Mp3ModeFromChannelIndex(int channelIndex) {
    switch (channelIndex) {
    case 0:
        return BE_MP3_MODE_MONO;
    case 1:
        return BE_MP3_MODE_DUALCHANNEL;
    default:
        return BE_MP3_MODE_STEREO;
    }
}

BE_CONFIG MakeEncoderConfig(const EncoderSettings& settings) {
    BE_CONFIG config{};
    config.dwConfig = BE_CONFIG_MP3;
    config.format.mp3.dwSampleRate = 44100;
    config.format.mp3.byMode = Mp3ModeFromChannelIndex(settings.channelIndex);
    config.format.mp3.wBitrate = BitrateFromIndex(settings.bitrateIndex);
    config.format.mp3.bPrivate = settings.privateFlag;
    config.format.mp3.bCRC = settings.crcFlag;
    config.format.mp3.bCopyright = settings.copyrightFlag;
    config.format.mp3.bOriginal = settings.originalFlag;
    return config;
}
