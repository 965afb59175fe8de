#include "forms/firmware_compare_form.h"

#include "forms/remembered_path.h"
#include "session/user_prompt.h"
#include "ui/widget_factory.h"
#include "ui/window_budget.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QtMath>
#include <QVBoxLayout>

namespace vm {

namespace {
const QString kSection = QStringLiteral("FIA");
const QString kFilter = QStringLiteral("Hex files (*.hex *.HEX)");
// A whole compare writes 4032 lines to each memo.
constexpr int kMemoLines = 5000;

QPlainTextEdit* Memo(QWidget* parent, const char* name) {
    auto* memo = Named(new QPlainTextEdit(parent), name);
    memo->setReadOnly(true);
    memo->setMaximumBlockCount(kMemoLines);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    return memo;
}

// The two memos are read side by side, byte under byte: a fixed-pitch font,
// and wide enough for a whole 16-byte line beside the vertical scroll bar.
QPlainTextEdit* BlockMemo(QWidget* parent, const char* name) {
    QPlainTextEdit* memo = Memo(parent, name);
    memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    std::uint8_t bytes[FirmwareCompare::kBlockBytes] = {};
    const QString line = FirmwareCompare::BlockLine(0xFFF0, bytes);
    const int text = memo->fontMetrics().horizontalAdvance(line);
    const int margins = 2 * (memo->frameWidth() + qCeil(memo->document()->documentMargin())) +
                        memo->verticalScrollBar()->sizeHint().width() + memo->cursorWidth() + 2;
    memo->setMinimumWidth(text + margins);
    return memo;
}
} // namespace

TFIA_Form::TFIA_Form(FrameSink& link, UserPrompt& prompt, QString settingsPath, std::function<QString()> version,
                     QWidget* parent)
    : QDialog(parent), compare_(link), prompt_(prompt), settingsPath_(std::move(settingsPath)),
      version_(std::move(version)) {
    setObjectName(QStringLiteral("FIA_Form"));
    setWindowTitle(QStringLiteral("FIA firmware control"));
    setModal(true);

    auto* fileBox = new QGroupBox(QStringLiteral("Firmware file to compare"), this);
    FileEdit = Edit(fileBox, "FileEdit");
    BtnOpenFile = Button(fileBox, "BtnOpenFile", QStringLiteral("..."));
    BtnOpenFile->setFixedWidth(32);
    MemoFile = BlockMemo(fileBox, "MemoFile");
    auto* fileLayout = new QGridLayout(fileBox);
    fileLayout->addWidget(FileEdit, 0, 0);
    fileLayout->addWidget(BtnOpenFile, 0, 1);
    fileLayout->addWidget(MemoFile, 1, 0, 1, 2);

    auto* targetBox = new QGroupBox(QStringLiteral("Data from target"), this);
    MemoTarget = BlockMemo(targetBox, "MemoTarget");
    (new QVBoxLayout(targetBox))->addWidget(MemoTarget);

    auto* statusBox = new QGroupBox(QStringLiteral("Status"), this);
    MemoStatus = Memo(statusBox, "MemoStatus");
    MemoStatus->setLineWrapMode(QPlainTextEdit::WidgetWidth); // file paths are long
    ProgressBar = Named(new QProgressBar(statusBox), "ProgressBar");
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    LabelProcent = Label(statusBox, "LabelProcent", QStringLiteral("0"));
    auto* statusLayout = new QGridLayout(statusBox);
    statusLayout->addWidget(MemoStatus, 0, 0, 1, 2);
    statusLayout->addWidget(ProgressBar, 1, 0);
    statusLayout->addWidget(LabelProcent, 1, 1);

    BtnStart = Button(this, "BtnStart", QStringLiteral("Start"));
    BtnCancel = Button(this, "BtnCancel", QStringLiteral("Cancel"));
    BtnExit = Button(this, "BtnExit", QStringLiteral("Exit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {BtnStart, BtnCancel, BtnExit}) buttons->addWidget(b);

    auto* memos = new QHBoxLayout;
    memos->addWidget(fileBox);
    memos->addWidget(targetBox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(memos, 3);
    layout->addWidget(statusBox, 2);
    layout->addLayout(buttons);
    OpenWithinBudget(*this, QSize(minimumSizeHint().width(), 560));

    connect(BtnOpenFile, &QPushButton::clicked, this, &TFIA_Form::BtnOpenFileClick);
    connect(BtnStart, &QPushButton::clicked, this, &TFIA_Form::BtnStartClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFIA_Form::BtnCancelClick);
    connect(BtnExit, &QPushButton::clicked, this, &TFIA_Form::BtnExitClick);
    connect(&compare_, &FirmwareCompare::statusLine, MemoStatus, &QPlainTextEdit::appendPlainText);
    connect(&compare_, &FirmwareCompare::fileLine, MemoFile, &QPlainTextEdit::appendPlainText);
    connect(&compare_, &FirmwareCompare::targetLine, MemoTarget, &QPlainTextEdit::appendPlainText);
    connect(&compare_, &FirmwareCompare::progressChanged, this, [this](int percent) {
        ProgressBar->setValue(percent);
        LabelProcent->setText(QString::number(percent) + QStringLiteral(" % done"));
    });
    // From inside the dispatch: the box waits for the event loop.
    connect(
        &compare_, &FirmwareCompare::message, this, [this](const QString& text) { prompt_.ShowMessage(text); },
        Qt::QueuedConnection);

    // FormCreate. The file is loaded when a compare starts, where a refusal can be shown.
    rememberedPath_ = ReadRememberedPath(settingsPath_, kSection);
    FileEdit->setText(rememberedPath_);
}

TFIA_Form::~TFIA_Form() { WriteRememberedPath(settingsPath_, kSection, rememberedPath_); }

void TFIA_Form::BtnOpenFileClick() {
    const QString chosen = prompt_.AskOpenFile(kFilter, FileEdit->text());
    if (chosen.isEmpty()) return;
    FileEdit->setText(chosen);
    rememberedPath_ = chosen;
    MemoFile->clear();
}

void TFIA_Form::BtnStartClick() {
    QString text;
    const QString path = FileEdit->text();
    if (compare_.Start(path, version_ ? version_() : QString(), &text)) {
        // Replies come through the event loop, after these are cleared.
        rememberedPath_ = path;
        MemoFile->clear();
        MemoTarget->clear();
        return;
    }
    if (text == firmware_compare_text::kNoFile) prompt_.ShowMessage(text);
    else prompt_.ShowError(text);
}

void TFIA_Form::BtnExitClick() {
    compare_.requestTimer().stop();
    close();
}

} // namespace vm
