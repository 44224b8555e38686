/*
 * Measures a background scan and stores it as the first correction record of the acquisition data.
 * The record is prepared with its descriptions and wavelengths, the instrument's correction is
 * switched off, and run_ fills the y values while optionally drawing into a curve and a table
 * column. Only a complete scan gets a valid time and is passed to the proxy, after which the
 * correction is switched on again. Errors raised on the way end the sequence and come back as the
 * returned number, 0 meaning success.
 */
#include "scan3d/Scan3DBackground.h"

#include "framework/base/ModMain.h"
#include "framework/base/RunSteps.h"
#include "host/DXConst.h"
#include "platform/DateTime.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "scan3d/Scan3DResults.h"

namespace zuno::scan3d {
namespace {

using RunSteps::Check;

}  // namespace

int32_t Scan3DBackground::MeasureBackground(HostMethod& method, const AcqDataPtr& data) {
    const int32_t number = TrapErrors([&] {
        HostEnv& env = ModMain::Env();
        TextCatalog& catalog = ModMain::Catalog();
        CZUNOProxy& proxy = context_.Proxy();
        if (!data)
            Raise(ErrorNumbers::kObjectNotSet, "No acquisition data to store the background in");

        const int32_t n = method.DimLength(1);
        // The count comes first so that there is a record 1 to fetch on the next line.
        data->SetCorrectionCount(1);
        CorrectionDataPtr record = data->Correction(1);
        if (!record) Raise(ErrorNumbers::kObjectNotSet, "The background record is not set");
        record->SetID(DXConst::kBaseCorrID);
        record->SetXDesc(method.DimDesc(1, 1));
        auto defs = method.ResultDefs();
        if (!defs) Raise(ErrorNumbers::kObjectNotSet, "The method has no result definitions");
        record->SetYDesc(env.NewCurveDesc(defs->Item(1), nullptr));
        record->SetLength(n);
        // Until the scan is complete the record carries no valid time, so an interrupted
        // measurement is never taken for a valid background.
        data->SetCorrectionTime(1, ModMain::Num().MissingValue(ValueType::Date).AsDate());
        DataVectorPtr x = record->XValues();
        DataVectorPtr y = record->YValues();
        if (!x || !y) Raise(ErrorNumbers::kObjectNotSet, "The background record has no values");
        // The wavelengths are stored in the reverse of the method's order: with n = 3, item 1
        // takes the method's value 3, item 2 its value 2 and item 3 its value 1.
        for (int32_t i = 1; i <= n; ++i) x->SetItem(i, method.DimValue(1, 1, n - i + 1));

        // Switched off before the scan, so that the background is not itself measured with a
        // correction applied.
        Check(proxy.SendProperty(DXConst::kBaseCorr, DXConst::kOff));

        // Both stay -1 when the background is not shown, and ScanRun then receives no index of a
        // curve or column created here.
        int32_t column = -1;
        int32_t curve = -1;
        if (context_.ShowBackground()) {
            FieldDescPtr ordinate = context_.ShownOrdinateField();
            if (!ordinate) Raise(ErrorNumbers::kObjectNotSet, "The shown ordinate is not set");
            column = context_.ResultTable().AddColumn(Scan3DResults::BackgroundField(*ordinate),
                                                      Scan3DResults::kColumnWidth);
            std::string name = record->Name();
            // With results kept, curves of several measurements can stand in one graph, so the
            // data's name is put in front to tell them apart.
            if (context_.KeepResults()) name = data->DataName() + "." + name;
            curve = context_.ResultGraph().AddCurve(name);
        }

        env.ShowStatus(catalog.Lookup("Measure background ...", ""));
        proxy.SetSimVal(3, 0.1);
        Check(run_.ScanRun(*x, *y, curve, column));
        // A scan that ended before its last wavelength is no background: stamped valid, its
        // partial curve would be handed to the instrument and reused for hours.
        if (y->Count() < n)
            Raise(ErrorNumbers::kInvalidProcedureCall, "The background scan ended after " +
                                                           std::to_string(y->Count()) + " of " +
                                                           std::to_string(n) + " wavelengths");
        proxy.SetSimVal(3, 1.0);
        env.ShowStatus("");
        // Replaces the missing time only now that the number of values has been checked; moving it
        // before the scan would let a partial record pass as valid.
        data->SetCorrectionTime(1, DateTime::Now());
        // The new record is handed over before the correction is switched on, so the correction
        // does not start with the previous background.
        proxy.UpdateCalibration(*record);
        Check(proxy.SendProperty(DXConst::kBaseCorr, DXConst::kOn));
    });
    // This also runs when the failure came before the correction was switched off, where sending
    // On again is the only effect. The outcome of this second attempt is dropped on purpose, so
    // the caller gets the number of the first error.
    if (number != 0) {
        // The instrument's own correction must be back on for the samples that follow.
        (void)TrapErrors(
            [&] { (void)context_.Proxy().SendProperty(DXConst::kBaseCorr, DXConst::kOn); });
    }
    return number;
}

}  // namespace zuno::scan3d
