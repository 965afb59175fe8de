#include "session/config_undo.h"

#include "session/edit_tracker.h"

#include <algorithm>

namespace vm {

using B = ConfigStore::Block;

namespace {

// Every step id must differ from -1 for QUndoStack to try a merge.
constexpr int kTypingId = 1;

RecordValue Record(std::span<const std::uint8_t> bytes, const QString& name = {}) {
    return {std::vector<std::uint8_t>(bytes.begin(), bytes.end()), name};
}

// Writes the bytes and tells the views, only when they differ.
void WriteRecord(ConfigStore& store, B block, int index, std::span<std::uint8_t> to, const RecordValue& value) {
    if (to.size() != value.bytes.size() || std::equal(to.begin(), to.end(), value.bytes.begin())) return;
    std::copy(value.bytes.begin(), value.bytes.end(), to.begin());
    store.recordChanged(block, index);
}

} // namespace

BlockValue ReadBlock(const ConfigStore& store, B block, int index) {
    switch (block) {
    case B::Input: return store.input(index);
    case B::Output: return store.output(index);
    case B::Pwm: return store.pwm();
    case B::LowBattery: return store.lowBattery();
    case B::StartButton: return store.startButton();
    case B::CanSettings: return store.canSettings();
    case B::BoxName: return store.boxName();
    case B::CanRule: return Record(store.canRule(index), store.canInputName(index + 1));
    case B::VirtualInput: return Record(store.virtualInput(index), store.virtualInputName(index + 1));
    case B::Flash: return Record(store.flash(index));
    case B::CanExport: return store.canExport(index);
    }
    return QString();
}

void WriteBlock(ConfigStore& store, B block, int index, const BlockValue& value) {
    // Records first, then their edit text, as the pages write them.
    if (const auto* r = std::get_if<RecordValue>(&value)) {
        switch (block) {
        case B::CanRule:
            WriteRecord(store, block, index, store.canRule(index), *r);
            store.setCanInputNameText(index + 1, r->name);
            break;
        case B::VirtualInput:
            WriteRecord(store, block, index, store.virtualInput(index), *r);
            store.setVirtualInputNameText(index + 1, r->name);
            break;
        case B::Flash: WriteRecord(store, block, index, store.flash(index), *r); break;
        default: break;
        }
        return;
    }
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, InputControls>) store.setInput(index, v);
            else if constexpr (std::is_same_v<T, OutputControls>) store.setOutput(index, v);
            else if constexpr (std::is_same_v<T, PwmControls>) store.setPwm(v);
            else if constexpr (std::is_same_v<T, LowBatteryControls>) store.setLowBattery(v);
            else if constexpr (std::is_same_v<T, StartButtonControls>) store.setStartButton(v);
            else if constexpr (std::is_same_v<T, CanSettingsControls>) store.setCanSettings(v);
            else if constexpr (std::is_same_v<T, QString>) store.setBoxName(v);
            else if constexpr (std::is_same_v<T, CanExportControls>) store.setCanExport(index, v);
        },
        value);
}

bool SameStore(const ConfigStore& a, const ConfigStore& b) {
    return a.boxName() == b.boxName() && a.SameBlocksAs(b);
}

void CopyStore(ConfigStore& to, const ConfigStore& from) {
    if (!SameStore(to, from)) to.CopyBlocksFrom(from);
    to.setBoxName(from.boxName());
}

// One user's edit of one block.
class ConfigUndo::EditCommand : public QUndoCommand {
public:
    EditCommand(ConfigUndo& undo, B block, int index, const EditPlace& place, BlockValue before, BlockValue after)
        : undo_(undo), block_(block), index_(index), place_(place), before_(std::move(before)),
          after_(std::move(after)) {
        setText(place.field.isEmpty() ? QStringLiteral("edit") : QStringLiteral("edit of %1").arg(place.field));
    }
    int id() const override { return place_.typing ? kTypingId : -1; }
    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const EditCommand*>(other);
        if (undo_.open_ != this || next->block_ != block_ || next->index_ != index_ ||
            next->place_.field != place_.field || next->place_.page != place_.page)
            return false;
        after_ = next->after_;
        return true;
    }
    void undo() override { undo_.Apply(block_, index_, before_, place_); }
    void redo() override {
        // Pushed after the store took the edit: the first redo has nothing to do.
        if (pushed_) undo_.Apply(block_, index_, after_, place_);
        pushed_ = true;
    }

private:
    ConfigUndo& undo_;
    B block_;
    int index_;
    EditPlace place_;
    BlockValue before_;
    BlockValue after_;
    bool pushed_ = false;
};

