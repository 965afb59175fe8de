#include "config/config_file.h"

#include "config/blocks/codecs.h"
#include "config/cfg_reader.h"
#include "config/cfg_text.h"
#include "config/cfg_writer.h"
#include "config/code_page.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <system_error>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vm {

namespace {

using namespace blocks;

// In file order; each key the file has goes into the store.
void Load(ConfigStore& s, CfgReader& r) {
    for (const BlockCodec* block : AllBlocks())
        if (block->load) block->load(s, r);
}

ConfigFileReport Refused(const QString& error) {
    ConfigFileReport report;
    report.error = error;
    return report;
}

// Reads the whole file, refusing what is no regular file or too large.
bool ReadWhole(const QString& path, QByteArray* bytes, QString* problem) {
    const QString tooLarge =
        QStringLiteral("too large (a configuration file has at most %1 bytes)").arg(kMaxConfigFileBytes);
#ifdef Q_OS_UNIX
    // Non-blocking, so that a FIFO cannot hang the open; it is refused below.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        *problem = err == ENOENT || err == ENOTDIR ? QStringLiteral("no such file")
                   : err == EACCES || err == EPERM
                       ? QStringLiteral("permission denied")
                       : QString::fromStdString(std::generic_category().message(err));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *problem =
            S_ISDIR(st.st_mode) ? QStringLiteral("is a directory") : QStringLiteral("not a regular file");
        ::close(fd);
        return false;
    }
    if (st.st_size > kMaxConfigFileBytes) {
        *problem = tooLarge;
        ::close(fd);
        return false;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *problem = file.errorString();
        return false;
    }
#else
    const QFileInfo info(path);
    if (!info.exists()) {
        *problem = QStringLiteral("no such file");
        return false;
    }
    if (info.isDir() || !info.isFile()) {
        *problem = info.isDir() ? QStringLiteral("is a directory") : QStringLiteral("not a regular file");
        return false;
    }
    if (info.size() > kMaxConfigFileBytes) {
        *problem = tooLarge;
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = info.isReadable() ? file.errorString() : QStringLiteral("permission denied");
        return false;
    }
#endif
    // One more byte than allowed tells a file that grew since.
    *bytes = file.read(kMaxConfigFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        *problem = file.errorString();
        return false;
    }
    if (bytes->size() > kMaxConfigFileBytes) {
        *problem = tooLarge;
        return false;
    }
    return true;
}

} // namespace

QString ForceCfgExtension(const QString& path) {
    const qsizetype folder =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return (dot > folder ? path.left(dot) : path) + QStringLiteral(".cfg");
}

ConfigFileReport ParseConfigText(ConfigStore& into, QByteArrayView bytes, const QString& displayName) {
    if (bytes.size() > kMaxConfigFileBytes)
        return Refused(displayName + QStringLiteral(": too large (a configuration file has at most %1 bytes)")
                                         .arg(kMaxConfigFileBytes));
    const CfgText text(bytes);
    if (!text.fault().isEmpty()) {
        const QString where = text.faultLine() ? QStringLiteral(":%1").arg(text.faultLine()) : QString();
        return Refused(displayName + where + QStringLiteral(": ") + text.fault());
    }

    // What a file lacks keeps the defaults, made once from no file at all.
    static const ConfigStore* const defaults = [] {
        auto* store = new ConfigStore; // lives as long as the program
        CfgReader none(nullptr);
        Load(*store, none);
        return store;
    }();
    ConfigStore scratch;
    scratch.CopyBlocksFrom(*defaults);
    CfgReader reader(&text);
    Load(scratch, reader);
    if (!reader.anyFound())
        return Refused(displayName + QStringLiteral(": not a configuration file (no known section and key)"));
    if (reader.errorLine() != 0)
        return Refused(
            QStringLiteral("%1:%2: %3").arg(displayName).arg(reader.errorLine()).arg(reader.error()));

    into.CopyBlocksFrom(scratch);
    ConfigFileReport report;
    report.ok = true;
    report.exitCode = 0;
    report.missingKeys = reader.missingKeys();
    for (const QString& warning : reader.warnings())
        report.warnings << displayName + QLatin1Char(':') + warning;
    return report;
}

ConfigFileReport ReadConfigFile(ConfigStore& into, const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    QByteArray bytes;
    QString problem;
    if (!ReadWhole(path, &bytes, &problem)) return Refused(shown + QStringLiteral(": ") + problem);
    return ParseConfigText(into, bytes, shown);
}

bool LoadConfigFile(ConfigStore& store, const QString& path) {
    return ReadConfigFile(store, ForceCfgExtension(path)).ok;
}

bool SaveConfigText(const ConfigStore& store, QByteArray* bytes, QString* error) {
    CfgWriter w;
    for (const BlockCodec* block : AllBlocks())
        if (block->save) block->save(store, w);
    if (!w.error().isEmpty()) {
        if (error) *error = w.error();
        return false;
    }
    // Every character was checked above to have its byte.
    const QString& text = w.text();
    QByteArray encoded(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        encoded[i] = static_cast<char>(CodePageByte(text[i]).value_or('?'));
    *bytes = std::move(encoded);
    return true;
}

bool SaveConfigFile(const ConfigStore& store, const QString& path, QString* error) {
    QByteArray bytes;
    if (!SaveConfigText(store, &bytes, error)) return false;
    const QString target = ForceCfgExtension(path);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error) *error = QStringLiteral("Unable to create file: '%1'").arg(target);
        return false;
    }
    return true;
}

} // namespace vm
