#include "forms/list_export_button.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace vm {

ListExportButton::ListExportButton(QString dialogTitle, QString initialName, std::function<ExportList()> list,
                                   QWidget* parent)
    : QPushButton(QStringLiteral("Export..."), parent), title_(std::move(dialogTitle)),
      initialName_(std::move(initialName)), list_(std::move(list)) {
    fileDialog = [this](const FileDialogRequest& r) { return RunFileDialog(r, window()); };
    confirm = [this](const QString& q) {
        return QMessageBox::question(window(), title_, q) == QMessageBox::Yes;
    };
    showError = [this](const QString& m) { QMessageBox::warning(window(), title_, m); };
    connect(this, &QPushButton::clicked, this, [this] { Export(); });
}

QString ListExportButton::Export() {
    const QString path =
        fileDialog({true, title_, QString::fromLatin1(kExportFilter), QStringLiteral("csv"), initialName_})
            .trimmed();
    if (path.isEmpty()) return {};
    if (QFileInfo(path).isDir()) {
        showError(QStringLiteral("'%1' is a folder, not a file name").arg(QDir::toNativeSeparators(path)));
        return {};
    }
    if (QFileInfo::exists(path) &&
        !confirm(
            QStringLiteral("File already exists: '%1'\nOverwrite ?").arg(QDir::toNativeSeparators(path))))
        return {};
    QString error;
    if (!SaveList(list_(), path, &error)) {
        showError(error);
        return {};
    }
    return path;
}

} // namespace vm
