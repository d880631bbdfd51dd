#pragma once
// The bitrates of MPEG-1 Layer III in kbit/s, lowest first: what the encoder library accepts,
// and what the program's bitrate indices (0-13, the settings dialog's buttons) stand for.

#include <array>
#include <cstdint>

inline constexpr std::array<std::uint16_t, 14> kMp3Bitrates = {32,  40,  48,  56,  64,  80,  96,
                                                               112, 128, 160, 192, 224, 256, 320};
