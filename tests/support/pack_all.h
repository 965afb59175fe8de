#pragma once
// Every block of a store as an upload sends it, pack errors included: two
// stores that give the same bytes send the unit the same configuration.
#include "config/block_messages.h"

#include <QByteArray>

namespace vm {

inline QByteArray PackAll(const ConfigStore& store) {
    QByteArray all;
    ForEveryBlockWrite([&](std::uint8_t code, int index) {
        const PackedBlock p = PackConfigBlock(store, code, index);
        all += p.error.toUtf8();
        all += QByteArray(reinterpret_cast<const char*>(p.packet.bytes.data()), p.packet.size);
    });
    return all;
}

} // namespace vm
