#include "tests/Update/Server/TestServer.h"

namespace testserver {

// No namespaces here: the tests use the machine's loopback.
bool UsePrivateNetwork() { return false; }

}  // namespace testserver
