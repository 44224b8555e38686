/*
 * Checks a host method's parameters, display values, dimension grid, result definitions and
 * instrument records. Parameters are found by key, ignoring case, or by position from 1. What
 * matters most is sharing: the instrument setup and the result definition list are live views of
 * the method's own data, while instrument records and the descriptors inside definitions are
 * copies. Growing a parameter count or a dimension length adds blank entries; a negative one
 * raises 5, and a bad position 9.
 */
#include <gtest/gtest.h>

#include "ErrorMatchers.h"
#include "workbench/objects/FieldDescImpl.h"
#include "workbench/objects/HostMethodImpl.h"
#include "workbench/objects/ResultDefImpl.h"

using namespace zuno;
using namespace zuno::workbench;

TEST(HostMethod, SetParamUpdatesAnExistingKeyAndAppendsANewOne) {
    HostMethodImpl method;
    method.SetParam("WLStart", ValueType::Number, 400.0);
    method.SetParam("ScanParam", ValueType::Text, "Time");
    // The same key in another case: the value at position 1 changes, but the first spelling stays
    // as the ID.
    method.SetParam("wlstart", ValueType::Number, 410.0);

    ASSERT_EQ(method.ParamCount(), 2);
    EXPECT_EQ(method.ParamIndex("WLSTART"), 1);
    EXPECT_EQ(method.ParamValue(1), Variant(410.0));
    EXPECT_EQ(method.ParamDesc(1)->ID(), "WLStart");
    EXPECT_EQ(method.ParamDesc(2)->Name(), "ScanParam");
    EXPECT_EQ(method.ParamDesc(2)->Type(), ValueType::Text);

    // A missing key yields the caller's fallback and is not added, which the index check below
    // confirms.
    EXPECT_EQ(method.GetParam("NrScanRegs", int32_t{1}), Variant(int32_t{1}));
    EXPECT_LT(method.ParamIndex("NrScanRegs"), 1);
    EXPECT_EQ(method.GetParam("scanparam", "Temp"), Variant("Time"));
}

TEST(HostMethod, ReadingATextParameterAsANumberRaises13) {
    HostMethodImpl method;
    // SetParam does not check the value against the type; text under a Number parameter fails only
    // when read with AsDouble.
    method.SetParam("WLStep", ValueType::Number, "ten");
    ExpectRaises(
        13, [&] { method.GetParam("WLStep", 0.0).AsDouble(); }, "'ten'");
}

TEST(HostMethod, ParameterListByPosition) {
    HostMethodImpl method;
    method.SetParam("A", ValueType::Number, 1.0);
    // The new positions get blank entries, which have a descriptor with an empty ID rather than
    // none.
    method.SetParamCount(3);
    EXPECT_EQ(method.ParamDesc(3)->ID(), "");
    EXPECT_TRUE(method.ParamValue(3).IsEmpty());
    auto slit = FieldDescImpl::Make("Slit", ValueType::Number, "Slit", "nm");
    method.SetParamDesc(3, slit);
    method.SetParamValue(3, 2.0);
    EXPECT_EQ(method.GetParam("slit", 0.0), Variant(2.0));

    // Shrinking drops the entries past position 1 together with their keys, so Slit is no longer
    // found.
    method.SetParamCount(1);
    EXPECT_EQ(method.ParamIndex("Slit"), 0);
    ExpectRaises(
        9, [&] { method.ParamValue(2); }, "position 2 of the method's parameters");
    ExpectRaises(5, [&] { method.SetParamCount(-1); });
    ExpectRaises(91, [&] { method.SetParamDesc(1, nullptr); });
}

// A module stores its instrument panel's settings among the parameters; the panel and the
// instrument take them back from the instrument setup, so both are one list.
TEST(HostMethod, InstrumentSetupIsTheParameterList) {
    HostMethodImpl m;
    m.SetParam("Slit", ValueType::Number, Variant(2.0));
    PropertyListPtr setup = m.InstrumentSetup();
    ASSERT_EQ(setup->Count(), 1);
    EXPECT_EQ(setup->Value("slit"), Variant(2.0));
    // Writes travel both ways: a field added to the setup becomes parameter 2, and a value set
    // there shows up in the setup.
    setup->AddField(FieldDescImpl::Make("Wl", ValueType::Number, "Wl"), Variant(500.0));
    EXPECT_EQ(m.ParamIndex("Wl"), 2);
    m.SetParamValue(2, Variant(510.0));
    EXPECT_EQ(setup->ItemValue(2), Variant(510.0));
}

