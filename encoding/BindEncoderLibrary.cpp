#include "encoding/BindEncoderLibrary.h"

#include "platform/ui/MessageBox.h"

bool BindEncoderLibrary() {
    if (const std::optional<QString> failure = LoadEncoderLibrary()) {
        platform::ShowMessageBox(*failure);
        return false;
    }
    return true;
}
