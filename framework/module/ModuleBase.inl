// Implementation of ModuleBase; included by ModuleBase.h only.

#include <cctype>

#include "framework/base/DlgFile.h"
#include "framework/base/MethodEntries.h"
#include "framework/base/ModMain.h"
#include "framework/base/RunSteps.h"
#include "framework/base/UVUtils.h"
#include "framework/module/FormNames.h"
#include "framework/module/LiveObjects.h"
#include "host/DXConst.h"
#include "host/PageList.h"
#include "host/ProgIds.h"
#include "platform/DateTime.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"

namespace zuno {

template <ProxyVariant V>
ModuleBase<V>::ModuleBase(ModuleTraits traits, const FormDescription& form)
    : traits_(std::move(traits)) {
    LiveObjects::Add();
    // A form whose controls cannot be made (a class or a design property the host's control
    // library lacks) leaves an empty control; every operation then fails with the creation's
    // error instead of reaching for controls that are not there.
    formError_ = TrapErrors([&] {
        controls_ = ControlCollection::Build(form);
        graph_ = Ctl<QVGraph>(FormNames::kResultGraph);
        table_ = Ctl<QVSpread>(FormNames::kResultTable);
        panel_ = Ctl<UCZUNO>(FormNames::kInstControl);
    });
    if (formError_ != 0) {
        controls_.Clear();
        graph_.reset();
        table_.reset();
        panel_.reset();
    }
}

template <ProxyVariant V>
void ModuleBase<V>::RequireForm() const {
    if (formError_ != 0)
        Raise(formError_,
              "The control's form could not be built (error " + std::to_string(formError_) + ")");
}

template <ProxyVariant V>
ModuleBase<V>::~ModuleBase() {
    // Releases the proxy (which unlocks the instrument), the lists and the host's references.
    proxy_.reset();
    acqData_.reset();
    runData_.reset();
    instInfo_.reset();
    LiveObjects::Remove();
}

template <ProxyVariant V>
void ModuleBase<V>::Create() {
    (void)TrapErrors([&] {
        RequireForm();
        auto page = Ctl<Control>(FormNames::kSetupPage);
        page->SetLeft(0);
        page->SetTop(0);
        Ctl<Control>(FormNames::kResultPanel)->SetTop(-30);
        if (!traits_.temperatureLayout) {
            Graph().SetLeft(0);
            Graph().SetTop(0);
            Table().SetLeft(0);
            Table().SetTop(0);
        }
        graphShown_ = true;
        WireCommonHandlers();
        MethodEntries::InitEntries();
        BuildResultViews();
        RegisterPageEntries();
    });
}

template <ProxyVariant V>
void ModuleBase<V>::WireCommonHandlers() {
    Ctl<QVPicButton>(FormNames::kShowDetails)->SetOnClick([this](int32_t) { ShowDetails(); });
    Ctl<QVPicButton>(FormNames::kHideDetails)->SetOnClick([this](int32_t) { HideDetails(); });
    Graph().SetOnShowTableRequest([this] { (void)TrapErrors([&] { ShowTable(); }); });
    Table().SetOnShowGraphRequest([this] { (void)TrapErrors([&] { ShowGraph(); }); });
    Table().SetOnSaveRequest([this] { SaveTable(); });
    Graph().SetOnPrintRequest([this] { (void)TrapErrors([&] { Graph().Print(); }); });
    Graph().SetOnCopyRequest([this] { (void)TrapErrors([&] { Graph().CopyToClipboard(); }); });
    Table().SetOnPrintRequest([this] { (void)TrapErrors([&] { Table().Print(); }); });
    Ctl<zuno::Panel>(traits_.firstSetupPanel)
        ->SetOnMouseDown([this](int32_t button, int32_t x, int32_t y) {
            (void)TrapErrors([&] { OnSetupMouseDown(button, x, y); });
        });
    Ctl<MenuItem>(FormNames::kCopyMethod)->SetOnClick([this] { CopyMethod(); });
}

template <ProxyVariant V>
void ModuleBase<V>::OnSetupMouseDown(int32_t button, int32_t x, int32_t y) {
    if (button != 2) return;
    auto panel = Ctl<Control>(traits_.firstSetupPanel);
    Ctl<MenuItem>(FormNames::kPopUp)->PopupMenu(panel->Left() + x, panel->Top() + y);
}

template <ProxyVariant V>
void ModuleBase<V>::CopyMethod() {
    (void)TrapErrors([&] {
        HostMethodPtr method = New<HostMethod>(ProgIds::kHostMethod);
        HostMethod& copy = RunSteps::Require(method, "The temporary method");
        (void)TrapErrors([&] { WriteMethodCopy(copy); });
        UVUtils::CopyMethodText(copy);
    });
}

// ---- Pages, rights and instrument -------------------------------------------------------------

template <ProxyVariant V>
PageListPtr ModuleBase<V>::AvailPages() {
    auto pages = New<PageList>(ProgIds::kPageList);
    pages->SetCount(2);
    pages->SetItem(1, "1;" + ModMain::Catalog().Lookup("Setup", "") + ";Setup");
    pages->SetItem(2, "2;" + ModMain::Catalog().Lookup("Online", "") + ";Online");
    return pages;
}

template <ProxyVariant V>
void ModuleBase<V>::DisplayPage(int32_t /*pPageID*/, bool pLocked) {
    (void)TrapErrors([&] {
        RequireForm();
        auto first = Ctl<Control>(traits_.firstSetupPanel);
        auto second = Ctl<Control>(traits_.secondSetupPanel);
        auto inst = Ctl<Control>(FormNames::kInstPanel);
        first->SetEnabled(!pLocked);
        second->SetEnabled(!pLocked);
        inst->SetEnabled(!pLocked);
        Graph().SetPopupEnabled(!pLocked);
        Table().SetPopupEnabled(!pLocked);

        const bool mayEdit = canEditMethod_ != 0;
        first->SetVisible(mayEdit);
        second->SetVisible(mayEdit);
        inst->SetVisible(mayEdit && detailsShown_);
        Ctl<Control>(FormNames::kShowDetails)->SetVisible(mayEdit && !detailsShown_);
        Ctl<Control>(FormNames::kHideDetails)->SetVisible(mayEdit && detailsShown_);

        RecomputeSetupHeight();

        const int32_t graphCode = graphShown_ ? Graph().PopupCode() : 0;
        const int32_t tableCode = graphShown_ ? 0 : Table().PopupCode();
        events_.Raise(traits_.graphSelectedId, {Variant(graphCode)});
        events_.Raise(traits_.spreadSelectedId, {Variant(tableCode)});
        Layout();
    });
}

template <ProxyVariant V>
int32_t ModuleBase<V>::SetupModule(const UserCfgPtr& pUserCfg, const RightsPtr& pRights) {
    return TrapErrors([&] {
        using RunSteps::Require;
        canEditMethod_ =
            Require(pRights, "Rights").IsAllowed(traits_.rightObject, traits_.rightAction) ? -1 : 0;
        auto settings = Require(pUserCfg, "UserCfg").UserSettings();
        keepResults_ =
            !Require(settings, "UserSettings").Value(DXConst::kAutoClearResults).AsBool();
    });
}

template <ProxyVariant V>
std::string ModuleBase<V>::UsedInstType(int32_t /*pIndex*/) {
    return traits_.usedInstType;
}

template <ProxyVariant V>
int32_t ModuleBase<V>::SetInstrument(int32_t pIndex, const InstInfoPtr& pInstInfo) {
    return TrapErrors([&] {
        if (pIndex != 1) return;
        instInfo_ = pInstInfo;
        proxy_ = std::make_unique<Proxy>();
    });
}

template <ProxyVariant V>
void ModuleBase<V>::LocalizeControl() {
    std::shared_ptr<LocalizationSection> section;
    RunSteps::Quietly([&] {
        auto dictionary = ModMain::Catalog().Dictionary();
        if (dictionary) section = dictionary->Section(traits_.controlName);
    });
    if (!section) return;
    for (int32_t i = 1; i <= controls_.Count(); ++i) {
        RunSteps::Quietly([&] {
            const ControlPtr& control = controls_.At(i);
            const std::string indexText =
                control->Index() >= 0 ? std::to_string(control->Index()) : std::string();
            const LocalizationEntry* entry = section->Entry(control->Name(), indexText);
            if (!entry) return;
            // Not a structured binding: clang 14 cannot capture one in a lambda.
            for (const auto& item : entry->properties)
                RunSteps::Quietly(
                    [&] { ModMain::Catalog().ApplyText(control, item.first, item.second); });
        });
    }
    RunSteps::Quietly([&] { Panel().LocalizePanel(); });
}

template <ProxyVariant V>
int32_t ModuleBase<V>::UpdateConfigDisplay() {
    return TrapErrors([&] {
        using RunSteps::Require;
        RequireForm();
        if (!proxy_) Raise(ErrorNumbers::kObjectNotSet, "No instrument has been assigned");
        proxy_->GetInstSetupDesc(Require(setupDesc_, "SetupDesc"));
        Panel().SetInstInfo(instInfo_);
        Panel().RefreshPanel();
        if (traits_.temperatureLayout) {
            Panel().SetPanelMode(2);
            Panel().SetSetupDesc(setupDesc_);
        } else {
            Panel().SetSetupDesc(setupDesc_);
            Panel().SetPanelMode(2);
        }
        auto config = Require(instInfo_, "InstInfo").ConfigValues();
        Require(instrumentInfo_, "InstrumentInfo").Assign(Require(config, "ConfigValues"));
        ApplyConfigLimits();
        Layout();
    });
}

// ---- Method -------------------------------------------------------------------------------------

template <ProxyVariant V>
void ModuleBase<V>::ClearMethod() {
    (void)TrapErrors([&] {
        RequireForm();
        moduleTitle_ = ModMain::Catalog().Lookup("New", "") + traits_.titleSuffix;
        Panel().ResetSettings();
        ResetMethodPage();
        ClearAcqData();
    });
}

template <ProxyVariant V>
int32_t ModuleBase<V>::LoadMethod(const HostMethodPtr& pMethod) {
    return TrapErrors([&] {
        RequireForm();
        HostMethod& method = RunSteps::Require(pMethod, "Method");
        moduleTitle_ = method.Name();
        ReadMethodPage(method);
        DefineOnlineResult(method);
    });
}

template <ProxyVariant V>
int32_t ModuleBase<V>::UpdateMethod(const HostMethodPtr& pMethod) {
    return TrapErrors([&] {
        RequireForm();
        HostMethod& method = RunSteps::Require(pMethod, "Method");
        ValidatePage();
        WriteMethodPage(method);
        DefineOnlineResult(method);
    });
}

template <ProxyVariant V>
void ModuleBase<V>::DefineOnlineResult(HostMethod& method) {
    // A stored method may hold an empty position where the axes come from: it is refused by
    // name instead of being read.
    const std::string axes =
        RunSteps::Require(method.DimDesc(1, 1), "The method's first grid descriptor").ID() + ";" +
        RunSteps::Require(method.ResultValueType(1), "The method's first result definition").ID();
    method.SetOnlineResultCount(1);
    auto axisSet = ModMain::App().NewResultAxes("", "Acq", "Any", axes);
    auto definition = ModMain::App().NewOnlineResult(ModMain::Catalog().Lookup("Online Result", ""),
                                                     axisSet, Graph().Format(), "");
    method.SetOnlineResult(1, definition);
}

// ---- Measurement --------------------------------------------------------------------------------

template <ProxyVariant V>
int32_t ModuleBase<V>::InitMeasurement(const HostMethodPtr& pMethod, const AcqDataPtr& pAcqData) {
    return TrapErrors([&] {
        RequireForm();
        InitMeasurementBody(pMethod, pAcqData);
    });
}

template <ProxyVariant V>
int32_t ModuleBase<V>::ExitMeasurement(const HostMethodPtr& pMethod) {
    (void)TrapErrors([&] {
        RequireForm();
        ExitMeasurementBody(pMethod);
    });
    return 0;
}

template <ProxyVariant V>
int32_t ModuleBase<V>::MeasureSample(const HostMethodPtr& pMethod, ResType pResType,
                                     int32_t pSampleNo, const SampleInfoPtr& pSampleInfo) {
    return TrapErrors([&] {
        RequireForm();
        MeasureSampleBody(pMethod, pResType, pSampleNo, pSampleInfo);
    });
}

template <ProxyVariant V>
int32_t ModuleBase<V>::MeasureSetup(ResType, int32_t, const SampleInfoPtr&, int32_t&) {
    return 0;
}

template <ProxyVariant V>
bool ModuleBase<V>::CorrectionRequired(const HostMethodPtr& /*pMethod*/, const AcqDataPtr& pData) {
    // No trap: an error (an unknown interval code, no instrument) reaches the host.
    if (!pData || pData->CorrectionCount() < 1) return true;
    NumUtil& num = ModMain::Num();
    const Date measured = pData->CorrectionTime(1);
    if (measured == num.MissingValue(ValueType::Date).AsDate()) return true;

    std::string validity =
        RunSteps::Require(instInfo_, "InstInfo").ConfigValue(DXConst::kMaxBaseValid);
    int32_t limit = 8;
    std::string unit = "h";
    if (!validity.empty()) {
        const std::string count = ModMain::Text().NextToken(validity, " ");
        limit = num.TextToInt(count);
        unit = validity;
    }
    if (limit == num.MissingValue(ValueType::Long).AsLong() || limit < 1) return true;

    const int64_t age = DateTime::DateDiff(unit, measured, DateTime::Now());
    if (age > limit) {
        TextCatalog& catalog = ModMain::Catalog();
        const std::string question = catalog.Lookup("MsgInvBase", traits_.invalidBaseText) + " " +
                                     num.DateToText(measured, "") + "\n" +
                                     catalog.Lookup("MsgNewBase", traits_.newBaseText);
        constexpr int32_t kYesNoQuestion = 4 + 32;
        if (PlatformServices::GetQuestionBox().Ask(question, kYesNoQuestion, "") == Answer::kYes)
            return true;
    }
    if (!proxy_) Raise(ErrorNumbers::kObjectNotSet, "No instrument has been assigned");
    proxy_->UpdateCalibration(*pData->Correction(1));
    return false;
}

template <ProxyVariant V>
int32_t ModuleBase<V>::MeasureCorrection(const HostMethodPtr& pMethod, const AcqDataPtr& pData) {
    return TrapErrors([&] {
        RequireForm();
        MeasureCorrectionBody(pMethod, pData);
    });
}

// ---- Results ------------------------------------------------------------------------------------

template <ProxyVariant V>
void ModuleBase<V>::ClearAcqData() {
    RequireForm();
    ClearAcqDataBody();
}

template <ProxyVariant V>
int32_t ModuleBase<V>::LoadAcqData(const AcqDataPtr& pData) {
    return TrapErrors([&] {
        RequireForm();
        LoadAcqDataBody(pData);
    });
}

template <ProxyVariant V>
void ModuleBase<V>::GetSelectedCurves(const CurveInfoPtr& pInfo, const CurveInfoPtr& pCurve) {
    (void)TrapErrors([&] {
        RequireForm();
        GetSelectedCurvesBody(pInfo, pCurve);
    });
}

template <ProxyVariant V>
void ModuleBase<V>::HandleMenuCommand(const std::string& pType, std::string& pCommand) {
    RequireForm();
    if (EqualsNoCase(pType, "Graph"))
        Graph().HandleMenu(pCommand);
    else if (EqualsNoCase(pType, "Table"))
        Table().HandleMenu(pCommand);
}

template <ProxyVariant V>
void ModuleBase<V>::ReleaseExtender() {
    for (int32_t i = 1; i <= controls_.Count(); ++i) {
        RunSteps::Quietly(
            [&] { CallByName(controls_.At(i), "ReleaseExtender", CallKind::Method); });
    }
    RunSteps::Quietly([] { MethodEntries::ClearEntries(); });
}

// ---- Layout and detail toggling -----------------------------------------------------------------

template <ProxyVariant V>
void ModuleBase<V>::Resize(int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
    Layout();
}

template <ProxyVariant V>
void ModuleBase<V>::Layout() {
    if (formError_ != 0) return;  // nothing to lay out
    const int32_t h = height_;
    const int32_t w = width_ + 15;
    auto find = [this](const std::string& name) { return controls_.Find(name); };
    auto page = find(FormNames::kSetupPage);
    auto result = find(FormNames::kResultPanel);
    auto first = find(traits_.firstSetupPanel);
    auto second = find(traits_.secondSetupPanel);
    auto inst = find(FormNames::kInstPanel);
    auto step = [](auto&& action) { RunSteps::Quietly(action); };

    step([&] { page->SetWidth(w); });
    step([&] { page->SetHeight(h); });
    step([&] { result->SetWidth(w); });
    step([&] { result->SetHeight(h - setupHeight_ + 45); });
    for (Control* view :
         {static_cast<Control*>(graph_.get()), static_cast<Control*>(table_.get())}) {
        step([&] { view->SetWidth(w); });
        step([&] { view->SetHeight(h - setupHeight_); });
        if (traits_.temperatureLayout) step([&] { view->SetLeft(0); });
    }
    step([&] { first->SetTop(table_->Height() + 15); });
    step([&] { first->SetWidth(w); });
    step([&] { second->SetTop(first->Top() + first->Height() + 15); });
    step([&] { second->SetWidth(w); });
    step([&] { inst->SetTop(second->Top() + second->Height() + 15); });
    step([&] { inst->SetWidth(w); });
    if (!traits_.temperatureLayout) step([&] { panel_->SetWidth(w - 30); });
    step([&] { find(FormNames::kHideDetails)->SetTop(h - 450); });
    step([&] { find(FormNames::kShowDetails)->SetTop(h - 450); });
    if (traits_.temperatureLayout) {
        step([&] { first->SetTop(result->Height()); });
        step([&] { first->SetWidth(w); });
    }
}

template <ProxyVariant V>
void ModuleBase<V>::ShowDetails() {
    (void)TrapErrors([&] {
        detailsShown_ = true;
        Ctl<Control>(FormNames::kShowDetails)->SetVisible(false);
        Ctl<Control>(FormNames::kHideDetails)->SetVisible(true);
        auto inst = Ctl<Control>(FormNames::kInstPanel);
        inst->SetVisible(true);
        setupHeight_ = Ctl<Control>(traits_.firstSetupPanel)->Height() +
                       Ctl<Control>(traits_.secondSetupPanel)->Height() + inst->Height() + 45;
        Layout();
    });
}

template <ProxyVariant V>
void ModuleBase<V>::HideDetails() {
    (void)TrapErrors([&] {
        detailsShown_ = false;
        Ctl<Control>(FormNames::kShowDetails)->SetVisible(true);
        Ctl<Control>(FormNames::kHideDetails)->SetVisible(false);
        Ctl<Control>(FormNames::kInstPanel)->SetVisible(false);
        setupHeight_ = Ctl<Control>(traits_.firstSetupPanel)->Height() +
                       Ctl<Control>(traits_.secondSetupPanel)->Height() + 45;
        Layout();
    });
}

template <ProxyVariant V>
void ModuleBase<V>::RecomputeSetupHeight() {
    setupHeight_ = 0;
    if (canEditMethod_ != 0) {
        setupHeight_ = Ctl<Control>(traits_.secondSetupPanel)->Height() +
                       Ctl<Control>(traits_.firstSetupPanel)->Height() + 45;
    }
    // A user who may not edit sees no instrument panel, so it takes no room either, whatever
    // the details flag says: the views fill the control.
    if (canEditMethod_ != 0 && detailsShown_)
        setupHeight_ += Ctl<Control>(FormNames::kInstPanel)->Height();
}

// ---- Result views -------------------------------------------------------------------------------

template <ProxyVariant V>
void ModuleBase<V>::ShowTable() {
    graphShown_ = false;
    Graph().SetVisible(false);
    Table().SetVisible(true);
    events_.Raise(traits_.spreadSelectedId, {Variant(Table().PopupCode())});
    events_.Raise(traits_.graphSelectedId, {Variant(0)});
}

template <ProxyVariant V>
void ModuleBase<V>::ShowGraph() {
    graphShown_ = true;
    Graph().SetVisible(true);
    Table().SetVisible(false);
    events_.Raise(traits_.graphSelectedId, {Variant(Graph().PopupCode())});
    events_.Raise(traits_.spreadSelectedId, {Variant(0)});
}

template <ProxyVariant V>
void ModuleBase<V>::SaveTable() {
    const int32_t number = TrapErrors([&] {
        const std::string title = ModMain::Catalog().Lookup("Save File", "");
        std::string fileName;
        if (DlgFile::SaveFileDialog(window_, title, "", "", "txt", fileName) != 0) return;
        ModMain::Messages().CheckResult(Table().SaveToFile(fileName), "*");
    });
    if (number != 0) {
        (void)TrapErrors(
            [&] { ModMain::Env().ShowError(ModMain::Messages().MessageText(number)); });
    }
}

template <ProxyVariant V>
void ModuleBase<V>::RaiseNewDataAvail() {
    events_.Raise(traits_.newDataAvailId);
}

}  // namespace zuno
