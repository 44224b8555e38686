#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/DataBuffer.h"
#include "host/FieldDesc.h"
#include "workbench/objects/FieldDescImpl.h"

namespace zuno::workbench {

// How the host's lists lay themselves out in a DataBuffer. Each object starts with a tag text
// (its kind and layout version) and an item count; a descriptor is its ID, name, unit, format
// and range texts, then its type code and flag. Reading checks every entry's kind, so a
// truncated or garbled buffer raises invalid file format (321) saying what is wrong instead of
// producing a half-read object.
namespace BufferLayout {

void WriteHeader(DataBuffer& buffer, const char* tag, int32_t count);
void WriteDesc(DataBuffer& buffer, const FieldDesc& desc);

// The item count after the expected tag; `object` names the object in error texts.
int32_t ReadHeader(DataBuffer& buffer, const char* tag, const std::string& object);
std::shared_ptr<FieldDescImpl> ReadDesc(DataBuffer& buffer, const std::string& what);
std::string ReadText(DataBuffer& buffer, const std::string& what);
int32_t ReadLong(DataBuffer& buffer, const std::string& what);
double ReadNumber(DataBuffer& buffer, const std::string& what);
Variant ReadValue(DataBuffer& buffer, const std::string& what);  // any kind, as written

}  // namespace BufferLayout

}  // namespace zuno::workbench
