// The four exports of libZUNOTempScan.so; nothing else of the library is visible outside it.

#include "framework/module/ModuleLibrary.h"
#include "tempscan/UCTempScan.h"

// The temperature module also registers "InvGF" when it is loaded.
ZUNO_MODULE_LIBRARY(zuno::tempscan::UCTempScan, "{A3F07C19-2D84-4B6E-8C5A-71E9D40B2C63}",
                    "ZUNOTempScan.UCTempScan", true)
