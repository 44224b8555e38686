#include "workbench/controls/ControlClasses.h"

#include <memory>

#include "host/ProgIds.h"
#include "platform/ComponentRuntime.h"
#include "workbench/controls/LabelControl.h"
#include "workbench/controls/MenuItemControl.h"
#include "workbench/controls/PanelControl.h"
#include "workbench/controls/QVEntryControl.h"
#include "workbench/controls/QVGraphControl.h"
#include "workbench/controls/QVPicButtonControl.h"
#include "workbench/controls/QVSpreadControl.h"
#include "workbench/controls/UCZUNOPanel.h"

namespace zuno::workbench {
namespace {

template <class T>
void Register(const char* progId) {
    ComponentRuntime::RegisterClass(progId, []() -> UnknownPtr { return std::make_shared<T>(); });
}

}  // namespace

void RegisterControlClasses() {
    Register<QVEntryControl>(ProgIds::kQVEntry);
    Register<QVPicButtonControl>(ProgIds::kQVPicButton);
    Register<QVSpreadControl>(ProgIds::kQVSpread);
    Register<QVGraphControl>(ProgIds::kQVGraph);
    Register<UCZUNOPanel>(ProgIds::kUCZUNO);
    Register<PanelControl>(ProgIds::kPanel);
    Register<LabelControl>(ProgIds::kLabel);
    Register<MenuItemControl>(ProgIds::kMenuItem);
}

}  // namespace zuno::workbench
