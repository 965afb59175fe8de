#include "pages/editor_page.h"

#include "pages/page_binding.h"
#include "session/unit_session.h"
#include "ui/widget_factory.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>

namespace vm {

EditorPage::EditorPage(PageContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    connect(&context_.store, &ConfigStore::changed, this, [this](ConfigStore::Block block, int index) {
        // The page's own write-back is a user's edit; anything else is shown.
        if (writing_) Q_EMIT edited(block, index, UsedControl());
        else ShowBlock(block, index);
    });
}

void EditorPage::ShowBlock(ConfigStore::Block, int) { ShowStore(); }

QWidget* EditorPage::UsedControl() const {
    QWidget* control = EditedControl::current();
    if (!control || !isAncestorOf(control)) control = QApplication::focusWidget();
    return control && isAncestorOf(control) ? control : nullptr;
}

void EditorPage::NameEdited() {
    if (!context_.unit.state().transferInProgress) context_.unit.MarkNamesDirty();
}

QWidget* EditorPage::TransferButtons(const std::array<const char*, 3>& objectNames) {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    const char* captions[3] = {"Read", "Upload", "Default settings"};
    void (EditorPage::*requests[3])() = {&EditorPage::readRequested, &EditorPage::uploadRequested,
                                        &EditorPage::defaultRequested};
    for (int i = 0; i < 3; ++i) {
        auto* button = Button(box, objectNames[static_cast<std::size_t>(i)], QString::fromLatin1(captions[i]));
        connect(button, &QPushButton::clicked, this, requests[i]);
        row->addWidget(button);
    }
    row->addStretch();
    return box;
}

} // namespace vm