TEST(HostMethod, DisplayValuesAreSeparateFromParameters) {
    HostMethodImpl method;
    method.SetDisplayValue("YAxisMax", ValueType::Number, 2.0);
    method.SetDisplayValue("yaxismax", ValueType::Number, 3.0);
    EXPECT_EQ(method.GetDisplayValue("YAXISMAX", 0.0), Variant(3.0));
    EXPECT_EQ(method.GetDisplayValue("ShowGridX", true), Variant(true));
    // The fallback 9 comes back, not the display value 3, since the same key lives in another
    // store.
    EXPECT_EQ(method.GetParam("YAxisMax", 9.0), Variant(9.0));
    EXPECT_EQ(method.DisplayValues().size(), 1u);
}

TEST(HostMethod, GridKeepsValuesWhenLengthGrowsAndChecksEveryIndex) {
    HostMethodImpl method;
    method.SetDimCount(2);
    method.SetDimDescCount(2, 2);
    method.SetDimDesc(2, 1, FieldDescImpl::Make("Temp", ValueType::Number, "Temp", "°C"));
    method.SetDimLength(2, 2);
    method.SetDimValue(2, 1, 1, 25.0);
    method.SetDimValue(2, 2, 2, 60.0);
    // Growing from 2 to 4 points must leave each value under its own descriptor and point:
    // descriptor 2 still has 60 at point 2, and its point 4 reads 0.
    method.SetDimLength(2, 4);

    EXPECT_EQ(method.DimValue(2, 1, 1), 25.0);
    EXPECT_EQ(method.DimValue(2, 2, 2), 60.0);
    EXPECT_EQ(method.DimValue(2, 2, 4), 0.0);
    EXPECT_EQ(method.DimDesc(2, 2)->ID(), "");  // new descriptors are empty, not missing
    EXPECT_EQ(method.DimLength(1), 0);

    ExpectRaises(
        9, [&] { method.DimValue(2, 1, 5); }, "points of dimension 2");
    ExpectRaises(
        9, [&] { method.DimValue(2, 3, 1); }, "descriptors of dimension 2");
    ExpectRaises(
        9, [&] { method.DimLength(3); }, "dimensions");
    ExpectRaises(9, [&] { method.SetDimValue(1, 1, 1, 0.0); });  // dimension 1 has no descriptor
    ExpectRaises(5, [&] { method.SetDimLength(2, -1); });
    EXPECT_EQ(method.DimLength(2), 4);
}

TEST(HostMethod, ResultDefsViewSharesTheItems) {
    HostMethodImpl method;
    auto abs = FieldDescImpl::Make("A", ValueType::Number, "Absorbance");
    method.SetResultDefCount(1);
    method.SetResultValueType(1, abs->ValueTypeObject());

    ResultDefListPtr defs = method.ResultDefs();
    ASSERT_EQ(defs->Count(), 1);
    EXPECT_EQ(defs->Item(1)->ID(), "A");
    EXPECT_EQ(defs->Item(1)->Field()->Name(), "Absorbance");
    abs->SetName("Changed");  // the definition holds a copy of the descriptor
    EXPECT_EQ(defs->Item(1)->Field()->Name(), "Absorbance");

    // Adding to the list raises the method's own count from 1 to 2.
    defs->Add(std::make_shared<ResultDefImpl>("T", nullptr));
    EXPECT_EQ(method.ResultDefCount(), 2);
    EXPECT_EQ(method.ResultValueType(2)->ID(), "T");
}

TEST(HostMethod, InstrumentSetupIsOwnedAndInstrumentRecordsAreCopies) {
    HostMethodImpl method;
    // Both calls have to return one object, or edits made through one result would not be seen
    // through the other.
    EXPECT_EQ(method.InstrumentSetup(), method.InstrumentSetup());

    auto record = std::make_shared<PropertyListImpl>();
    record->Set("InstName", "UV-1", ValueType::Text);
    method.SetInstrumentCount(1);
    method.SetInstrument(1, record);
    // Changed after it was handed over; the method must still hold UV-1.
    record->Set("InstName", "UV-2", ValueType::Text);
    EXPECT_EQ(method.Instrument(1)->Value("InstName"), Variant("UV-1"));
    ExpectRaises(
        9, [&] { method.Instrument(2); }, "instruments");
}
