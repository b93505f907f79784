// How a client reaches the engine: in its own process, over the network, or
// over the network with the briefcase copy as a fall-back.
#pragma once

#include <cstdint>

namespace rv {

enum TRVCommunicationMode : std::uint8_t { cmStandAlone = 0, cmRemote = 1, cmBoth = 2 };

}  // namespace rv
