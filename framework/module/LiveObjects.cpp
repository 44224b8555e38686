/*
 * Keeps the library's object count in one function-local static, reached only through Counter.
 */
#include "framework/module/LiveObjects.h"

namespace zuno::LiveObjects {
namespace {
int32_t& Counter() {
    static int32_t count = 0;
    return count;
}
}  // namespace

void Add() { ++Counter(); }
void Remove() { --Counter(); }
int32_t Count() { return Counter(); }

}  // namespace zuno::LiveObjects
