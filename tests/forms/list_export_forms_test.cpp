// Export... of the Compare with unit and History windows: the button asks for
// a file through the dialog seam and writes the list shown, as JSON or CSV by
// the name; an existing file only when confirmed; a failure said.
#include "forms/compare_form.h"
#include "forms/history_form.h"
#include "forms/list_export_button.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vm;

namespace {

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers the button's dialogs and records what it was asked.
struct Answers {
    QStringList paths;
    std::vector<FileDialogRequest> asked;
    QStringList questions, errors;
    bool overwrite = false;
    void on(ListExportButton& b) {
        b.fileDialog = [this](const FileDialogRequest& r) {
            asked.push_back(r);
            return paths.takeFirst();
        };
        b.confirm = [this](const QString& q) { return questions << q, overwrite; };
        b.showError = [this](const QString& m) { errors << m; };
    }
};

std::vector<ConfigDifference> Differences() {
    return {{"OUTPUT", "MAX_CURRENT3", "299", "133", cfg::kOutputMaxCurrent},
            {"OUTPUT", "NAME3", "Horn, \"left\"", "Horn", cfg::kOutputName}};
}

} // namespace

TEST(ListExportForms, CompareWritesTheDifferencesAsJsonOrCsvByTheName) {
    QTemporaryDir dir;
    TCompareForm form("truck12.cfg", Differences());
    ListExportButton* button = form.exportButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->objectName(), "ButtonCompareExport");
    EXPECT_TRUE(button->isEnabled());
    Answers answers;
    answers.on(*button);
    answers.paths << dir.filePath("d.json") << dir.filePath("d.csv");
    button->click();
    button->click();

    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_TRUE(answers.asked[0].save);
    EXPECT_EQ(answers.asked[0].filter, "CSV files (*.csv);;JSON files (*.json)");
    EXPECT_EQ(answers.asked[0].initialName, "truck12-differences.csv");
    const QJsonArray rows = QJsonDocument::fromJson(Read(dir.filePath("d.json"))).array();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(
        rows[0].toObject(),
        (QJsonObject{{"section", "OUTPUT"}, {"key", "MAX_CURRENT3"}, {"a", "29.9 A"}, {"b", "13.3 A"}}));
    EXPECT_EQ(Read(dir.filePath("d.csv")), "section,key,a,b\r\nOUTPUT,MAX_CURRENT3,29.9 A,13.3 A\r\n"
                                           "OUTPUT,NAME3,\"Horn, \"\"left\"\"\",Horn\r\n");
    EXPECT_TRUE(answers.questions.isEmpty());
    EXPECT_TRUE(answers.errors.isEmpty());
}

TEST(ListExportForms, AnExistingFileOnlyWhenConfirmedAndAFailureSaid) {
    QTemporaryDir dir;
    TCompareForm form("a.cfg", Differences());
    Answers answers;
    answers.on(*form.exportButton());
    const QString existing = dir.filePath("kept.csv");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mine");
    }
    answers.paths << existing << "" << dir.filePath("no/such/folder.csv") << dir.path();
    EXPECT_TRUE(form.exportButton()->Export().isEmpty()); // declined
    EXPECT_EQ(Read(existing), "mine");
    ASSERT_EQ(answers.questions.size(), 1);
    EXPECT_TRUE(answers.questions[0].contains("kept.csv"));
    EXPECT_TRUE(form.exportButton()->Export().isEmpty()); // cancelled: nothing said
    EXPECT_TRUE(answers.errors.isEmpty());
    EXPECT_TRUE(form.exportButton()->Export().isEmpty());
    EXPECT_TRUE(form.exportButton()->Export().isEmpty()); // a folder
    ASSERT_EQ(answers.errors.size(), 2);
    EXPECT_TRUE(answers.errors[0].contains("folder.csv"));

    answers.overwrite = true;
    answers.paths << existing;
    EXPECT_EQ(form.exportButton()->Export(), existing);
    EXPECT_TRUE(Read(existing).startsWith("section,key,a,b\r\n"));
}

TEST(ListExportForms, NothingToExportWithoutDifferences) {
    EXPECT_FALSE(TCompareForm("a.cfg", std::vector<ConfigDifference>{}).exportButton()->isEnabled());
}

TEST(ListExportForms, HistoryWritesItsListNewestFirst) {
    QTemporaryDir dir;
    const QDateTime t0(QDate(2026, 12, 10), QTime(14, 15, 2), Qt::OffsetFromUTC, 0);
    THistoryForm form({{"/h/old.cfg", t0, "Truck 9", "", "upload"},
                       {"/h/new.cfg", t0.addSecs(60), "Truck, 9", "77", "restore"}},
                      dir.path());
    ListExportButton* button = form.findChild<ListExportButton*>("ButtonHistoryExport");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button, form.exportButton());
    Answers answers;
    answers.on(*button);
    answers.paths << dir.filePath("h.csv") << dir.filePath("h.json");
    button->click();
    button->click();
    const QList<QByteArray> lines = Read(dir.filePath("h.csv")).split('\n');
    ASSERT_EQ(lines.size(), 4); // header, two rows, the empty rest after the last line end
    EXPECT_EQ(lines[0], "time,unit,serial,reason,path\r");
    EXPECT_TRUE(lines[1].startsWith("2026-12-10T14:16:02Z,\"Truck, 9\",77,restore,"))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("2026-12-10T14:15:02Z,Truck 9,,upload,")) << lines[2].toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(Read(dir.filePath("h.json"))).array();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toObject()["reason"].toString(), "restore");
    EXPECT_TRUE(rows[1].toObject()["serial"].isNull());

    THistoryForm empty({}, dir.path());
    EXPECT_FALSE(empty.exportButton()->isEnabled());
}
