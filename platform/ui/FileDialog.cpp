#include "platform/ui/FileDialog.h"

#include "platform/ui/MainWindow.h"
#include "platform/ui/ModalSeam.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace platform {

QStringList TranslateFileFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        if (name.isEmpty())
            break; // the "||" that ends the list
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        // Qt reads the patterns from the last parentheses, so a name that already shows them
        // ("Wav Files(*.wav)") loses that copy before the translated patterns are added.
        static const QRegularExpression shownPatterns(QStringLiteral("\\s*\\([^()]*\\)$"));
        name.remove(shownPatterns);
        entries << QStringLiteral("%1 (%2)").arg(name, patterns.join(QLatin1Char(' ')));
    }
    return entries;
}

namespace {

QString WithoutDot(const QString& extension) {
    return extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
}

std::optional<QString> RunFileDialog(const FileDialogRequest& request) {
    if (ModalHandler* handler = CurrentModalHandler())
        return handler->chooseFileToOpen(request);

    QFileDialog dialog(MainWindow(), request.title);
    const QString suffix = WithoutDot(request.defaultExt);
    if (request.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The dialog adds the extension before it asks about replacing, so it asks about the
        // file that will really be written.
        dialog.setDefaultSuffix(suffix);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // AnyFile: a typed name of a missing file is accepted. Qt would add its default suffix
        // to every chosen name, an existing file's too, so the extension is added below.
        dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    const QStringList filters = TranslateFileFilter(request.filter);
    dialog.setNameFilters(filters);
    if (!filters.isEmpty())
        dialog.selectNameFilter(filters.first());
    if (!request.initialName.isEmpty())
        dialog.selectFile(request.initialName);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    QString path = chosen.first();
    if (!request.save && !suffix.isEmpty() && !QFileInfo::exists(path) &&
        !QFileInfo(path).fileName().contains(QLatin1Char('.')))
        path += QLatin1Char('.') + suffix;
    return path;
}

} // namespace

std::optional<QString> ChooseFileToOpen(const QString& title, const QString& filter,
                                        const QString& defaultExt, const QString& initialName,
                                        bool mustExist) {
    return RunFileDialog({title, filter, defaultExt, initialName, mustExist, false});
}

std::optional<QString> ChooseFileToSave(const QString& title, const QString& filter,
                                        const QString& defaultExt, const QString& initialName) {
    return RunFileDialog({title, filter, defaultExt, initialName, false, true});
}

} // namespace platform
