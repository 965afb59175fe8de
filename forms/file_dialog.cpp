#include "forms/file_dialog.h"

#include <QFileDialog>

namespace vm {

std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogRequest& request, QWidget* parent) {
    auto dialog = std::make_unique<QFileDialog>(parent, request.title, QString(), request.filter);
    dialog->setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setDefaultSuffix(request.defaultSuffix);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.initialName.isEmpty()) dialog->selectFile(request.initialName);
    return dialog;
}

QString RunFileDialog(const FileDialogRequest& request, QWidget* parent) {
    const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(request, parent);
    if (dialog->exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog->selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

} // namespace vm
