#include "session/edit_tracker.h"

namespace vm {

void EditTracker::MarkClean() {
    SetModified(false);
    Q_EMIT cleanPoint();
}

void EditTracker::SetModified(bool modified) {
    if (modified_ == modified) return;
    modified_ = modified;
    Q_EMIT modifiedChanged(modified);
}

} // namespace vm
