/*
 * Lets the entry judge its own value, then either passes it to the instrument panel or reports it
 * and restores the panel's setting.
 */
#include "framework/base/PanelSettings.h"

#include "framework/base/ModMain.h"
#include "framework/base/RunSteps.h"

namespace zuno::PanelSettings {

bool ForwardChecked(UCZUNO& panel, const std::string& key, QVEntry& entry) {
    if (entry.IsValid()) {
        panel.SetSetting(key, entry.Value());
        return true;
    }
    const FieldDescPtr desc = entry.FieldDescriptor();
    const Variant value = entry.Value();
    const bool number = value.Type() == ValueType::Number || value.Type() == ValueType::Long;
    // Without a descriptor the key stands in for the name and no unit follows.
    std::string text =
        (desc ? desc->Name() : key) + " " +
        (number ? ModMain::Num().NumToText(value.AsDouble(), "", true) : value.AsText());
    if (desc && !desc->Unit().empty()) text += " " + desc->Unit();
    text += " " + ModMain::Catalog().Lookup("is outside the instrument's range", "") + " " +
            entry.RangeText();
    // A failure to show the message is passed over, so the entry is still set back below.
    RunSteps::Quietly([&] { ModMain::Env().ShowError(text); });
    const PropertyListPtr settings = panel.Settings();
    if (settings && settings->IndexOf(key) >= 1) entry.SetValue(settings->Value(key));
    return false;
}

}  // namespace zuno::PanelSettings
