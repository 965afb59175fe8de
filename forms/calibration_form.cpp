#include "forms/calibration_form.h"

#include "session/user_prompt.h"
#include "ui/widget_factory.h"
#include "ui/window_budget.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vm {

namespace {
constexpr int kSideWidth = 240;
constexpr int kRowSpacing = 1;
} // namespace

TCalibrationForm::TCalibrationForm(ServiceContext& context, QWidget* parent)
    : QDialog(parent), context_(context), logic_(context.unit) {
    setObjectName(QStringLiteral("CalibrationForm"));
    setWindowTitle(QStringLiteral("Calibration"));
    auto* grid = new QGridLayout;
    // A measured current is a few digits ("25.0"): no need for the default width.
    const int currentWidth = fontMetrics().horizontalAdvance(QStringLiteral("0000.00")) + 16;
    const char* heads[] = {"", "Amps", "Ration", "10 bit A/D", "Målt Amps", "A/D Offset", "New Ration", ""};
    for (int c = 0; c < 8; ++c)
        grid->addWidget(new QLabel(QString::fromUtf8(heads[c]), this), 0, c);
    for (int ch = 1; ch <= kCalibrationChannels; ++ch) {
        Row& r = rows_[static_cast<std::size_t>(ch)];
        const QString unknown = ch == 14 ? QStringLiteral("---") : QStringLiteral("--");
        grid->addWidget(new QLabel(QStringLiteral("CH %1").arg(ch), this), ch, 0);
        r.amps = Label(this, QStringLiteral("Label_Amp_ch_%1").arg(ch), QStringLiteral("--"));
        r.ratio = Label(this, QStringLiteral("Label_Ratio_%1").arg(ch), unknown);
        r.ad = Label(this, QStringLiteral("Label_AD_%1").arg(ch), QStringLiteral("--"));
        r.current = Edit(this, QStringLiteral("Edit_Current_%1").arg(ch));
        r.current->setMaximumWidth(currentWidth);
        r.offset = Label(this, QStringLiteral("Label_AD_Offset_%1").arg(ch), QStringLiteral("--"));
        r.newRatio = Label(this, QStringLiteral("LabelNewRation_%1").arg(ch), QString());
        auto* button =
            Button(this, QStringLiteral("Btn_NewRation_%1").arg(ch), QStringLiteral("Calculate new Ration"));
        connect(button, &QPushButton::clicked, this, [this, ch] { BtnNewRationClick(ch); });
        int c = 1;
        for (QWidget* w :
             {static_cast<QWidget*>(r.amps), static_cast<QWidget*>(r.ratio), static_cast<QWidget*>(r.ad),
              static_cast<QWidget*>(r.current), static_cast<QWidget*>(r.offset),
              static_cast<QWidget*>(r.newRatio), static_cast<QWidget*>(button)})
            grid->addWidget(w, ch, c++);
    }
    auto* heading = new QLabel(QStringLiteral("High power calibration"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto* memo1 = Named(new QPlainTextEdit(this), "Memo1");
    memo1->setReadOnly(true);
    memo1->setPlainText(
        QString::fromUtf8("Der må ikke være tilsluttet noget på high power udgangene mens denne "
                          "kalibrering foretages. Tryk derefter på Store A/D offset, og når enheden "
                          "har opdateret sit A/D offset, gå videre til næste trin."));
    Memo2 = Named(new QPlainTextEdit(this), "Memo2");
    Memo2->setReadOnly(true);
    Memo2->setMaximumBlockCount(500);
    for (QPlainTextEdit* memo : {memo1, Memo2}) memo->setMinimumWidth(kSideWidth);
    CheckBoxOffset = CheckBox(this, "CheckBoxOffset", QStringLiteral("Use Offset values"));
    CheckBoxRation = CheckBox(this, "CheckBoxRation", QStringLiteral("Use ration values"));
    auto* storeOffset = Button(this, "BtnUpload_AD_Offset", QStringLiteral("Store A/D offset"));
    auto* storeRatio = Button(this, "BtnStoreRation", QStringLiteral("Store Ration"));
    auto* ok = Button(this, "BtnOK", QStringLiteral("OK"));
    auto* steps = new QGridLayout;
    steps->addWidget(new QLabel(QStringLiteral("Step 1"), this), 0, 0);
    steps->addWidget(storeOffset, 0, 1);
    steps->addWidget(new QLabel(QStringLiteral("Step 2"), this), 1, 0);
    steps->addWidget(storeRatio, 1, 1);
    steps->addWidget(CheckBoxOffset, 2, 1);
    steps->addWidget(CheckBoxRation, 3, 1);
    // The steps beside the 18 channels, not under them: a laptop screen is
    // too low for the channels and the instructions one over the other.
    auto* side = new QVBoxLayout;
    side->addWidget(heading);
    side->addWidget(memo1, 1);
    side->addLayout(steps);
    side->addWidget(Memo2, 1);
    side->addWidget(ok, 0, Qt::AlignRight);
    grid->setVerticalSpacing(kRowSpacing);
    auto* channels = new QVBoxLayout;
    channels->addLayout(grid);
    channels->addStretch(); // the rows stay together when the window grows
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(channels);
    layout->addLayout(side, 1);
    OpenWithinBudget(*this, sizeHint());

    connect(storeOffset, &QPushButton::clicked, this, &TCalibrationForm::BtnUpload_AD_OffsetClick);
    connect(storeRatio, &QPushButton::clicked, this, &TCalibrationForm::BtnStoreRationClick);
    connect(CheckBoxOffset, &QCheckBox::clicked, this, &TCalibrationForm::CheckBoxClick);
    connect(CheckBoxRation, &QCheckBox::clicked, this, &TCalibrationForm::CheckBoxClick);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(&logic_, &CalibrationLogic::channelChanged, this, &TCalibrationForm::showChannel);
    connect(&logic_, &CalibrationLogic::message, Memo2, &QPlainTextEdit::appendPlainText);
    connect(&logic_, &CalibrationLogic::newRatioChanged, this, [this](int ch, int ratio) {
        rows_[static_cast<std::size_t>(ch)].newRatio->setText(QString::number(ratio));
    });
    connect(
        &logic_, &CalibrationLogic::storeFailed, this,
        [this](const QString& why) { context_.prompt.ShowError(why); }, Qt::QueuedConnection);
}

void TCalibrationForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!opened_) FormCreate(); // once, when the window can receive the answer
}

void TCalibrationForm::FormCreate() {
    opened_ = true;
    logic_.Open();
}

void TCalibrationForm::done(int result) {
    logic_.Close();
    QDialog::done(result);
}

void TCalibrationForm::showChannel(int channel) {
    const ChannelTexts t = TextsOf(logic_.channel(channel));
    Row& r = rows_[static_cast<std::size_t>(channel)];
    r.amps->setText(t.amps);
    r.ratio->setText(t.ratio);
    r.ad->setText(t.ad);
    r.offset->setText(t.offset);
}

void TCalibrationForm::BtnNewRationClick(int channel) {
    const RatioResult r = logic_.NewRatio(channel, rows_[static_cast<std::size_t>(channel)].current->text());
    if (!r.ratio) context_.prompt.ShowError(QStringLiteral("CH %1: %2").arg(channel).arg(r.error));
}

void TCalibrationForm::BtnStoreRationClick() { logic_.StoreRatios(); }

void TCalibrationForm::CheckBoxClick() {
    logic_.UseValues(CheckBoxOffset->isChecked(), CheckBoxRation->isChecked());
}

} // namespace vm
