/*
 * Prints a module's page as report lines and clicks a button on it by name. PrintPage lists the
 * controls with their geometry, while PrintEntries picks out those a value can be set on, with
 * what each allows. Lines begin with the module's name, so the output of several modules can be
 * told apart.
 */
#include "workbench/refhost/PagePrinter.h"

#include "workbench/controls/QVEntryControl.h"
#include "workbench/controls/QVPicButtonControl.h"
#include "workbench/refhost/EntryCheck.h"
#include "workbench/services/ShownValue.h"

namespace zuno::workbench {

void PrintPage(WorkbenchHost& host, const WorkbenchHost::ModuleInstance& instance) {
    const std::string prefix = instance.module->name + ": ";
    UserControl& uc = *instance.control;
    host.Report(prefix + "page " + uc.Name() + " " + std::to_string(uc.Width()) + "x" +
                std::to_string(uc.Height()));
    for (int32_t i = 1; i <= uc.ControlCount(); ++i) {
        ControlPtr c = uc.ControlAt(i);
        std::string id = c->Name();
        // A control with an index of 0 or more gets it in brackets, which tells apart controls
        // that share a name; a negative index adds nothing.
        if (c->Index() >= 0) id += "(" + std::to_string(c->Index()) + ")";
        std::string line = prefix + "  " + id + " at " + std::to_string(c->Left()) + "," +
                           std::to_string(c->Top()) + " size " + std::to_string(c->Width()) + "x" +
                           std::to_string(c->Height());
        if (!c->Visible()) line += " hidden";
        if (!c->Enabled()) line += " disabled";
        host.Report(line);
    }
}

void PrintEntries(WorkbenchHost& host, const WorkbenchHost::ModuleInstance& instance) {
    const std::string prefix = instance.module->name + ": ";
    UserControl& uc = *instance.control;
    host.Report(prefix + "entries (--set NAME=VALUE):");
    for (int32_t i = 1; i <= uc.ControlCount(); ++i) {
        auto entry = Query<QVEntryControl>(uc.ControlAt(i));
        // Labels, buttons and other controls that are no entries give null and are skipped.
        if (!entry) continue;
        std::string line =
            prefix + "  " + EntryCheck::EntryName(*entry) + " = " + entry->DisplayText();
        if (!entry->Unit().empty()) line += " " + ShownValue::Unit(entry->Unit());
        const std::string allowed = EntryCheck::Allowed(entry->RangeText());
        if (!allowed.empty()) line += " (" + allowed + ")";
        // Hidden and disabled entries are listed too, with a mark, so the list covers the page's
        // entries whatever state they are in.
        if (!entry->Visible()) line += " [hidden]";
        if (!entry->Enabled()) line += " [disabled]";
        host.Report(line);
    }
}

// A name that finds no picture button and a button whose UserClick returns false are reported
// alike as not reachable; neither raises an error here.
void ClickDetailsButton(WorkbenchHost& host, const WorkbenchHost::ModuleInstance& instance,
                        const std::string& name) {
    auto button = Query<QVPicButtonControl>(instance.control->FindControl(name, -1));
    const bool clicked = button && button->UserClick();
    host.Report(instance.module->name + ": click " + name + (clicked ? "" : " (not reachable)"));
}

}  // namespace zuno::workbench
