/*
 * Keeps a record of x and y values with optional descriptors, and saves, loads and copies it.
 * SaveTo and LoadFrom share one entry order: tag, ID, name, the two descriptors, then each vector
 * as a count followed by its values. The two vector objects are created once in the constructor
 * and refilled afterwards, so a pointer obtained from XValues or YValues keeps showing the
 * record's current data.
 */
#include "workbench/objects/CorrectionDataImpl.h"

#include <algorithm>
#include <vector>

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "workbench/objects/BufferLayout.h"
#include "workbench/objects/FieldDescImpl.h"
#include "workbench/objects/ObjectChecks.h"

namespace zuno::workbench {
namespace {
constexpr const char* kTag = "CorrectionData.1";
constexpr const char* kWhat = "the correction record";

// The 1 or 0 written first tells ReadOptionalDesc whether descriptor entries follow; a missing
// descriptor takes up just that one entry.
void WriteOptionalDesc(DataBuffer& buffer, const FieldDescPtr& desc) {
    buffer.WriteLong(desc ? 1 : 0);
    if (desc) BufferLayout::WriteDesc(buffer, *desc);
}

FieldDescPtr ReadOptionalDesc(DataBuffer& buffer, const std::string& what) {
    int32_t present = BufferLayout::ReadLong(buffer, what + " presence");
    // Any other number means the entries are out of step, so it is refused rather than taken as
    // "present".
    if (present != 0 && present != 1)
        RaiseAbout(ErrorNumbers::kBadFileFormat,
                   what + ": presence flag " + std::to_string(present));
    if (present == 0) return {};
    return BufferLayout::ReadDesc(buffer, what);
}

std::vector<double> ReadValues(DataBuffer& buffer, int32_t n, const std::string& what) {
    std::vector<double> values;
    // No reserve from the count read: a garbled count must not allocate without bound.
    for (int32_t i = 1; i <= n; ++i)
        values.push_back(BufferLayout::ReadNumber(buffer, what + " " + std::to_string(i)));
    return values;
}

}  // namespace

CorrectionDataImpl::CorrectionDataImpl()
    : x_(std::make_shared<DataVectorImpl>()), y_(std::make_shared<DataVectorImpl>()) {}

int32_t CorrectionDataImpl::Length() const { return std::max(x_->Count(), y_->Count()); }

void CorrectionDataImpl::SetLength(int32_t length) {
    // Checked here first so that the error names the record instead of the data vector, and before
    // either vector is resized.
    ObjectChecks::CheckCount(length, "the length of " + std::string(kWhat));
    x_->SetCount(length);
    y_->SetCount(length);
}

void CorrectionDataImpl::SaveTo(DataBuffer& buffer, int32_t /*flags*/) const {
    buffer.WriteText(kTag);
    buffer.WriteText(id_);
    // Stores the raw name, not Name(), so an unnamed record is still unnamed after loading and
    // goes on following its ID.
    buffer.WriteText(name_);
    WriteOptionalDesc(buffer, xDesc_);
    WriteOptionalDesc(buffer, yDesc_);
    // Each vector has its own count because callers can fill them to different lengths, such as 5
    // x values and 3 y values.
    buffer.WriteLong(x_->Count());
    for (double v : x_->Values()) buffer.WriteValue(v);
    buffer.WriteLong(y_->Count());
    for (double v : y_->Values()) buffer.WriteValue(v);
}

void CorrectionDataImpl::LoadFrom(DataBuffer& buffer, int32_t /*flags*/) {
    // Everything is read into locals first. If an entry is missing or of the wrong kind, the error
    // leaves the record as it was, though the buffer's read position has moved.
    std::string what = kWhat;
    std::string tag = BufferLayout::ReadText(buffer, what + " header");
    if (tag != kTag)
        RaiseAbout(ErrorNumbers::kBadFileFormat,
                   what + ": header '" + tag + "' where '" + kTag + "' was expected");
    std::string id = BufferLayout::ReadText(buffer, what + " ID");
    std::string name = BufferLayout::ReadText(buffer, what + " name");
    FieldDescPtr xDesc = ReadOptionalDesc(buffer, what + " x descriptor");
    FieldDescPtr yDesc = ReadOptionalDesc(buffer, what + " y descriptor");
    int32_t nx = BufferLayout::ReadLong(buffer, what + " x count");
    if (nx < 0) RaiseAbout(ErrorNumbers::kBadFileFormat, what + ": negative x count");
    std::vector<double> x = ReadValues(buffer, nx, what + " x value");
    int32_t ny = BufferLayout::ReadLong(buffer, what + " y count");
    if (ny < 0) RaiseAbout(ErrorNumbers::kBadFileFormat, what + ": negative y count");
    std::vector<double> y = ReadValues(buffer, ny, what + " y value");

    id_ = std::move(id);
    name_ = std::move(name);
    xDesc_ = std::move(xDesc);
    yDesc_ = std::move(yDesc);
    // Assign replaces the contents of the existing vector, so callers already holding it see the
    // loaded values.
    x_->Assign(std::move(x));
    y_->Assign(std::move(y));
}

void CorrectionDataImpl::CopyFrom(const CorrectionData& other) {
    // Copying a record onto itself has nothing to do.
    if (&other == this) return;
    id_ = other.ID();
    // Name() falls back to the ID, so a name equal to the ID is stored as empty. With ID "A" and
    // no name, copying "A" as a name would leave it stuck there after a later SetID("B").
    name_ = other.Name() == other.ID() ? std::string() : other.Name();
    xDesc_ = other.XDesc() ? FieldDescImpl::CopyOf(*other.XDesc()) : FieldDescPtr();
    yDesc_ = other.YDesc() ? FieldDescImpl::CopyOf(*other.YDesc()) : FieldDescPtr();
    // A source without a vector gives an empty one here, so x_ and y_ are never null.
    x_->Assign(other.XValues() ? other.XValues()->Values() : std::vector<double>());
    y_->Assign(other.YValues() ? other.YValues()->Values() : std::vector<double>());
}

}  // namespace zuno::workbench
