#pragma once
// The copies kept of what units held, newest first, and what can be done with
// one: open it into the pages, compare the unit with it, restore it, or show
// its folder; and the list exported as CSV or JSON.
#include "session/config_history.h"

#include <QDialog>
#include <vector>

class QPushButton;
class QTableWidget;

namespace vm {

class ListExportButton;

class THistoryForm : public QDialog {
    Q_OBJECT
public:
    THistoryForm(std::vector<HistoryEntry> entries, QString folder, QWidget* parent = nullptr);

    // The chosen copy's path; empty when none is chosen.
    QString chosenPath() const;
    QTableWidget* table() const { return table_; }
    ListExportButton* exportButton() const { return export_; }

Q_SIGNALS:
    void openRequested(const QString& path);
    void compareRequested(const QString& path);
    void restoreRequested(const QString& path);

private:
    void choiceChanged();

    std::vector<HistoryEntry> entries_; // newest first, as shown
    QString folder_;
    QTableWidget* table_ = nullptr;
    std::vector<QPushButton*> actions_; // need a chosen copy
    ListExportButton* export_ = nullptr;
};

} // namespace vm
