#pragma once

#include "framework/module/FormDescription.h"

namespace zuno::scan3d {

// UCScan3D's child controls in design order.
const FormDescription& Scan3DForm();

}  // namespace zuno::scan3d
