// Arbitrary bytes as an EEPROM text file, parsed from memory: an accepted file
// gives rows inside the EEPROM that save and load again unchanged; a refused
// one says where and gives no rows.
#include "tools/eeprom/eeprom_file.h"

#include <cstdlib>

namespace {
void Require(bool condition) {
    if (!condition) std::abort();
}
unsigned sink = 0;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString name = QStringLiteral("input.txt");
    // One image for every input: a new one is 4096 cell texts, and saving all
    // of it 22 KB of text, far more than an input of a few rows touches. Only
    // the rows this input gave are saved and checked; each of them had all 16
    // cells set by it.
    static vm::EepromImage image;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const vm::EepromText text = vm::ParseEepromText(bytes, name);
    if (!text.error.isEmpty()) {
        Require(text.rows.empty() && text.error.startsWith(name + QLatin1Char(':')));
        return 0;
    }
    vm::EepromRows given{};
    for (const vm::EepromRow& row : text.rows) {
        Require(row.address % vm::kEepromBlock == 0 && row.address >= 0 && row.address < vm::kEepromBytes);
        image.setBytes(row.address, row.bytes.data(), vm::kEepromBlock);
        given[static_cast<std::size_t>(row.address / vm::kEepromBlock)] = true;
        sink += row.bytes[0];
    }
    // What Save writes of those rows loads again to the same bytes, in address order.
    QByteArray saved;
    int rows = 0;
    for (int r = 0; r < vm::kEepromRows; ++r) {
        if (!given[static_cast<std::size_t>(r)]) continue;
        saved += vm::FormatEepromText(image, r * vm::kEepromBlock, (r + 1) * vm::kEepromBlock);
        ++rows;
    }
    const vm::EepromText again = vm::ParseEepromText(saved, name);
    Require(again.error.isEmpty() && again.rows.size() == static_cast<std::size_t>(rows));
    int previous = -1;
    for (const vm::EepromRow& row : again.rows) {
        Require(row.address > previous && given[static_cast<std::size_t>(row.address / vm::kEepromBlock)]);
        previous = row.address;
        for (int i = 0; i < vm::kEepromBlock; ++i)
            Require(image.cell(row.address + i) == vm::ByteText(row.bytes[static_cast<std::size_t>(i)]));
    }
    return sink == 0xFFFFFFFFu ? 1 : 0;
}
