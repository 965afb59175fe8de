#include "ui/widget_factory.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vm {

QLabel* Label(QWidget* parent, QAnyStringView name, const QString& text) {
    return Named(new QLabel(text, parent), name);
}

QLabel* Caption(QWidget* parent, const QString& text) { return new QLabel(text, parent); }

QPushButton* Button(QWidget* parent, QAnyStringView name, const QString& caption) {
    return Named(new QPushButton(caption, parent), name);
}

QCheckBox* CheckBox(QWidget* parent, QAnyStringView name, const QString& caption) {
    return Named(new QCheckBox(caption, parent), name);
}

QGroupBox* Group(QWidget* parent, QAnyStringView name, const QString& title) {
    return Named(new QGroupBox(title, parent), name);
}

QLineEdit* Edit(QWidget* parent, QAnyStringView name, const QString& text, int maxLength) {
    QLineEdit* edit = Named(new QLineEdit(text, parent), name);
    edit->setMaxLength(maxLength);
    return edit;
}

} // namespace vm
