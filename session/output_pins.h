#pragma once
// Where each output channel leaves the unit: the connector pin captions shown
// beside the channels on the "General" and "Outputs" pages and in the report.
#include <QString>

namespace vm {

// "( Con. 3, Yellow ring, Pin C )" for channel 1; empty outside 1..34.
QString OutputPinCaption(int channel);

} // namespace vm
