#pragma once
// The traffic log window: the link's coloured trace lines, the last 20,000
// kept, shown through a filter (direction, packet group, text) and pausable.
// Hidden unless asked for; while hidden the log keeps raw frames instead.
#include "link/traffic_filter.h"

#include <QMainWindow>
#include <deque>

class QAction;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace vm {

class TrafficLog;
class UserPrompt;

class TLogForm : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 20000;

    // prompt (may be null) asks where "Save as..." writes.
    explicit TLogForm(TrafficLog& log, QWidget* parent = nullptr, UserPrompt* prompt = nullptr);
    ~TLogForm() override;

    // Appends one line in a Windows colour value (0x00BBGGRR).
    void AppendLine(const QString& text, quint32 colour);
    void ClearClick();
    void OfflineClick();
    // While paused the view stands still; lines are still kept and show on resume.
    void PauseClick();
    // Writes the lines as shown (filtered) to a text file; false with the message shown.
    bool SaveAs(const QString& path);
    void SetFilter(const TrafficFilter& filter);

    QPlainTextEdit* richEdit() const { return RichEdit; }
    QAction* offlineAction() const { return offlineAction_; }
    QAction* pauseAction() const { return pauseAction_; }
    const TrafficFilter& filter() const { return filter_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Line {
        QString text;
        quint32 colour;
    };
    void showLine(const Line& line);
    void rebuild();
    void filterEdited();

    TrafficLog& log_;
    UserPrompt* prompt_;
    std::deque<Line> lines_; // the last kMaxLines, whatever the filter
    TrafficFilter filter_;
    bool paused_ = false;
    QPlainTextEdit* RichEdit = nullptr;
    QComboBox* direction_ = nullptr;
    QLineEdit* group_ = nullptr;
    QLineEdit* text_ = nullptr;
    QAction* clearAction_ = nullptr;
    QAction* offlineAction_ = nullptr;
    QAction* pauseAction_ = nullptr;
    QAction* saveAction_ = nullptr;
};

} // namespace vm
