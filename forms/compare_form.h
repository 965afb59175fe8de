#pragma once
// The differences between the unit's configuration and a file, one line each,
// and an Export... of them as CSV or JSON.
#include "config/config_diff.h"

#include <QDialog>
#include <QStringList>
#include <vector>

class QPlainTextEdit;

namespace vm {

class ListExportButton;

class TCompareForm : public QDialog {
    Q_OBJECT
public:
    TCompareForm(const QString& fileName, std::vector<ConfigDifference> differences,
                 QWidget* parent = nullptr);
    QString summary() const;
    QString linesText() const;
    ListExportButton* exportButton() const { return export_; }

private:
    std::vector<ConfigDifference> differences_;
    QString summary_;
    QPlainTextEdit* lines_ = nullptr;
    ListExportButton* export_ = nullptr;
};

} // namespace vm
