#pragma once

#include "instrument/CZUNOProxy.h"

namespace zuno::tempscan {

// The temperature scan module's copy of the proxy.
using CZUNOProxy = CZUNOProxyT<ProxyVariant::TempScan>;

}  // namespace zuno::tempscan
