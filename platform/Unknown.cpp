#include "platform/Unknown.h"

namespace zuno {

// Key function: the type information of the base of every interface lives here once.
Unknown::~Unknown() = default;

}  // namespace zuno
