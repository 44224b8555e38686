#pragma once

#include "host/FieldList.h"
#include "host/PropertyList.h"
#include "host/QVGraph.h"
#include "host/QVSpread.h"

namespace zuno {

// The start-up set-up of the result views and the value descriptors behind their captions,
// units and formats, for each of the two modules.
namespace ResultViewSetup {

// A descriptor of a shown value: value type number, control kind 1, flags (True, False, False).
FieldDescPtr NewValueField(const std::string& id, const std::string& captionKey,
                           const std::string& unit, const std::string& format);

// Ordinate descriptors "T" and "A" (the 3D module names "A" "Abs" with four decimals, the
// temperature module "A" with five and flags each descriptor 1).
FieldListPtr Scan3DOrdinateFields();
FieldListPtr TempScanOrdinateFields();
// The 3D module's scan-parameter descriptors "Time" and "Temp".
FieldListPtr ScanParamFields();

// Table cleared to its key column and graph axes at their start-up values.
void SetUpScan3DViews(QVSpread& table, QVGraph& graph);
void SetUpTempScanViews(QVSpread& table, QVGraph& graph);

// The temperature module's instrument record: type, name, ID (text) and last validation (date).
void TempScanInstrumentFields(PropertyList& list);

}  // namespace ResultViewSetup

}  // namespace zuno
