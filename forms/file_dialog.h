#pragma once
// A file dialog with the title and starting name a window gives it. Windows
// hold a FileDialogSeam so tests can answer it and see what was asked.
#include <QString>
#include <functional>
#include <memory>

class QFileDialog;
class QWidget;

namespace vm {

struct FileDialogRequest {
    bool save = false;
    QString title;
    QString filter;        // "Text files (*.txt);;Bin files (*.bin)", the first one selected
    QString defaultSuffix; // added to a name typed without one
    QString initialName;   // what the name field holds when the dialog opens
};

// The chosen path, empty when the user cancels.
using FileDialogSeam = std::function<QString(const FileDialogRequest&)>;

// The dialog as the request describes it, not yet shown. We ask about
// overwriting ourselves, so it does not.
std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogRequest& request, QWidget* parent);

// Shows the dialog modally over parent.
QString RunFileDialog(const FileDialogRequest& request, QWidget* parent);

} // namespace vm
