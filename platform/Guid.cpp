#include "platform/Guid.h"
