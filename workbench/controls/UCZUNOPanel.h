#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/UCZUNO.h"
#include "workbench/controls/ControlBase.h"

namespace zuno::workbench {

// The headless instrument panel. Its settings are "Ordinate" ("T"), "Slit" (2), "Wl" (500) and
// "IntTime" (1) until a setup description names others. LoadSettings and the user's changes
// raise SettingsChanged; changes from code raise nothing. Every operation the module calls is
// written to a call log, so traces and tests can show them.
class UCZUNOPanel : public ControlBase, public UCZUNO {
  public:
    static constexpr InterfaceId kIID{"UCZUNOPanel.1"};
    UCZUNOPanel();
    ~UCZUNOPanel() override;

    void* QueryInterface(const InterfaceId& iid) override;

    void ResetSettings() override;
    // Values of keys the panel has (ignoring case) are taken over; other keys are left out.
    void LoadSettings(const PropertyList& settings) override;
    // Converted to the setting's type (13 when it cannot be); an unknown name is added.
    void SetSetting(const std::string& name, const Variant& value) override;
    PropertyListPtr Settings() const override;
    void SetInstInfo(const InstInfoPtr& info) override;
    void RefreshPanel() override;
    // One setting per item; its default is the built-in one when the item's range allows it,
    // else the first value of the range. Current values that still fit are kept.
    void SetSetupDesc(const FieldListPtr& desc) override;
    void SetPanelMode(int32_t mode) override;
    void LocalizePanel() override;
    void SetOnSettingsChanged(std::function<void()> handler) override;

    Variant Setting(const std::string& name) const;  // empty when the panel has no such setting
    int32_t PanelMode() const { return panelMode_; }
    InstInfoPtr InstInfo() const { return instInfo_; }
    const std::vector<std::string>& CallLog() const { return callLog_; }
    int32_t CallCount(const std::string& operation) const;  // log entries starting so

    // The user changes a setting on the panel: converted, checked against the setting's range
    // (380 when outside, 5 for a name the panel does not show), stored, SettingsChanged raised.
    // False, changing nothing, when the panel is hidden or disabled.
    bool UserChangeSetting(const std::string& name, const Variant& value);

  protected:
    bool CallMethod(const std::string& key, const std::vector<Variant>& args,
                    Variant& out) override;
    void OnReleaseExtender() override;

  private:
    static const ControlPropertyTable& Table();

    using Defaults = std::vector<std::pair<FieldDescPtr, Variant>>;

    PropertyList& Current() const;                // created on first use
    int32_t Find(const std::string& name) const;  // 1.., 0 when absent
    void Log(std::string entry) { callLog_.push_back(std::move(entry)); }
    void RaiseSettingsChanged();
    static Defaults BuiltInDefaults();

    mutable PropertyListPtr settings_;
    Defaults defaults_;
    FieldListPtr setupDesc_;
    InstInfoPtr instInfo_;
    int32_t panelMode_ = 0;
    std::vector<std::string> callLog_;
    std::function<void()> onSettingsChanged_;
};

}  // namespace zuno::workbench
