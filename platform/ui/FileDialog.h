#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// The open-file dialog. `filter` is written "Name|*.a|Other|*.*||"; the first entry is
// preselected. A typed name of a file that does not exist and has no extension gets
// `defaultExt` (".wav"); an existing file is taken as it is. The chosen file need not exist
// unless `mustExist`, in which case the dialog itself refuses a missing one. Returns the
// confirmed absolute path, or nothing when cancelled. The current directory is left as it is.
std::optional<QString> ChooseFileToOpen(const QString& title, const QString& filter,
                                        const QString& defaultExt, const QString& initialName,
                                        bool mustExist = false);

// The save dialog: as the open dialog, but its button says Save and it asks before an
// existing file is replaced.
std::optional<QString> ChooseFileToSave(const QString& title, const QString& filter,
                                        const QString& defaultExt, const QString& initialName);

// "Wav Files(*.wav)|*.wav|All Files(*.*)|*.*||" -> {"Wav Files (*.wav)", "All Files (*)"}.
// "*.*" means every file, with or without a dot, as it does on Windows.
QStringList TranslateFileFilter(const QString& filter);

} // namespace platform
