#pragma once
// The pin captions live in session/ (the report shows them too); the labels'
// numbering is the pages' own.
#include "session/output_pins.h"

#include <QString>

namespace vm {

// "5: name", the way channel, input and CAN input labels carry their names.
inline QString NumberedName(int number, const QString& name) {
    return QStringLiteral("%1: %2").arg(number).arg(name);
}

} // namespace vm
