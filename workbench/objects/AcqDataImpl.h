#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "host/AcqData.h"
#include "host/HostMethod.h"
#include "host/MissingValues.h"
#include "platform/CompactNumbers.h"
#include "workbench/objects/CorrectionDataImpl.h"
#include "workbench/objects/DataGrid.h"
#include "workbench/objects/PropertyListImpl.h"

namespace zuno::workbench {

// The acquisition data of a run in memory. The grid comes from the method (InitFromMethod);
// each result belongs to one (result type, sample) and holds, for two-dimensional data, a
// matrix [scan][point] of DimLength(2) x DimLength(1) values, for one-dimensional data one
// scan of DimLength(1) values. Unmeasured points hold the missing-number marker. Stores outside
// the grid raise 9 and write nothing.
class AcqDataImpl : public Implements<AcqData> {
  public:
    struct Result {
        ResType type = 0;
        int32_t sampleNo = 0;
        std::string name;
        bool measured = false;
        int32_t scans = 0;
        int32_t points = 0;
        // Scan-major: (scan - 1) * points + (point - 1). A day of scans is over a million
        // values and as many times, so both are kept compact; a result that holds no value
        // yet (a sample still to come) keeps neither.
        CompactNumbers values;
        // When each value was stored, in seconds on the host's clock (NaN: not known), in the
        // order of values.
        CompactNumbers times;

        double At(int32_t point, int32_t scan) const {
            return values.empty() ? Missing::kNumber : values[Index(point, scan)];
        }
        double TimeAt(int32_t point, int32_t scan) const {
            return times.empty() ? std::numeric_limits<double>::quiet_NaN()
                                 : times[Index(point, scan)];
        }
        size_t Index(int32_t point, int32_t scan) const {
            return static_cast<size_t>(scan - 1) * static_cast<size_t>(points) +
                   static_cast<size_t>(point - 1);
        }
    };
    struct CorrectionEntry {
        std::shared_ptr<CorrectionDataImpl> record;
        Date time;
    };
    using StoreObserver = std::function<void(ResType type, int32_t sample, int32_t point,
                                             int32_t scan, double value)>;
    // The host's clock in seconds, read when a value is stored.
    using TimeSource = std::function<double()>;
    // What changed besides a stored value, so durable storage can write that part again.
    enum class Change { Name, Grid, Results, Corrections, Instruments };
    using ChangeObserver = std::function<void(Change what)>;

    std::string DataName() const override { return name_; }
    void SetInstrumentInfo(int32_t i, const PropertyListPtr& info) override;

    int32_t DimLength(int32_t d) const override { return grid_.DimLength(d); }
    double DimValue(int32_t d, int32_t k, int32_t i) const override {
        return grid_.DimValue(d, k, i);
    }

    int32_t ResultCount(ResType type) const override;
    std::string ResultName(ResType type, int32_t i) const override;
    void SetMeasured(ResType type, int32_t sample, bool measured) override;

    void StorePoint(int32_t sample, int32_t point, int32_t scan, ResType type,
                    const DataVector& value, int32_t flags) override;
    void StoreValue(int32_t sample, int32_t point, ResType type, const DataVector& value,
                    int32_t flags) override;

    void ResultInfo(ResType type, int32_t i, PropertyList& info) const override;
    void ResultProfile(ResType type, int32_t i, int32_t dimension, DataVector& x,
                       DataVector& y) const override;
    void ResultData(ResType type, int32_t i, int32_t dimension, DataVector& x,
                    CurveSet& curves) const override;

    int32_t CorrectionCount() const override { return static_cast<int32_t>(corrections_.size()); }
    void SetCorrectionCount(int32_t count) override;  // new records carry the missing date
    CorrectionDataPtr Correction(int32_t i) const override;
    Date CorrectionTime(int32_t i) const override;
    void SetCorrectionTime(int32_t i, Date time) override;

    // Set-up by the host.
    void SetDataName(const std::string& name) {
        name_ = name;
        Changed(Change::Name);
    }
    // Takes the method's grid (lengths, copies of the descriptors, values); results already
    // held keep the values that still fit the new grid.
    void InitFromMethod(const HostMethod& method);
    // Adds the result of (type, sample), or renames it when it exists; its position among the
    // results of its type.
    int32_t AddResult(ResType type, int32_t sampleNo, const std::string& name);
    bool Measured(ResType type, int32_t sample) const;
    // Takes back the result of (type, sample) that was added last and holds no value: a sample
    // of the host's list that the run never came to. False, changing nothing, for any other.
    bool RemoveLastEmptyResult(ResType type, int32_t sample);
    // Records with every stored value when it was stored; without a source the time is NaN.
    void SetTimeSource(TimeSource source) { timeSource_ = std::move(source); }
    // Sets the time a stored value was measured (a reader restoring a file); positions as for
    // StorePoint, and the result must exist.
    void SetPointTime(ResType type, int32_t sample, int32_t point, int32_t scan, double seconds);
    // Called after each stored value, for the host's durable storage.
    void SetStoreObserver(StoreObserver observer) { observer_ = std::move(observer); }
    // Called after the name, the grid, a result's name or measured flag, the correction count
    // or a correction time, or an instrument record changed. A correction record filled in
    // place is seen when its time is set.
    void SetChangeObserver(ChangeObserver observer) { changeObserver_ = std::move(observer); }
    const StoreObserver& GetStoreObserver() const { return observer_; }
    const ChangeObserver& GetChangeObserver() const { return changeObserver_; }

    // Everything held, for saving and reloading data files.
    int32_t DimCount() const { return grid_.DimCount(); }
    const DataGrid& Grid() const { return grid_; }
    const std::vector<Result>& Results() const { return results_; }  // in order of addition
    const std::vector<CorrectionEntry>& Corrections() const { return corrections_; }
    int32_t InstrumentInfoCount() const { return static_cast<int32_t>(instruments_.size()); }
    PropertyListPtr InstrumentInfo(int32_t i) const;

  private:
    int32_t Points() const;
    int32_t Scans() const;
    void Reshape(Result& result) const;  // to the current grid, keeping what fits
    void Hold(Result& result) const;     // room for every value of the grid
    const Result& ResultAt(ResType type, int32_t i) const;
    Result* Find(ResType type, int32_t sample);
    const Result* Find(ResType type, int32_t sample) const;
    Result& FindOrCreate(ResType type, int32_t sample);
    std::vector<double> AxisValues(int32_t dimension) const;
    void Changed(Change what) const {
        if (changeObserver_) changeObserver_(what);
    }

    std::string name_;
    std::vector<std::shared_ptr<PropertyListImpl>> instruments_;
    DataGrid grid_{"the acquisition data's grid"};
    std::vector<Result> results_;
    std::vector<CorrectionEntry> corrections_;
    StoreObserver observer_;
    ChangeObserver changeObserver_;
    TimeSource timeSource_;
};

using AcqDataImplPtr = std::shared_ptr<AcqDataImpl>;

}  // namespace zuno::workbench
