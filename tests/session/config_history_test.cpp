#include "session/config_history.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace vm;

namespace {

const QDateTime kWhen(QDate(2026, 12, 10), QTime(14, 15, 2), QTimeZone(3600));

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ConfigHistory, NamesByTimeUnitAndReasonAndListsWhatItWrote) {
    QTemporaryDir dir;
    ConfigHistory history(dir.path());
    QString error;
    const QString path = history.Keep("[INPUT]\r\nNAME1=A\r\n", "Truck 9", {}, "upload", kWhen, "cfg", &error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    EXPECT_EQ(QFileInfo(path).fileName(), "20261210-141502_Truck-9_upload.cfg");
    // The file opens as a .cfg: its head is comments, the body as given.
    EXPECT_EQ(ConfigHistory::Body(ReadFile(path)), "[INPUT]\r\nNAME1=A\r\n");
    EXPECT_TRUE(ReadFile(path).startsWith(";"));

    const std::vector<HistoryEntry> list = history.List();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].unit, "Truck 9");
    EXPECT_EQ(list[0].reason, "upload");
    EXPECT_EQ(list[0].time.toString(Qt::ISODate), "2026-12-10T14:15:02+01:00");
    EXPECT_EQ(list[0].path, path);
}

TEST(ConfigHistory, UnitNamesBecomeSafeFileNames) {
    const struct {
        const char* unit;
        const char* file;
    } cases[] = {
        {"Truck 9", "Truck-9"},   {"  a//b..c ", "a-b-c"}, {"", "unit"},
        {"../../etc", "etc"},     {"Å bus", "bus"},        {"ABC-123", "ABC-123"},
    };
    for (const auto& c : cases) EXPECT_EQ(UnitFileName(QString::fromUtf8(c.unit)), c.file) << c.unit;
}

TEST(ConfigHistory, TheSameContentTwiceIsKeptOnceAndAnotherUnitAlways) {
    QTemporaryDir dir;
    ConfigHistory history(dir.path());
    const QString first = history.Keep("body", "Truck 9", {}, "upload", kWhen, "cfg", nullptr);
    const QString again = history.Keep("body", "Truck 9", {}, "restore", kWhen.addSecs(60), "cfg", nullptr);
    EXPECT_EQ(again, first);
    const QString other = history.Keep("body", "Truck 10", {}, "upload", kWhen.addSecs(60), "cfg", nullptr);
    EXPECT_NE(other, first);
    const QString changed = history.Keep("body 2", "Truck 9", {}, "upload", kWhen.addSecs(120), "cfg", nullptr);
    EXPECT_NE(changed, first);
    // Back to the first content: not equal to the newest, so kept again.
    const QString back = history.Keep("body", "Truck 9", {}, "upload", kWhen.addSecs(180), "cfg", nullptr);
    EXPECT_NE(back, first);
    EXPECT_EQ(history.List("Truck 9").size(), 3u);
    EXPECT_EQ(history.List().size(), 4u);
}

TEST(ConfigHistory, TheOldestGoBeyondTheLimitAndTheSameSecondGetsItsOwnName) {
    QTemporaryDir dir;
    ConfigHistory history(dir.path(), 3);
    for (int i = 0; i < 5; ++i)
        ASSERT_FALSE(history.Keep(QByteArray::number(i), "U", {}, "upload", kWhen, "cfg", nullptr).isEmpty());
    const std::vector<HistoryEntry> list = history.List();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(ConfigHistory::Body(ReadFile(list.back().path)), "4");
    EXPECT_EQ(ConfigHistory::Body(ReadFile(list.front().path)), "2");
}

TEST(ConfigHistory, EepromRangesAndSerialNumbersAndForeignFiles) {
    QTemporaryDir dir;
    ConfigHistory history(dir.path());
    const QString txt = history.Keep("00 01 02\n", "Truck 9", "A17", "eeprom", kWhen, "txt", nullptr);
    EXPECT_EQ(QFileInfo(txt).fileName(), "20261210-141502_Truck-9_SA17_eeprom.txt");
    EXPECT_EQ(ReadFile(txt), "00 01 02\n"); // no head: the EEPROM text stays as its reader takes it
    QFile foreign(QDir(dir.path()).filePath("notes.txt"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.close();
    const std::vector<HistoryEntry> list = history.List();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].serial, "A17");
    EXPECT_EQ(list[0].unit, "Truck 9");
}

TEST(ConfigHistory, AFolderThatCannotBeMadeSaysSo) {
    QTemporaryDir dir;
    QFile blocker(QDir(dir.path()).filePath("history"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ConfigHistory history(blocker.fileName());
    QString error;
    EXPECT_TRUE(history.Keep("body", "U", {}, "upload", kWhen, "cfg", &error).isEmpty());
    EXPECT_TRUE(error.contains("history")) << error.toStdString();
}

} // namespace
