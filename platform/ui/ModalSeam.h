#pragma once
// The one place where the program's modal boxes and file dialogs can be taken over. The program
// always goes through ShowMessageBox and ChooseFileToOpen; tests install a handler here that
// answers from a script and records what was shown, so no real modal loop ever blocks them.

#include <QString>
#include <optional>

namespace platform {

struct FileDialogRequest {
    QString title;
    QString filter; // "Name|*.ext|Other|*.*||", as the commands write it
    QString defaultExt;
    QString initialName;
    bool mustExist = false; // the dialog refuses a name of a file that does not exist
    bool save = false;      // a save dialog: it says Save and asks before replacing a file
};

// How a message box was dismissed: its OK button (also by Enter or Space), or Escape.
enum class BoxAnswer { Ok, Escape };

class ModalHandler {
public:
    virtual ~ModalHandler() = default;
    virtual BoxAnswer messageBox(const QString& text) = 0;
    // Every file dialog, the save dialog too (request.save).
    virtual std::optional<QString> chooseFileToOpen(const FileDialogRequest& request) = 0;
};

// nullptr restores the real dialogs.
void SetModalHandler(ModalHandler* handler);
ModalHandler* CurrentModalHandler();

} // namespace platform
