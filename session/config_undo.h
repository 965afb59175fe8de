#pragma once
// Undo and redo of the configuration. A user's edit is recorded after the
// store took it, as the value of that one block before and after; undo and
// redo write the block back through the store's setters, so every view
// follows. Changes that were no user's edit (a read, an opened file, Default
// settings) become one step of their own, holding the whole store before and
// after, the next time an edit, a clean point or an undo is recorded.
#include "config/config_store.h"

#include <QObject>
#include <QString>
#include <QUndoStack>
#include <functional>
#include <variant>
#include <vector>

namespace vm {

class EditTracker;

// Where an edit was made, to bring it into view again on undo and redo.
struct EditPlace {
    int page = -1;       // index in the notebook, -1 for none
    QString field;       // objectName of the control
    bool typing = false; // a text edit: consecutive typing in it is one step
};

// A record with the edit text that names it (CAN rules and virtual inputs);
// flash records carry their name inside.
struct RecordValue {
    std::vector<std::uint8_t> bytes;
    QString name;
    bool operator==(const RecordValue&) const = default;
};

// One block of the store as its setters take it.
using BlockValue = std::variant<InputControls, OutputControls, PwmControls, LowBatteryControls, StartButtonControls,
                                CanSettingsControls, QString, RecordValue, CanExportControls>;

BlockValue ReadBlock(const ConfigStore& store, ConfigStore::Block block, int index);
void WriteBlock(ConfigStore& store, ConfigStore::Block block, int index, const BlockValue& value);
// Every block and the unit name.
bool SameStore(const ConfigStore& a, const ConfigStore& b);
void CopyStore(ConfigStore& to, const ConfigStore& from);

class ConfigUndo : public QObject {
    Q_OBJECT
public:
    static constexpr int kUndoLimit = 1000;

    explicit ConfigUndo(ConfigStore& store, QObject* parent = nullptr);
    ~ConfigUndo() override;

    QUndoStack& stack() { return stack_; }

    // The user changed this block at this place; the store holds the new value.
    void RecordEdit(ConfigStore::Block block, int index, const EditPlace& place);
    // The store matches the unit or a file: what changed it is a step, and
    // this is the clean state the "*" follows.
    void MarkClean();
    void Undo();
    void Redo();
    bool canUndo() const;
    bool canRedo() const;

    // The tracker's modified flag follows the clean state, and its clean
    // points (read, open, save, upload) are this stack's.
    void Track(EditTracker& tracker);
    // The name of a step that was no user's edit ("Read", "Open").
    void SetOutsideText(std::function<QString()> text) { outsideText_ = std::move(text); }

Q_SIGNALS:
    // Undo or redo wrote this block back (place.page -1: the whole store).
    void restored(ConfigStore::Block block, int index, const EditPlace& place);
    // canUndo or canRedo may have changed.
    void availabilityChanged();

private:
    class EditCommand;
    class StoreCommand;
    friend class EditCommand;
    friend class StoreCommand;

    // Pushes changes the shadow does not know of as one step; the block the
    // user just edited (if any) keeps its shadow value in that step.
    void RecordOutside(const ConfigStore::Block* edited = nullptr, int index = 0);
    void Apply(ConfigStore::Block block, int index, const BlockValue& value, const EditPlace& place);
    void ApplyStore(const ConfigStore& value);
    // The shadow and the store are alike again.
    void Settled();

    ConfigStore& store_;
    // The store as the stack last left it: the "before" of the next step.
    ConfigStore shadow_;
    QUndoStack stack_;
    // The step that typing may still merge into; none after an undo or redo.
    const QUndoCommand* open_ = nullptr;
    std::function<QString()> outsideText_;
    // The store changed since the last step was recorded.
    bool pending_ = false;
    bool applying_ = false;
};

} // namespace vm

Q_DECLARE_METATYPE(vm::EditPlace)
