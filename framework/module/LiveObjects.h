#pragma once

#include <cstdint>

namespace zuno {

// The objects of this module library that are alive, for DllCanUnloadNow. Each library keeps
// its own count (hidden symbols).
namespace LiveObjects {
void Add();
void Remove();
int32_t Count();
}  // namespace LiveObjects

}  // namespace zuno
