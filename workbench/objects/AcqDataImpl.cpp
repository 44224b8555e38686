/*
 * Holds a run's results in memory, one matrix for each pair of result type and sample, all shaped
 * by a single grid copied from the method. A store checks its positions against that grid, finds
 * or creates the result, makes room for its values on first use and then tells the store observer;
 * changes of structure go to the change observer instead. While the grid has no dimensions there
 * are zero points, so InitFromMethod has to run before values can be stored. Writers address a
 * result by sample number, whereas the reading methods built on ResultAt take its 1-based position
 * among the results of its type.
 */
#include "workbench/objects/AcqDataImpl.h"

#include <algorithm>
#include <limits>

#include "host/MissingValues.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "workbench/objects/CurveSetImpl.h"
#include "workbench/objects/DataVectorImpl.h"
#include "workbench/objects/FieldDescImpl.h"
#include "workbench/objects/ObjectChecks.h"

namespace zuno::workbench {
namespace {

std::string ResultsOf(ResType type) {
    return "the results of type " + std::to_string(type) + " of the acquisition data";
}

// Only the lower bound is checked: sample numbers are keys, not positions, so they may have gaps
// and may arrive in any order.
void CheckSample(int32_t sample) {
    if (sample >= 1) return;
    RaiseAbout(ErrorNumbers::kSubscriptOutOfRange,
               "sample number " + std::to_string(sample) +
                   " of the acquisition data; sample numbers start at 1");
}

}  // namespace

void AcqDataImpl::SetInstrumentInfo(int32_t i, const PropertyListPtr& info) {
    // A record replaces one held or is appended right after the last.
    ObjectChecks::CheckPosition(i, InstrumentInfoCount() + 1, "the acquisition data's instruments");
    // Must come before the copy below, which dereferences the pointer.
    ObjectChecks::CheckObject(info.get(), "instrument information " + std::to_string(i));
    // A copy: the module keeps changing its own record after handing it over.
    auto copy = std::make_shared<PropertyListImpl>();
    copy->Assign(*info);
    // The position check allows at most one past the end, so a larger i can only mean appending
    // and the records never have gaps.
    if (i > InstrumentInfoCount())
        instruments_.push_back(copy);
    else
        instruments_[static_cast<size_t>(i - 1)] = copy;
    Changed(Change::Instruments);
}

// Hands out the held record itself, not a copy, so a change made through it reaches this object
// without a call to the change observer.
PropertyListPtr AcqDataImpl::InstrumentInfo(int32_t i) const {
    ObjectChecks::CheckPosition(i, InstrumentInfoCount(), "the acquisition data's instruments");
    return instruments_[static_cast<size_t>(i - 1)];
}

int32_t AcqDataImpl::Points() const { return grid_.DimCount() >= 1 ? grid_.DimLength(1) : 0; }

// One-dimensional data counts as a single scan, which lets it share the matrix layout and lets
// StoreValue use scan 1.
int32_t AcqDataImpl::Scans() const { return grid_.DimCount() >= 2 ? grid_.DimLength(2) : 1; }

// Moves values by position, not by index, since the index depends on the number of points. Going
// from 3 to 4 points, the first value of scan 2 moves from index 3 to index 4, so merely resizing
// the array would mix up the scans. Values outside the new grid are dropped.
void AcqDataImpl::Reshape(Result& result) const {
    int32_t points = Points();
    int32_t scans = Scans();
    if (result.points == points && result.scans == scans) return;
    // With no values held there is nothing to move, and the arrays stay unallocated until Hold.
    if (result.values.empty()) {
        result.points = points;
        result.scans = scans;
        return;
    }
    const size_t size = static_cast<size_t>(points) * static_cast<size_t>(scans);
    // Filled with the markers first, so positions the old shape did not have read as unmeasured
    // with an unknown time.
    CompactNumbers values(size, Missing::kNumber);
    CompactNumbers times(size, std::numeric_limits<double>::quiet_NaN());
    for (int32_t s = 1; s <= std::min(scans, result.scans); ++s)
        for (int32_t p = 1; p <= std::min(points, result.points); ++p) {
            const size_t i = static_cast<size_t>(s - 1) * static_cast<size_t>(points) +
                             static_cast<size_t>(p - 1);
            values.Set(i, result.At(p, s));
            times.Set(i, result.TimeAt(p, s));
        }
    // The old points and scans must stay in place until the copy is done, because At and TimeAt
    // compute their index from them.
    result.values = std::move(values);
    result.times = std::move(times);
    result.points = points;
    result.scans = scans;
}

// Allocates on the first store, so samples still to come cost no room. The size comes from the
// result's own points and scans, so Reshape has to run first. Both arrays are made together, which
// is why testing values alone is enough.
void AcqDataImpl::Hold(Result& result) const {
    if (!result.values.empty()) return;
    const size_t size = static_cast<size_t>(result.points) * static_cast<size_t>(result.scans);
    result.values.resize(size, Missing::kNumber);
    result.times.resize(size, std::numeric_limits<double>::quiet_NaN());
}

void AcqDataImpl::InitFromMethod(const HostMethod& method) {
    // Built aside and moved in at the end, so an error while reading the method leaves the present
    // grid and results as they were.
    DataGrid grid("the acquisition data's grid");
    grid.SetDimCount(method.DimCount());
    for (int32_t d = 1; d <= method.DimCount(); ++d) {
        int32_t descs = method.DimDescCount(d);
        int32_t length = method.DimLength(d);
        grid.SetDimDescCount(d, descs);
        grid.SetDimLength(d, length);
        for (int32_t k = 1; k <= descs; ++k) {
            FieldDescPtr desc = method.DimDesc(d, k);
            // Copied so that the grid does not share descriptors with the method; a missing
            // descriptor is skipped, but its values are still taken.
            if (desc) grid.SetDimDesc(d, k, FieldDescImpl::CopyOf(*desc));
            for (int32_t i = 1; i <= length; ++i)
                grid.SetDimValue(d, k, i, method.DimValue(d, k, i));
        }
    }
    grid_ = std::move(grid);
    // Keeps every result in the shape of the grid, which ResultData relies on when it pairs the
    // axis with the curves.
    for (Result& r : results_) Reshape(r);
    Changed(Change::Grid);
}

// Linear search; a pair occurs at most once because results are added only through FindOrCreate.
// The pointer goes into the vector, so adding a result may invalidate it.
AcqDataImpl::Result* AcqDataImpl::Find(ResType type, int32_t sample) {
    for (Result& r : results_)
        if (r.type == type && r.sampleNo == sample) return &r;
    return nullptr;
}

const AcqDataImpl::Result* AcqDataImpl::Find(ResType type, int32_t sample) const {
    for (const Result& r : results_)
        if (r.type == type && r.sampleNo == sample) return &r;
    return nullptr;
}

// A new result gets a default name such as "Sample 3" and the grid's shape, but no arrays. The
// reference holds only until the next result is added. The change observer is not called here;
// that is left to the caller.
AcqDataImpl::Result& AcqDataImpl::FindOrCreate(ResType type, int32_t sample) {
    if (Result* r = Find(type, sample)) return *r;
    Result r;
    r.type = type;
    r.sampleNo = sample;
    r.name = "Sample " + std::to_string(sample);
    Reshape(r);
    results_.push_back(std::move(r));
    return results_.back();
}

int32_t AcqDataImpl::AddResult(ResType type, int32_t sampleNo, const std::string& name) {
    CheckSample(sampleNo);
    FindOrCreate(type, sampleNo).name = name;
    Changed(Change::Results);
    // Counts only results of the same type, up to the sample. With (type 1, sample 1), (type 2,
    // sample 1), (type 1, sample 2) held, adding type 1, sample 2 again renames it and returns 2.
    int32_t index = 0;
    for (const Result& r : results_) {
        if (r.type != type) continue;
        ++index;
        if (r.sampleNo == sampleNo) break;
    }
    return index;
}

// Looks only at the last result across all types, so a removal never shifts the position of
// another. A result without arrays passes the value test, as any_of is false for an empty range.
bool AcqDataImpl::RemoveLastEmptyResult(ResType type, int32_t sample) {
    if (results_.empty()) return false;
    const Result& last = results_.back();
    if (last.type != type || last.sampleNo != sample || last.measured) return false;
    if (std::any_of(last.values.begin(), last.values.end(),
                    [](double v) { return v != Missing::kNumber; }))
        return false;
    results_.pop_back();
    Changed(Change::Results);
    return true;
}

int32_t AcqDataImpl::ResultCount(ResType type) const {
    return static_cast<int32_t>(std::count_if(results_.begin(), results_.end(),
                                              [&](const Result& r) { return r.type == type; }));
}

const AcqDataImpl::Result& AcqDataImpl::ResultAt(ResType type, int32_t i) const {
    ObjectChecks::CheckPosition(i, ResultCount(type), [&] { return ResultsOf(type); });
    int32_t seen = 0;
    // The counter advances only when the type matches, because && skips the increment otherwise.
    for (const Result& r : results_)
        if (r.type == type && ++seen == i) return r;
    Raise(ErrorNumbers::kSubscriptOutOfRange);  // not reached: the position was checked
}

std::string AcqDataImpl::ResultName(ResType type, int32_t i) const {
    return ResultAt(type, i).name;
}

// Clearing the flag of a result that does not exist creates nothing, though the change observer is
// still called. Setting it creates the result under its default name.
void AcqDataImpl::SetMeasured(ResType type, int32_t sample, bool measured) {
    CheckSample(sample);
    if (Result* r = Find(type, sample)) {
        r->measured = measured;
    } else if (measured) {
        FindOrCreate(type, sample).measured = true;
    }
    Changed(Change::Results);
}

bool AcqDataImpl::Measured(ResType type, int32_t sample) const {
    const Result* r = Find(type, sample);
    return r && r->measured;
}

void AcqDataImpl::StorePoint(int32_t sample, int32_t point, int32_t scan, ResType type,
                             const DataVector& value, int32_t /*flags*/) {
    // Everything is checked before the result is created, so a bad store leaves no trace.
    CheckSample(sample);
    ObjectChecks::CheckPosition(point, Points(),
                                "the points (dimension 1) of the acquisition data");
    ObjectChecks::CheckPosition(scan, Scans(), "the scans (dimension 2) of the acquisition data");
    // Only the first item is stored. It is read before FindOrCreate, so an error here adds no
    // result.
    double v = value.Item(1);
    const double now = timeSource_ ? timeSource_() : std::numeric_limits<double>::quiet_NaN();
    // The order matters: Reshape sets the dimensions, Hold allocates from them, and Index needs
    // both. A result created here is not reported to the change observer, and its measured flag
    // stays unset.
    Result& r = FindOrCreate(type, sample);
    Reshape(r);
    Hold(r);
    r.values.Set(r.Index(point, scan), v);
    r.times.Set(r.Index(point, scan), now);
    // Called last, so the observer already finds the value and its time in the result.
    if (observer_) observer_(type, sample, point, scan, v);
}

// Unlike a store, this never creates a result and calls neither observer. If the result has no
// arrays yet they are allocated, and the value itself stays missing.
void AcqDataImpl::SetPointTime(ResType type, int32_t sample, int32_t point, int32_t scan,
                               double seconds) {
    ObjectChecks::CheckPosition(point, Points(),
                                "the points (dimension 1) of the acquisition data");
    ObjectChecks::CheckPosition(scan, Scans(), "the scans (dimension 2) of the acquisition data");
    Result* r = Find(type, sample);
    if (!r)
        RaiseAbout(ErrorNumbers::kSubscriptOutOfRange, "no result of type " + std::to_string(type) +
                                                           " for sample " + std::to_string(sample) +
                                                           " in the acquisition data");
    Reshape(*r);
    Hold(*r);
    r->times.Set(r->Index(point, scan), seconds);
}

void AcqDataImpl::StoreValue(int32_t sample, int32_t point, ResType type, const DataVector& value,
                             int32_t flags) {
    StorePoint(sample, point, 1, type, value, flags);
}

void AcqDataImpl::ResultInfo(ResType type, int32_t i, PropertyList& info) const {
    // Looked up before the list is cleared, so a bad position leaves the caller's list untouched.
    const Result& r = ResultAt(type, i);
    info.Clear();
    info.AddField(FieldDescImpl::Make("SampleName", ValueType::Text, "Sample name"), r.name);
    info.AddField(FieldDescImpl::Make("SampleNo", ValueType::Long, "Sample number"), r.sampleNo);
    info.AddField(FieldDescImpl::Make("ResType", ValueType::Long, "Result type"), r.type);
    info.AddField(FieldDescImpl::Make("Measured", ValueType::Boolean, "Measured"), r.measured);
    info.AddField(FieldDescImpl::Make("DataName", ValueType::Text, "Data name"), name_);
}

std::vector<double> AcqDataImpl::AxisValues(int32_t dimension) const {
    // Without a descriptor the axis is the point number.
    if (grid_.DimDescCount(dimension) >= 1) return grid_.DimValues(dimension, 1);
    const int32_t n = grid_.DimLength(dimension);
    std::vector<double> x(static_cast<size_t>(n));
    for (int32_t i = 1; i <= n; ++i) x[static_cast<size_t>(i - 1)] = i;
    return x;
}

void AcqDataImpl::ResultData(ResType type, int32_t i, int32_t dimension, DataVector& x,
                             CurveSet& curves) const {
    const Result& r = ResultAt(type, i);  // shaped to the grid by InitFromMethod
    // Without any dimension, 1 is still accepted and yields an empty axis and no curves; dimension
    // 2 is refused unless the grid has it.
    int32_t maxDim = grid_.DimCount() >= 2 ? 2 : 1;
    ObjectChecks::CheckPosition(dimension, maxDim, "the dimensions of the acquisition data");
    if (grid_.DimCount() < 1) {
        x.Assign({});
        curves.Clear();
        return;
    }
    x.Assign(AxisValues(dimension));
    curves.Clear();
    if (dimension == 1) {
        // One curve per scan, over the points of dimension 1; a scan's values lie together
        // and go over as they are held.
        const auto points = static_cast<size_t>(r.points);
        // With 3 points and 2 scans this gives two curves of 3 values, the second starting at
        // index 3. A result without arrays gives curves of missing markers, so their length still
        // matches the axis.
        for (int32_t s = 1; s <= r.scans; ++s)
            curves.Add(std::make_shared<DataVectorImpl>(
                DataVectorImpl::Packed{}, r.values.empty()
                                              ? CompactNumbers(points, Missing::kNumber)
                                              : r.values.Part(r.Index(1, s), points)));
    } else {
        // One curve per point, over the scans of dimension 2.
        for (int32_t p = 1; p <= r.points; ++p) {
            // A point's values lie r.points apart, so they are gathered one by one: with 3 points
            // and 2 scans, point 2 takes indexes 1 and 4.
            std::vector<double> y(static_cast<size_t>(r.scans));
            for (int32_t s = 1; s <= r.scans; ++s) y[static_cast<size_t>(s - 1)] = r.At(p, s);
            curves.Add(std::make_shared<DataVectorImpl>(std::move(y)));
        }
    }
}

// Only the first curve is returned: scan 1 over the points for dimension 1, point 1 over the scans
// for dimension 2. Without curves y becomes empty.
void AcqDataImpl::ResultProfile(ResType type, int32_t i, int32_t dimension, DataVector& x,
                                DataVector& y) const {
    CurveSetImpl curves;
    ResultData(type, i, dimension, x, curves);
    y.Assign(curves.Count() >= 1 ? curves.Vector(1)->Values() : std::vector<double>());
}

void AcqDataImpl::SetCorrectionCount(int32_t count) {
    // Checked before the cast, which would turn a negative count into a huge size.
    ObjectChecks::CheckCount(count, "the acquisition data's correction records");
    size_t n = static_cast<size_t>(count);
    // resize serves only for shrinking, dropping records from the end; growing with it would leave
    // null records, so the loop below makes a separate object for each new entry.
    if (n < corrections_.size()) corrections_.resize(n);
    while (corrections_.size() < n)
        corrections_.push_back({std::make_shared<CorrectionDataImpl>(), Missing::kDate});
    Changed(Change::Corrections);
}

// Returns the shared record, which the caller fills in place; a caller still holding one keeps it
// alive after the count shrinks.
CorrectionDataPtr AcqDataImpl::Correction(int32_t i) const {
    ObjectChecks::CheckPosition(i, CorrectionCount(), "the acquisition data's correction records");
    return corrections_[static_cast<size_t>(i - 1)].record;
}

Date AcqDataImpl::CorrectionTime(int32_t i) const {
    ObjectChecks::CheckPosition(i, CorrectionCount(), "the acquisition data's correction records");
    return corrections_[static_cast<size_t>(i - 1)].time;
}

// Set the time after filling the record, since this call is what reports the finished correction
// to the change observer.
void AcqDataImpl::SetCorrectionTime(int32_t i, Date time) {
    ObjectChecks::CheckPosition(i, CorrectionCount(), "the acquisition data's correction records");
    corrections_[static_cast<size_t>(i - 1)].time = time;
    Changed(Change::Corrections);
}

}  // namespace zuno::workbench
