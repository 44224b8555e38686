// The four exports of libZUNOScan3D.so; nothing else of the library is visible outside it.

#include "framework/module/ModuleLibrary.h"
#include "scan3d/UCScan3D.h"

ZUNO_MODULE_LIBRARY(zuno::scan3d::UCScan3D, "{6B1E3D2A-4C5F-4E8A-9B31-3D0C2A7E5F11}",
                    "ZUNOScan3D.UCScan3D", false)
