#pragma once

#include "host/AcqData.h"
#include "host/FieldDesc.h"
#include "host/FieldList.h"
#include "host/InstInfo.h"
#include "host/PropertyList.h"
#include "host/QVGraph.h"
#include "host/QVSpread.h"
#include "instrument/CZUNOProxy.h"

namespace zuno {

// What a module's measurement steps (the run and its correction) need of the control: its
// proxy, result views, acquisition data and the display state of the page. The control
// implements it; the steps hold it only during a call. A module adds what only its own steps
// ask for.
template <ProxyVariant V>
class RunContext {
  public:
    virtual ~RunContext() = default;

    virtual CZUNOProxyT<V>& Proxy() = 0;  // raises 91 when no instrument is assigned
    virtual QVGraph& ResultGraph() = 0;
    virtual QVSpread& ResultTable() = 0;
    // The run's acquisition data, taken by InitMeasurement; may be empty.
    virtual AcqDataPtr CurrentAcqData() = 0;
    // InitMeasurement's data becomes the run's (and the shown); without one the run stores into
    // the data the module holds.
    virtual void SetCurrentAcqData(const AcqDataPtr& data) = 0;
    // The data the result views show: other than the run's once the host loaded other data.
    // The views are left alone while they show other data.
    virtual AcqDataPtr ShownAcqData() { return CurrentAcqData(); }
    virtual PropertyListPtr InstrumentInfo() = 0;
    virtual FieldListPtr SetupDesc() = 0;
    virtual InstInfoPtr Instrument() = 0;
    virtual bool KeepResults() = 0;
    virtual FieldDescPtr ShownOrdinateField() = 0;  // OrdinateFields item OrdinateFieldIndex
    virtual void RaiseNewDataAvail() = 0;
};

}  // namespace zuno
