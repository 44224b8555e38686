#pragma once

#include <cstdint>

#include "platform/Export.h"

namespace zuno {

// The language's pseudo-random generator: single-precision values in [0, 1). One sequence per
// process, not guarded: the modules draw from it on the host's user-interface thread only.
namespace Random {
ZUNO_API float Rnd();
ZUNO_API void Randomize(uint32_t seed);
}  // namespace Random

}  // namespace zuno
