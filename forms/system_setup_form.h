#pragma once
// "System setup": the unit's production data, read on activation and stored
// by "Upload", thin over SystemSetupLogic.
#include "tools/service_tools.h"
#include "tools/system_setup/system_setup_logic.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vm {

class TSystemSetupForm : public QDialog {
    Q_OBJECT
public:
    TSystemSetupForm(ServiceContext& context, QWidget* parent = nullptr);

    void FormActivate();
    void BtnUploadClick();
    SystemSetupLogic& logic() { return logic_; }
    ProductionTexts texts() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void show(const ProductionData& data);

    ServiceContext& context_;
    SystemSetupLogic logic_;
    QLineEdit* SerialEdit = nullptr;
    QLineEdit* YearEdit = nullptr;
    QLineEdit* WeekEdit = nullptr;
    QLineEdit* EditHW_version = nullptr;
    QLabel* MaunUnitVersion = nullptr;
};

} // namespace vm
