#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/FieldDesc.h"

namespace zuno {

// The list of result definitions (the value types of the results) that a method carries.
class ZUNO_API ResultDefList : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"ResultDefList.1"};
    ~ResultDefList() override;

    virtual void Clear() = 0;
    virtual int32_t Count() const = 0;
    virtual ResultDefPtr Item(int32_t i) const = 0;  // raises 9 outside 1..Count
    virtual void Add(const ResultDefPtr& def) = 0;
};

using ResultDefListPtr = std::shared_ptr<ResultDefList>;

// The graph's display format, handed unchanged to the host's online-result definition.
class ZUNO_API DisplayFormat : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"DisplayFormat.1"};
    ~DisplayFormat() override;
    virtual std::string Describe() const = 0;  // a readable summary, for the host's files
};

using DisplayFormatPtr = std::shared_ptr<DisplayFormat>;

// The axes of an online result: which dimension and value type it plots, and its kinds.
class ZUNO_API ResultAxes : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"ResultAxes.1"};
    ~ResultAxes() override;
    virtual std::string Name() const = 0;
    virtual std::string SourceKind() const = 0;  // "Acq"
    virtual std::string TargetKind() const = 0;  // "Any"
    virtual std::string AxesText() const = 0;    // "Wl;A": dimension-1 ID ";" value-type ID
};

using ResultAxesPtr = std::shared_ptr<ResultAxes>;

// A result the host shows while a measurement runs.
class ZUNO_API OnlineResult : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"OnlineResult.1"};
    ~OnlineResult() override;
    virtual std::string Name() const = 0;
    virtual ResultAxesPtr Axes() const = 0;
    virtual DisplayFormatPtr Format() const = 0;
    virtual std::string Extra() const = 0;
};

using OnlineResultPtr = std::shared_ptr<OnlineResult>;

}  // namespace zuno
