#pragma once
// Copies of what a unit held, kept before anything replaces it: one file per
// backup in one folder, named by time, unit and reason
// (20261210-141502_Truck-9_upload.cfg), written whole or not at all. A backup
// equal to the newest one of the same unit is kept once; beyond the limit the
// oldest files go.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

namespace vm {

struct HistoryEntry {
    QString path;
    QDateTime time;
    QString unit;   // the unit's name as it gave it
    QString serial; // empty when the unit gave none
    QString reason; // "upload", "factory-reset", "restore", "firmware", "eeprom"
};

class ConfigHistory {
public:
    static constexpr int kDefaultLimit = 500;
    // Files a folder may hold before the listing stops reading (a folder of
    // someone else's files must not take the program down).
    static constexpr int kMaxListed = 100000;

    explicit ConfigHistory(QString dir, int limit = kDefaultLimit);

    // The user's data folder's voltmast-tool/history (~/.local/share on Linux,
    // %LOCALAPPDATA% on Windows), the same for the window and the command line.
    static QString DefaultDir();
    const QString& dir() const { return dir_; }

    // Keeps body as a backup with this suffix ("cfg" or "txt"); returns its
    // path, or the newest backup's path when it holds the same body. Empty
    // with *error set when it could not be written.
    QString Keep(const QByteArray& body, const QString& unit, const QString& serial, const QString& reason,
                 const QDateTime& when, const QString& suffix, QString* error);

    // The backups, oldest first; of one unit only when unit is not empty.
    std::vector<HistoryEntry> List(const QString& unit = {}) const;

    // The body of a backup without the lines this class put before it.
    static QByteArray Body(const QByteArray& file);

private:
    void Prune() const;

    QString dir_;
    int limit_;
};

// The file name part for a unit name: letters and digits kept, every run of
// anything else one '-'; "unit" when nothing is left.
QString UnitFileName(const QString& unit);

} // namespace vm
