/*
 * Enters the private network on the first call only, then keeps returning that first result.
 */
#include "tests/Update/Server/PrivateNetwork.h"
#include "tests/Update/Server/TestServer.h"

namespace testserver {

bool UsePrivateNetwork() {
  static const bool isolated = EnterPrivateNetwork();
  return isolated;
}

}  // namespace testserver
