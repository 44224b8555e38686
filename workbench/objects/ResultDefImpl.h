#pragma once

#include <string>

#include "host/FieldDesc.h"

namespace zuno::workbench {

// A result definition: the value type of a result, standing for one descriptor's values.
class ResultDefImpl : public Implements<ResultDef> {
  public:
    ResultDefImpl() = default;
    ResultDefImpl(std::string id, FieldDescPtr field);

    std::string ID() const override { return id_; }
    std::string Name() const override { return name_; }
    void SetName(const std::string& name) override { name_ = name; }
    int32_t Flag() const override { return flag_; }
    void SetFlag(int32_t flag) override { flag_ = flag; }
    FieldDescPtr Field() const override { return field_; }

  private:
    std::string id_;
    std::string name_;
    int32_t flag_ = 0;
    FieldDescPtr field_;
};

}  // namespace zuno::workbench
