#pragma once

#include "host/AcqData.h"
#include "host/FieldDesc.h"
#include "host/FieldList.h"
#include "host/InstInfo.h"
#include "host/PropertyList.h"
#include "host/QVGraph.h"
#include "host/QVSpread.h"
#include "instrument/ProxyScan3D.h"

namespace zuno::scan3d {

// What the measurement steps (the scan series and the background) need of the control: its
// proxy, result views, acquisition data and the display state of the page. The control
// implements it; the steps hold it only during a call.
class Scan3DRunContext {
  public:
    virtual ~Scan3DRunContext() = default;

    virtual CZUNOProxy& Proxy() = 0;  // raises 91 when no instrument is assigned
    virtual QVGraph& ResultGraph() = 0;
    virtual QVSpread& ResultTable() = 0;
    virtual AcqDataPtr CurrentAcqData() = 0;  // may be empty
    virtual void SetCurrentAcqData(const AcqDataPtr& data) = 0;
    virtual PropertyListPtr InstrumentInfo() = 0;
    virtual FieldListPtr SetupDesc() = 0;
    virtual InstInfoPtr Instrument() = 0;
    virtual bool ShowBackground() = 0;
    virtual bool KeepResults() = 0;
    virtual FieldDescPtr ShownOrdinateField() = 0;  // OrdinateFields item OrdinateFieldIndex
    virtual void RaiseNewDataAvail() = 0;
};

}  // namespace zuno::scan3d
