#include "session/config_history.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

namespace vm {

namespace {

constexpr char kMark[] = "; voltmast backup";
constexpr qint64 kHeadBytes = 1024; // the head lines, at most
const QString kTimeFormat = QStringLiteral("yyyyMMdd-HHmmss");

// "; key: value" lines before the body, only in .cfg backups (the .cfg reader
// passes over comments; an EEPROM text would not).
QByteArray Head(const QString& unit, const QString& serial, const QString& reason, const QDateTime& when) {
    QByteArray head = QByteArray(kMark) + "\r\n";
    const auto line = [&](const char* key, const QString& value) {
        QString clean = value;
        clean.replace(QRegularExpression(QStringLiteral("[\\r\\n]")), QStringLiteral(" "));
        head += "; " + QByteArray(key) + ": " + clean.toUtf8() + "\r\n";
    };
    line("unit", unit);
    if (!serial.isEmpty()) line("serial", serial);
    line("reason", reason);
    line("time", when.toOffsetFromUtc(when.offsetFromUtc()).toString(Qt::ISODate));
    return head;
}

// What a file name says: time, its number within that second, unit, serial
// (when given), reason.
bool FromName(const QString& name, HistoryEntry* entry, int* sequence) {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{8}-\\d{6})(?:-(\\d+))?_([A-Za-z0-9-]+)(?:_S([A-Za-z0-9-]+))?_([a-z-]+)\\.(cfg|txt)$"));
    const QRegularExpressionMatch m = pattern.match(name);
    if (!m.hasMatch()) return false;
    entry->time = QDateTime::fromString(m.captured(1), kTimeFormat);
    if (!entry->time.isValid()) return false;
    *sequence = m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
    entry->unit = m.captured(3) == QLatin1String("unit") ? QString() : QString(m.captured(3)).replace('-', ' ');
    entry->serial = m.captured(4);
    entry->reason = m.captured(5);
    return true;
}

// The head lines of a .cfg backup refine what the name says (the exact name,
// the time with its offset).
void FromHead(const QString& path, HistoryEntry* entry) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray head = file.read(kHeadBytes);
    if (!head.startsWith(kMark)) return;
    for (const QByteArray& raw : head.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.startsWith(QLatin1String("; "))) break;
        const qsizetype colon = line.indexOf(QLatin1String(": "));
        if (colon < 0) continue;
        const QString key = line.mid(2, colon - 2), value = line.mid(colon + 2);
        if (key == QLatin1String("unit")) entry->unit = value;
        else if (key == QLatin1String("serial")) entry->serial = value;
        else if (key == QLatin1String("time")) {
            const QDateTime t = QDateTime::fromString(value, Qt::ISODate);
            if (t.isValid()) entry->time = t;
        }
    }
}

QByteArray ReadAll(const QString& path, qint64 limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > limit) return {};
    return file.readAll();
}

} // namespace

QString UnitFileName(const QString& unit) {
    QString out;
    bool dash = false;
    for (const QChar c : unit) {
        if (c.unicode() < 128 && c.isLetterOrNumber()) {
            if (dash && !out.isEmpty()) out += QLatin1Char('-');
            out += c;
            dash = false;
        } else {
            dash = true;
        }
    }
    return out.isEmpty() ? QStringLiteral("unit") : out;
}

ConfigHistory::ConfigHistory(QString dir, int limit) : dir_(std::move(dir)), limit_(std::max(1, limit)) {}

QString ConfigHistory::DefaultDir() {
    // One folder for the window and the command line alike, whatever each calls itself.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("voltmast-tool/history"));
}

QByteArray ConfigHistory::Body(const QByteArray& file) {
    if (!file.startsWith(kMark)) return file;
    qsizetype at = 0;
    while (at < file.size() && file.at(at) == ';') {
        const qsizetype end = file.indexOf('\n', at);
        if (end < 0) return {};
        at = end + 1;
    }
    return file.mid(at);
}

QString ConfigHistory::Keep(const QByteArray& body, const QString& unit, const QString& serial,
                            const QString& reason, const QDateTime& when, const QString& suffix, QString* error) {
    const bool cfg = suffix == QLatin1String("cfg");
    // Identical consecutive backups of one unit are kept once.
    const std::vector<HistoryEntry> earlier = List(unit);
    for (auto it = earlier.rbegin(); it != earlier.rend(); ++it) {
        if (!it->path.endsWith(QLatin1Char('.') + suffix)) continue;
        if (Body(ReadAll(it->path, 16 * 1024 * 1024)) == body) return it->path;
        break;
    }
    if (!QDir().mkpath(dir_)) {
        if (error) *error = QStringLiteral("could not make the history folder %1").arg(QDir::toNativeSeparators(dir_));
        return {};
    }
    QString stem = when.toString(kTimeFormat);
    QString tail = QLatin1Char('_') + UnitFileName(unit);
    if (!serial.isEmpty()) tail += QStringLiteral("_S") + UnitFileName(serial);
    tail += QLatin1Char('_') + reason + QLatin1Char('.') + suffix;
    // Within one second the names count on from the highest taken, so the
    // newest always sorts last, also after the oldest were removed.
    int taken = 0;
    for (const QString& name : QDir(dir_).entryList({stem + QLatin1Char('*')}, QDir::Files)) {
        HistoryEntry seen;
        int sequence = 1;
        if (FromName(name, &seen, &sequence)) taken = std::max(taken, sequence);
    }
    const QString path = QDir(dir_).filePath(
        taken == 0 ? stem + tail : QStringLiteral("%1-%2%3").arg(stem).arg(taken + 1).arg(tail));
    QSaveFile file(path);
    const QByteArray bytes = cfg ? Head(unit, serial, reason, when) + body : body;
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error) *error = QStringLiteral("could not write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return {};
    }
    Prune();
    return path;
}

std::vector<HistoryEntry> ConfigHistory::List(const QString& unit) const {
    struct Found {
        HistoryEntry entry;
        int sequence;
    };
    std::vector<Found> found;
    const QStringList names =
        QDir(dir_).entryList({QStringLiteral("*.cfg"), QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        if (static_cast<int>(found.size()) >= kMaxListed) break;
        HistoryEntry entry;
        int sequence = 1;
        if (!FromName(name, &entry, &sequence)) continue; // not one of ours
        entry.path = QDir(dir_).filePath(name);
        if (name.endsWith(QLatin1String(".cfg"))) FromHead(entry.path, &entry);
        if (!unit.isEmpty() && UnitFileName(entry.unit) != UnitFileName(unit)) continue;
        found.push_back({std::move(entry), sequence});
    }
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.entry.time != b.entry.time ? a.entry.time < b.entry.time : a.sequence < b.sequence;
    });
    std::vector<HistoryEntry> entries;
    entries.reserve(found.size());
    for (Found& f : found) entries.push_back(std::move(f.entry));
    return entries;
}

void ConfigHistory::Prune() const {
    const std::vector<HistoryEntry> all = List();
    const auto excess = static_cast<qsizetype>(all.size()) - limit_;
    for (qsizetype i = 0; i < excess; ++i)
        QFile::remove(all[static_cast<std::size_t>(i)].path);
}

} // namespace vm
