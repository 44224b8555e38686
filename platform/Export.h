#pragma once

// Symbols of the shared platform and host libraries that module libraries use. Everything else
// is hidden, so that two modules loaded into one process never share state by accident.
#define ZUNO_API __attribute__((visibility("default")))
