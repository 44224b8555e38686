#pragma once

#include <cstdint>
#include <string>

namespace zuno {

// The ordinate has two vocabularies: the instrument panel (and the instrument) speak "T"/"A",
// the ordinate entry and the stored method "%T"/"A" (its list as registered). Values cross
// between them by position in the list, never by spelling.
namespace Ordinates {

inline constexpr const char* kPanelList = "{T;A}";

// 1 transmission, 2 absorbance, 0 when the value is in neither vocabulary. A value in the panel's
// words is tried first, then the entry's own list.
int32_t Position(const std::string& value, const std::string& entryList);

std::string PanelWord(int32_t position);                                // "T" or "A"
std::string EntryWord(int32_t position, const std::string& entryList);  // "%T" or "A"

// The ID of the value descriptor of the ordinate at this position ("T" or "A").
const char* DescriptorId(int32_t position);

}  // namespace Ordinates

}  // namespace zuno
