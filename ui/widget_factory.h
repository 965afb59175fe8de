#pragma once
// The program's widgets made one way: the parent first, then the objectName
// the tests and the settings find the widget by, then what it shows.
#include <QAnyStringView>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vm {

// Names a widget made some other way and hands it back.
template <class W> W* Named(W* widget, QAnyStringView name) {
    widget->setObjectName(name);
    return widget;
}

QLabel* Label(QWidget* parent, QAnyStringView name, const QString& text);
// A label nothing looks up: a heading or a unit beside a field.
QLabel* Caption(QWidget* parent, const QString& text);
QPushButton* Button(QWidget* parent, QAnyStringView name, const QString& caption);
QCheckBox* CheckBox(QWidget* parent, QAnyStringView name, const QString& caption);
QGroupBox* Group(QWidget* parent, QAnyStringView name, const QString& title);
// 32767 is the line edit's own limit.
QLineEdit* Edit(QWidget* parent, QAnyStringView name, const QString& text = QString(), int maxLength = 32767);

} // namespace vm
