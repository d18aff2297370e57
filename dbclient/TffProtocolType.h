#pragma once

namespace dbclient {

// The transports the comms engine can use; this program uses the first two.
enum TffProtocolType : int {
    ptSingleUser = 0,
    ptTCPIP = 1,
    ptIPXSPX = 2,
    ptNetBIOS = 3,
    ptRegistry = 4,
};

} // namespace dbclient
