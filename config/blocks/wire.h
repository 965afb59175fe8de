#pragma once
// What the block codecs share on the wire: the fields of a write message and
// of an answer. Answers are read through LinkPacket::at(), so a short answer
// reads zeros and nothing past its data.
#include "config/blocks/codecs.h"
#include "config/config_store.h"
#include "config/encodings.h"

#include <QString>
#include <array>
#include <cstdint>

namespace vm::blocks {

inline void PutLe16(WireBuffer& b, int pos, std::uint16_t v) {
    b[pos] = static_cast<std::uint8_t>(v & 0xFF);
    b[pos + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline std::uint16_t Le16(const LinkPacket& p, int pos) {
    return static_cast<std::uint16_t>(p.at(pos) | p.at(pos + 1) << 8);
}

inline QString NameAt(const LinkPacket& p, int pos, int width) {
    std::array<std::uint8_t, 16> field{};
    for (int i = 0; i < width && i < static_cast<int>(field.size()); ++i)
        field[i] = p.at(pos + i);
    return DecodeName(field.data(), width);
}

// Box indexes travel as one byte; no selection (-1) becomes 0xFF.
inline std::uint8_t BoxByte(int index) { return static_cast<std::uint8_t>(index); }

// A box takes an index only if its list has that entry; otherwise it shows
// no selection (which packs back as 0xFF).
inline int BoxIndex(std::uint8_t value, int entries) { return value < entries ? value : kNoSelection; }

} // namespace vm::blocks
