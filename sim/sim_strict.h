#pragma once
// A unit that answers exactly what the message tables define: each answer is
// cut to its defined length and the bytes the tables leave undefined inside it
// are zero. The simulated unit adds bytes of its own to some answers (the mode
// in TEST_MODE_SET_DONE, the address in EEPROM_WRITE_DONE, the index in every
// acknowledgement); a real unit need not send them, so the tool must not need them.
#include "protocol/link_packet.h"

namespace vm::sim {

// The length the tables define for this answer, or -1 when they leave it to
// the block layouts (configuration answers) or do not list it.
int DefinedAnswerLength(const LinkPacket& answer);

// Cuts the answer to its defined length and zeroes its undefined bytes.
void MakeStrict(LinkPacket& answer);

} // namespace vm::sim
