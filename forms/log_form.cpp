#include "forms/log_form.h"

#include "link/traffic_log.h"
#include "session/user_prompt.h"
#include "ui/widget_factory.h"
#include "ui/window_budget.h"

#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTextCharFormat>
#include <QToolBar>

namespace vm {

TLogForm::TLogForm(TrafficLog& log, QWidget* parent, UserPrompt* prompt)
    : QMainWindow(parent), log_(log), prompt_(prompt) {
    setObjectName(QStringLiteral("LogForm"));
    setWindowTitle(QStringLiteral("LogForm"));

    RichEdit = new QPlainTextEdit(this);
    RichEdit->setObjectName(QStringLiteral("RichEdit"));
    RichEdit->setReadOnly(true);
    RichEdit->setUndoRedoEnabled(false);
    RichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit->setMaximumBlockCount(kMaxLines);
    setCentralWidget(RichEdit);
    OpenWithinBudget(*this, QSize(918, 738));

    clearAction_ = menuBar()->addAction(QStringLiteral("&Clear"));
    clearAction_->setObjectName(QStringLiteral("Clear1"));
    offlineAction_ = menuBar()->addAction(QStringLiteral("Offline"));
    offlineAction_->setObjectName(QStringLiteral("Offline1"));
    offlineAction_->setCheckable(true);
    offlineAction_->setChecked(log_.offline());
    pauseAction_ = menuBar()->addAction(QStringLiteral("&Pause"));
    pauseAction_->setObjectName(QStringLiteral("Pause1"));
    pauseAction_->setCheckable(true);
    saveAction_ = menuBar()->addAction(QStringLiteral("Save as..."));
    saveAction_->setObjectName(QStringLiteral("SaveAs1"));
    connect(clearAction_, &QAction::triggered, this, &TLogForm::ClearClick);
    connect(offlineAction_, &QAction::triggered, this, &TLogForm::OfflineClick);
    connect(pauseAction_, &QAction::triggered, this, &TLogForm::PauseClick);
    connect(saveAction_, &QAction::triggered, this, [this] {
        if (!prompt_) return;
        const QString path =
            prompt_->AskSaveFile(QStringLiteral("text file (*.txt)"), QStringLiteral("txt"), QStringLiteral("traffic.txt"));
        if (!path.isEmpty()) SaveAs(path);
    });

    auto* bar = addToolBar(QStringLiteral("Filter"));
    bar->setObjectName(QStringLiteral("FilterBar"));
    bar->setMovable(false);
    bar->addWidget(Caption(bar, QStringLiteral("Show ")));
    direction_ = Named(new QComboBox(bar), "ComboDirection");
    direction_->addItems({QStringLiteral("All"), QStringLiteral("Sent"), QStringLiteral("Received"),
                          QStringLiteral("Problems")});
    bar->addWidget(direction_);
    bar->addWidget(Caption(bar, QStringLiteral("  Group ")));
    group_ = Edit(bar, "EditGroup", {}, 3);
    group_->setValidator(new QIntValidator(0, 255, group_));
    group_->setPlaceholderText(QStringLiteral("any"));
    group_->setMaximumWidth(60);
    bar->addWidget(group_);
    bar->addWidget(Caption(bar, QStringLiteral("  Command or text ")));
    text_ = Edit(bar, "EditFilter");
    text_->setPlaceholderText(QStringLiteral("e.g. 135 or Checksum"));
    bar->addWidget(text_);
    connect(direction_, &QComboBox::currentIndexChanged, this, &TLogForm::filterEdited);
    connect(group_, &QLineEdit::textChanged, this, &TLogForm::filterEdited);
    connect(text_, &QLineEdit::textChanged, this, &TLogForm::filterEdited);

    connect(&log_, &TrafficLog::line, this, &TLogForm::AppendLine);
    // Hidden, nobody reads the lines: the log keeps them raw until shown.
    log_.setWatched(false);
}

TLogForm::~TLogForm() { log_.setWatched(true); }

void TLogForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    log_.setWatched(true);
}

void TLogForm::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    log_.setWatched(false);
}

void TLogForm::AppendLine(const QString& text, quint32 colour) {
    if (log_.offline()) return;
    if (lines_.size() >= static_cast<std::size_t>(kMaxLines)) lines_.pop_front();
    lines_.push_back({text, colour});
    if (!paused_ && filter_.Accepts(text)) showLine(lines_.back());
}

void TLogForm::showLine(const Line& line) {
    QTextCharFormat format;
    format.setForeground(
        QColor(int(line.colour & 0xFF), int((line.colour >> 8) & 0xFF), int((line.colour >> 16) & 0xFF)));
    RichEdit->setCurrentCharFormat(format);
    RichEdit->appendPlainText(line.text);
}

void TLogForm::rebuild() {
    RichEdit->clear();
    for (const Line& line : lines_)
        if (filter_.Accepts(line.text)) showLine(line);
}

void TLogForm::ClearClick() {
    lines_.clear();
    if (!RichEdit->document()->isEmpty()) RichEdit->clear();
}

void TLogForm::OfflineClick() {
    log_.toggleOffline();
    offlineAction_->setChecked(log_.offline());
}

void TLogForm::PauseClick() {
    paused_ = !paused_;
    pauseAction_->setChecked(paused_);
    if (!paused_) rebuild(); // what came meanwhile
}

void TLogForm::filterEdited() {
    TrafficFilter f;
    f.direction = static_cast<TrafficDirection>(std::max(0, direction_->currentIndex()));
    bool ok = false;
    const int group = group_->text().toInt(&ok);
    if (ok) f.group = group;
    f.text = text_->text();
    SetFilter(f);
}

void TLogForm::SetFilter(const TrafficFilter& filter) {
    filter_ = filter;
    rebuild();
}

bool TLogForm::SaveAs(const QString& path) {
    QSaveFile file(path);
    const QByteArray text = RichEdit->toPlainText().toUtf8() + '\n';
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit()) return true;
    if (prompt_) prompt_->ShowError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return false;
}

} // namespace vm
