#pragma once

#include <memory>
#include <string>

#include "host/CorrectionData.h"
#include "workbench/objects/DataVectorImpl.h"

namespace zuno::workbench {

// A correction or curve record: x and y values with their descriptors. The vectors belong to
// the record; callers fill them in place.
class CorrectionDataImpl : public Implements<CorrectionData> {
  public:
    CorrectionDataImpl();

    std::string ID() const override { return id_; }
    void SetID(const std::string& id) override { id_ = id; }
    // The name given, else the ID, so an unnamed record still shows as something.
    std::string Name() const override { return name_.empty() ? id_ : name_; }
    void SetName(const std::string& name) override { name_ = name; }
    // The longer of the two vectors: a caller may fill them directly without SetLength.
    int32_t Length() const override;
    void SetLength(int32_t length) override;
    FieldDescPtr XDesc() const override { return xDesc_; }
    void SetXDesc(const FieldDescPtr& desc) override { xDesc_ = desc; }
    FieldDescPtr YDesc() const override { return yDesc_; }
    void SetYDesc(const FieldDescPtr& desc) override { yDesc_ = desc; }
    DataVectorPtr XValues() const override { return x_; }
    DataVectorPtr YValues() const override { return y_; }
    void SaveTo(DataBuffer& buffer, int32_t flags) const override;
    void LoadFrom(DataBuffer& buffer, int32_t flags) override;

    void CopyFrom(const CorrectionData& other);  // deep: descriptors and values

  private:
    std::string id_;
    std::string name_;
    FieldDescPtr xDesc_;
    FieldDescPtr yDesc_;
    std::shared_ptr<DataVectorImpl> x_;
    std::shared_ptr<DataVectorImpl> y_;
};

using CorrectionDataImplPtr = std::shared_ptr<CorrectionDataImpl>;

}  // namespace zuno::workbench
