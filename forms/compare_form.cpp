#include "forms/compare_form.h"

#include "forms/list_export_button.h"
#include "ui/widget_factory.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace vm {

TCompareForm::TCompareForm(const QString& fileName, std::vector<ConfigDifference> differences,
                           QWidget* parent)
    : QDialog(parent), differences_(std::move(differences)) {
    setObjectName(QStringLiteral("CompareForm"));
    setWindowTitle(QStringLiteral("Compare with unit"));
    resize(640, 420);
    QStringList lines;
    for (const ConfigDifference& d : differences_)
        lines << DifferenceLine(d);
    summary_ = lines.isEmpty()
                   ? QStringLiteral("The unit holds the configuration of %1.").arg(fileName)
                   : QStringLiteral("%1 values differ between the unit and %2 (unit -> file):").arg(lines.size()).arg(fileName);
    auto* label = new QLabel(summary_, this);
    label->setWordWrap(true);
    lines_ = Named(new QPlainTextEdit(this), "MemoDifferences");
    lines_->setReadOnly(true);
    lines_->setLineWrapMode(QPlainTextEdit::NoWrap);
    lines_->setPlainText(lines.join(QLatin1Char('\n')));
    lines_->setVisible(!lines.isEmpty());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    export_ = Named(new ListExportButton(
                        QStringLiteral("Export differences"),
                        QFileInfo(fileName).completeBaseName() + QStringLiteral("-differences.csv"),
                        [this] { return DifferencesList(differences_); }, this),
                    "ButtonCompareExport");
    export_->setEnabled(!differences_.empty());
    buttons->addButton(export_, QDialogButtonBox::ActionRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(lines_, 1);
    layout->addWidget(buttons);
}

QString TCompareForm::summary() const { return summary_; }

QString TCompareForm::linesText() const { return lines_->toPlainText(); }

} // namespace vm
