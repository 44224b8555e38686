#include "workbench/services/ScenarioClock.h"

namespace zuno::workbench {

Date ScenarioClock::Now() {
    // Ticks are hundredths of a second; a date counts days.
    return Date{start_.serial + static_cast<double>(clock_.Now()) / 8640000.0};
}

}  // namespace zuno::workbench
