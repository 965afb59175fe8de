#include "config/blocks/codecs.h"

#include "config/blocks/wire.h"
#include "config/cfg_reader.h"
#include "config/cfg_writer.h"
#include "protocol/message_catalogue.h"

#include <optional>

namespace vm::blocks {

using namespace cfg;

namespace {

constexpr int kExport1Entries = kHighPowerCount + 1; // "DISABLED", outputs 1..18
constexpr int kExportBitEntries = kOutputCount + 1;  // "DISABLED", outputs 1..34
constexpr long long kMaxId = 0xFFFF; // the layout's 16 bits; past 0x7FF is the bus's business, not ours
constexpr long long kMaxRefreshMs = 65535;
constexpr long long kMaxRowCount = 255;

int ExportBoxCount(int e) { return e == 1 ? kExport1Boxes : kExportBitBoxes[e - 2]; }
// Export 1 numbers its data bytes from 1, the bit boxes count from 0.
int ExportFirstKey(int e) { return e == 1 ? 1 : 0; }
int ExportEntries(int e) { return e == 1 ? kExport1Entries : kExportBitEntries; }
cfg::Stem ExportStem(int e, cfg::Stem ofExport1, cfg::Stem ofExport2) {
    return e == 1 ? ofExport1 : cfg::ExportStem(e, ofExport2);
}

// Refresh, identifier and (export 1) row count of export n; the first text
// that is not a number, or a number the unit cannot hold, gives the error
// (capped it would send another value than the page shows).
QString PackExportHead(int n, const CanExportControls& e, bool withRowCount, WireBuffer& b) {
    const std::optional<long long> refresh = ParseDecimal(e.refresh);
    if (!refresh) return NotAnIntegerMessage(e.refresh);
    if (*refresh < 0 || *refresh > kMaxRefreshMs)
        return QStringLiteral("CAN export %1: the refresh time %2 ms is not within 0..65535").arg(n).arg(e.refresh);
    const std::optional<long long> id = ParseHexId(e.id);
    if (!id) return NotAnIntegerMessage(QStringLiteral("0x") + e.id);
    if (*id < 0 || *id > kMaxId)
        return QStringLiteral("CAN export %1: the identifier 0x%2 does not fit the 16 bits the unit holds")
            .arg(n)
            .arg(e.id);
    b[5] = e.enable ? 1 : 0;
    PutLe16(b, 6, static_cast<std::uint16_t>(*refresh));
    PutLe16(b, 8, static_cast<std::uint16_t>(*id));
    if (withRowCount) {
        const std::optional<long long> rows = ParseDecimal(e.rowCount);
        if (!rows) return NotAnIntegerMessage(e.rowCount);
        if (*rows < 0 || *rows > kMaxRowCount)
            return QStringLiteral("CAN export 1: the row count %1 is not within 0..255").arg(e.rowCount);
        b[28] = static_cast<std::uint8_t>(*rows);
    }
    return {};
}

void PutBoxes(WireBuffer& b, int first, int count, const std::vector<int>& boxes) {
    for (int i = 0; i < count; ++i)
        b[first + i] =
            BoxByte(i < static_cast<int>(boxes.size()) ? boxes[static_cast<std::size_t>(i)] : kNoSelection);
}

void ApplyExportHead(CanExportControls& e, const LinkPacket& p) {
    e.enable = p.at(5) != 0;
    e.refresh = QString::number(Le16(p, 6));
    e.id = HexIdText(Le16(p, 8));
}

std::vector<int> Boxes(const LinkPacket& p, int first, int count, int entries) {
    std::vector<int> boxes(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        boxes[static_cast<std::size_t>(i)] = BoxIndex(p.at(first + i), entries);
    return boxes;
}

QString PackExport1(const ConfigStore& s, int, WireBuffer& b) {
    const CanExportControls e = s.canExport(1);
    QString error = PackExportHead(1, e, true, b);
    PutBoxes(b, 10, kExport1Boxes, e.boxes);
    return error;
}

QString PackExport(const ConfigStore& s, int i, WireBuffer& b) {
    const CanExportControls e = s.canExport(i + 2);
    b[4] = static_cast<std::uint8_t>(i);
    QString error = PackExportHead(i + 2, e, false, b);
    PutBoxes(b, 10, kExportBitBoxes[i], e.boxes);
    return error;
}

bool ApplyExport1(ConfigStore& s, const LinkPacket& p) {
    CanExportControls e = s.canExport(1);
    ApplyExportHead(e, p);
    e.rowCount = QString::number(p.at(28));
    e.boxes = Boxes(p, 10, kExport1Boxes, kExport1Entries);
    s.setCanExport(1, e);
    return true;
}

bool ApplyExport(ConfigStore& s, const LinkPacket& p) {
    const int i = p.at(4);
    if (i > 2) return false;
    CanExportControls e = s.canExport(i + 2);
    ApplyExportHead(e, p);
    e.boxes = Boxes(p, 10, kExportBitBoxes[i], kExportBitEntries);
    s.setCanExport(i + 2, e);
    return true;
}

constexpr MessageCodec kMessages[] = {
    {msg::CAN_EXPORT1_WRITE, msg::CAN_EXPORT1, 29, 0, 0, PackExport1, ApplyExport1},
    {msg::CAN_EXPORT_WRITE, msg::CAN_EXPORT, 74, 0, 3, PackExport, ApplyExport},
};

void LoadExports(ConfigStore& s, CfgReader& r) {
    for (int e = 1; e <= 4; ++e) {
        if (!r.Section(ExportStem(e, kExport1Enabled, kExport2Enabled))) continue;
        CanExportControls c = s.canExport(e);
        Put(r.Bool(ExportStem(e, kExport1Enabled, kExport2Enabled)), [&](bool v) { c.enable = v; });
        Put(r.Int(ExportStem(e, kExport1Id, kExport2Id), 0, 0, kId16),
            [&](qint64 v) { c.id = HexIdText(static_cast<unsigned>(v)); });
        if (e == 1)
            Put(r.Int(kExport1RowCount, 0, 12, kByte), [&](qint64 v) { c.rowCount = QString::number(v); });
        Put(r.Int(ExportStem(e, kExport1Refresh, kExport2Refresh), 0, 100, kWord),
            [&](qint64 v) { c.refresh = QString::number(v); });
        c.boxes.resize(static_cast<std::size_t>(ExportBoxCount(e)), kNoSelection);
        for (int i = 0; i < ExportBoxCount(e); ++i)
            Put(r.Index(ExportStem(e, kExport1Box, kExport2Box), ExportFirstKey(e) + i, ExportEntries(e)),
                [&](int v) { c.boxes[static_cast<std::size_t>(i)] = v; });
        s.setCanExport(e, c);
    }
}

void SaveExports(const ConfigStore& s, CfgWriter& w) {
    for (int e = 1; e <= 4; ++e) {
        const CanExportControls c = s.canExport(e);
        w.Section(ExportStem(e, kExport1Enabled, kExport2Enabled));
        w.Bool(ExportStem(e, kExport1Enabled, kExport2Enabled), 0, c.enable);
        const std::optional<long long> id = ParseHexId(c.id);
        if (!id) return w.Fail(NotAnIntegerMessage(QStringLiteral("0x") + c.id));
        // Read as a 32-bit integer, as the upload does: eight F digits are -1.
        w.Int(ExportStem(e, kExport1Id, kExport2Id), 0,
              static_cast<std::int32_t>(static_cast<std::uint32_t>(*id)), kId16);
        if (e == 1) {
            const std::optional<long long> rows = ParseDecimal(c.rowCount);
            if (!rows) return w.Fail(NotAnIntegerMessage(c.rowCount));
            w.Int(kExport1RowCount, 0, *rows, kByte);
        }
        const std::optional<long long> refresh = ParseDecimal(c.refresh);
        if (!refresh) return w.Fail(NotAnIntegerMessage(c.refresh));
        w.Int(ExportStem(e, kExport1Refresh, kExport2Refresh), 0, *refresh, kWord);
        for (int i = 0; i < ExportBoxCount(e); ++i) {
            const std::size_t at = static_cast<std::size_t>(i);
            w.Index(ExportStem(e, kExport1Box, kExport2Box), ExportFirstKey(e) + i,
                    at < c.boxes.size() ? c.boxes[at] : kNoSelection, ExportEntries(e));
        }
    }
}

} // namespace

constinit const BlockCodec kExports{LoadExports, SaveExports, kMessages};

} // namespace vm::blocks
