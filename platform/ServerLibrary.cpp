#include "platform/ComponentRuntime.h"
