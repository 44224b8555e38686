#include "platform/Random.h"

namespace zuno {
namespace {

// The classic 24-bit linear congruential generator and its start value, so that a seeded
// sequence is the one the modules always produced.
constexpr uint32_t kModulusMask = 0xFFFFFF;
constexpr uint64_t kMultiplier = 1140671485;
constexpr uint64_t kIncrement = 12820163;
uint32_t state = 327680;

}  // namespace

namespace Random {

float Rnd() {
    state = static_cast<uint32_t>((state * kMultiplier + kIncrement) & kModulusMask);
    return static_cast<float>(state) / 16777216.0f;
}

void Randomize(uint32_t seed) { state = seed & kModulusMask; }

}  // namespace Random
}  // namespace zuno
