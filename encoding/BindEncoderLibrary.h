#pragma once
// Binding the encoder library for a window command: the engine's LoadEncoderLibrary, with its
// failure shown in a message box.

#include "encoding/engine/EncoderLibrary.h"

// True when bound; else "Error loading BLADEENC.DLL" or "Unable to get BladeEnc interface" has
// been shown.
bool BindEncoderLibrary();
