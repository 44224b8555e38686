#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Unknown.h"

namespace zuno {

// The pages a module offers, each "number;caption;key".
class ZUNO_API PageList : public virtual Unknown {
public:
    static constexpr InterfaceId kIID{"PageList.1"};
    ~PageList() override;

    virtual void SetCount(int32_t count) = 0;
    virtual int32_t Count() const = 0;
    virtual void SetItem(int32_t i, const std::string& text) = 0;  // raises 9 outside 1..Count
    virtual std::string Item(int32_t i) const = 0;
};

using PageListPtr = std::shared_ptr<PageList>;

}  // namespace zuno
