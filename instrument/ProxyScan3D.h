#pragma once

#include "instrument/CZUNOProxy.h"

namespace zuno::scan3d {

// The 3D scan module's copy of the proxy.
using CZUNOProxy = CZUNOProxyT<ProxyVariant::Scan3D>;

}  // namespace zuno::scan3d
