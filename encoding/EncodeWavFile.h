#pragma once

#include "encoding/engine/EncoderSettings.h"
#include "encoding/engine/tags/TagFields.h"

#include <QString>

// Encodes one WAV file into an MP3 file beside it through the encoding engine (EncodeFile),
// with a progress bar in pane 0 of the main window's status bar, and reports a failure in a
// message box; with `announceCompletion` a success ends with "Mp3 Encoding complete!".
// Needs a successful BindEncoderLibrary first. An output file, once created, is left with what
// was written to it after a failure; the input is never changed. Escape in the main window (or
// any stop request, JobGuard) stops the job at its next chunk: its output is removed, "Encoding
// stopped" is shown (not when the main window is closing) and the result is false. The MP3 is
// tagged with `tags` over what the WAV file's own metadata says, and has no tag when neither
// says anything.
bool EncodeWavFile(const QString& inputPath, const EncoderSettings& settings,
                   bool announceCompletion, const TagFields& tags = {});