// A change that was no user's edit: the whole store before and after.
class ConfigUndo::StoreCommand : public QUndoCommand {
public:
    StoreCommand(ConfigUndo& undo, const ConfigStore& before, const ConfigStore& after, const QString& text)
        : undo_(undo) {
        CopyStore(before_, before);
        CopyStore(after_, after);
        setText(text);
    }
    void undo() override { undo_.ApplyStore(before_); }
    void redo() override {
        if (pushed_) undo_.ApplyStore(after_);
        pushed_ = true;
    }

private:
    ConfigUndo& undo_;
    ConfigStore before_;
    ConfigStore after_;
    bool pushed_ = false;
};

ConfigUndo::ConfigUndo(ConfigStore& store, QObject* parent) : QObject(parent), store_(store) {
    // A day's editing fits; past it the oldest steps go, so memory stays bounded.
    stack_.setUndoLimit(kUndoLimit);
    CopyStore(shadow_, store_);
    connect(&store_, &ConfigStore::changed, this, [this] {
        if (pending_ || applying_) return;
        pending_ = true;
        Q_EMIT availabilityChanged();
    });
    connect(&stack_, &QUndoStack::indexChanged, this, &ConfigUndo::availabilityChanged);
}

void ConfigUndo::Settled() {
    pending_ = false;
    Q_EMIT availabilityChanged();
}

ConfigUndo::~ConfigUndo() {
    // The commands call back into this object; they go while it is whole.
    stack_.clear();
}

void ConfigUndo::RecordOutside(const B* edited, int index) {
    BlockValue editedBefore;
    if (edited) {
        // Compare with the edited block as the user left it, then put it back.
        editedBefore = ReadBlock(shadow_, *edited, index);
        WriteBlock(shadow_, *edited, index, ReadBlock(store_, *edited, index));
    }
    const bool same = SameStore(shadow_, store_);
    if (edited) WriteBlock(shadow_, *edited, index, editedBefore);
    if (same) return;
    ConfigStore after;
    CopyStore(after, store_);
    if (edited) WriteBlock(after, *edited, index, editedBefore);
    const QString text = outsideText_ ? outsideText_() : QString();
    stack_.push(new StoreCommand(*this, shadow_, after, text.isEmpty() ? QStringLiteral("load") : text));
    CopyStore(shadow_, after);
    open_ = nullptr;
}

void ConfigUndo::RecordEdit(B block, int index, const EditPlace& place) {
    RecordOutside(&block, index);
    BlockValue before = ReadBlock(shadow_, block, index);
    BlockValue after = ReadBlock(store_, block, index);
    if (before == after) return;
    WriteBlock(shadow_, block, index, after);
    const int top = stack_.index();
    stack_.push(new EditCommand(*this, block, index, place, std::move(before), std::move(after)));
    // A merged step leaves the stack where it was; a new one is the one typing goes on in.
    if (stack_.index() != top) open_ = place.typing ? stack_.command(stack_.index() - 1) : nullptr;
    Settled();
}

void ConfigUndo::MarkClean() {
    RecordOutside();
    stack_.setClean();
    open_ = nullptr;
    Settled();
}

void ConfigUndo::Undo() {
    RecordOutside();
    open_ = nullptr;
    stack_.undo();
    Settled();
}

void ConfigUndo::Redo() {
    RecordOutside();
    open_ = nullptr;
    stack_.redo();
    Settled();
}

bool ConfigUndo::canUndo() const { return stack_.canUndo() || (pending_ && !SameStore(shadow_, store_)); }

bool ConfigUndo::canRedo() const { return stack_.canRedo(); }

void ConfigUndo::Apply(B block, int index, const BlockValue& value, const EditPlace& place) {
    WriteBlock(shadow_, block, index, value);
    applying_ = true;
    WriteBlock(store_, block, index, value);
    applying_ = false;
    Q_EMIT restored(block, index, place);
}

void ConfigUndo::ApplyStore(const ConfigStore& value) {
    CopyStore(shadow_, value);
    applying_ = true;
    CopyStore(store_, value);
    applying_ = false;
    Q_EMIT restored(B::Input, 0, EditPlace{});
}

void ConfigUndo::Track(EditTracker& tracker) {
    connect(&tracker, &EditTracker::cleanPoint, this, &ConfigUndo::MarkClean);
    connect(&stack_, &QUndoStack::cleanChanged, &tracker, [&tracker](bool clean) { tracker.SetModified(!clean); });
}

} // namespace vm
