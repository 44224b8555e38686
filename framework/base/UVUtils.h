#pragma once

#include <string>

#include "host/FieldList.h"
#include "host/HostMethod.h"
#include "host/PropertyList.h"

namespace zuno {

// Moving values between the host's lists. None of these catches anything: a failed host call
// reaches the caller.
namespace UVUtils {

// Writes every setting into the method: an existing parameter (by the descriptor's ID) gets the
// value, a new one is appended with the setting's descriptor.
void MergeSetup(HostMethod& method, const PropertyList& settings);

// Puts "Parameter:" and one "name<TAB>value" line per method parameter on the clipboard.
void CopyMethodText(HostMethod& method);

// The range text of the descriptor with this ID; defaultText when it is missing or empty.
std::string RangeText(const FieldList& list, const std::string& id, const std::string& defaultText);

// Appends the instrument-information fields (name, ID, type, last validation, firmware
// revision), each holding its missing value.
void InstInfoFields(PropertyList& list);

}  // namespace UVUtils

}  // namespace zuno
