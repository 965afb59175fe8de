#pragma once
// "Export...": saves the list a window shows as CSV or JSON, chosen by the
// name's ending, written whole or not at all. The file dialog, the overwrite
// question and the error box are seams tests answer.
#include "forms/file_dialog.h"
#include "session/list_export.h"

#include <QPushButton>
#include <functional>

namespace vm {

class ListExportButton : public QPushButton {
    Q_OBJECT
public:
    // list: what the window shows when the button is pressed.
    ListExportButton(QString dialogTitle, QString initialName, std::function<ExportList()> list,
                     QWidget* parent);

    FileDialogSeam fileDialog;
    std::function<bool(const QString& question)> confirm;
    std::function<void(const QString& message)> showError;

    // The path written; empty when cancelled, declined or failed (said).
    QString Export();

private:
    QString title_;
    QString initialName_;
    std::function<ExportList()> list_;
};

} // namespace vm
