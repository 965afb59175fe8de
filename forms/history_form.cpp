#include "forms/history_form.h"

#include "forms/list_export_button.h"
#include "ui/window_budget.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace vm {

THistoryForm::THistoryForm(std::vector<HistoryEntry> entries, QString folder, QWidget* parent)
    : QDialog(parent), entries_(std::move(entries)), folder_(std::move(folder)) {
    std::reverse(entries_.begin(), entries_.end()); // newest first
    setObjectName(QStringLiteral("HistoryForm"));
    setWindowTitle(QStringLiteral("History"));
    auto* label = new QLabel(
        entries_.empty() ? QStringLiteral("No copies yet: one is kept before every upload and factory reset.")
                         : QStringLiteral("Copies of what the units held before each write, newest first:"),
        this);
    label->setWordWrap(true);

    table_ = new QTableWidget(static_cast<int>(entries_.size()), 3, this);
    table_->setObjectName(QStringLiteral("HistoryTable"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Time"), QStringLiteral("Unit"), QStringLiteral("Reason")});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < table_->rowCount(); ++row) {
        const HistoryEntry& e = entries_[static_cast<std::size_t>(row)];
        const QString unit = e.serial.isEmpty() ? e.unit : QStringLiteral("%1 (%2)").arg(e.unit, e.serial);
        const QString cells[] = {e.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), unit, e.reason};
        for (int col = 0; col < 3; ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            item->setToolTip(QDir::toNativeSeparators(e.path));
            table_->setItem(row, col, item);
        }
    }
    table_->resizeColumnsToContents();

    auto* buttons = new QHBoxLayout;
    const struct {
        const char* name;
        const char* caption;
        void (THistoryForm::*signal)(const QString&);
    } kActions[] = {
        {"ButtonHistoryOpen", "Open", &THistoryForm::openRequested},
        {"ButtonHistoryCompare", "Compare with unit", &THistoryForm::compareRequested},
        {"ButtonHistoryRestore", "Restore", &THistoryForm::restoreRequested},
    };
    for (const auto& a : kActions) {
        auto* button = new QPushButton(QString::fromLatin1(a.caption), this);
        button->setObjectName(QString::fromLatin1(a.name));
        const auto signal = a.signal;
        connect(button, &QPushButton::clicked, this, [this, signal] {
            const QString path = chosenPath();
            if (path.isEmpty()) return;
            accept(); // the main window takes it from here
            Q_EMIT(this->*signal)(path);
        });
        buttons->addWidget(button);
        actions_.push_back(button);
    }
    auto* folderButton = new QPushButton(QStringLiteral("Show in folder"), this);
    folderButton->setObjectName(QStringLiteral("ButtonHistoryFolder"));
    connect(folderButton, &QPushButton::clicked, this, [this] {
        QDir().mkpath(folder_);
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder_));
    });
    buttons->addWidget(folderButton);
    // The list as shown, newest first.
    export_ = new ListExportButton(
        QStringLiteral("Export history"), QStringLiteral("history.csv"),
        [this] { return HistoryList(entries_); }, this);
    export_->setObjectName(QStringLiteral("ButtonHistoryExport"));
    export_->setEnabled(!entries_.empty());
    buttons->addWidget(export_);
    buttons->addStretch(1);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);
    connect(table_, &QTableWidget::itemSelectionChanged, this, &THistoryForm::choiceChanged);
    if (table_->rowCount() > 0) table_->selectRow(0);
    choiceChanged();
    OpenWithinBudget(*this, QSize(640, 420));
}

QString THistoryForm::chosenPath() const {
    const int row = table_->currentRow();
    if (row < 0 || row >= static_cast<int>(entries_.size()) || table_->selectedItems().isEmpty()) return {};
    return entries_[static_cast<std::size_t>(row)].path;
}

void THistoryForm::choiceChanged() {
    const bool chosen = !chosenPath().isEmpty();
    for (QPushButton* b : actions_) b->setEnabled(chosen);
}

} // namespace vm
