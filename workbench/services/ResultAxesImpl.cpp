#include "workbench/services/ResultAxesImpl.h"

// Everything is inline; the file keeps the one-class-per-pair layout.
