/*
 * Translates ordinate words to list positions and back through the host's text service.
 */
#include "framework/base/Ordinates.h"

#include "framework/base/ModMain.h"
#include "host/DXConst.h"

namespace zuno::Ordinates {

int32_t Position(const std::string& value, const std::string& entryList) {
    TextUtil& text = ModMain::Text();
    // "A" is found here as 2; "%T" is not, and the entry's list gives 1 for it.
    int32_t position = text.ListIndex(value, kPanelList);
    if (position < 1) position = text.ListIndex(value, entryList);
    return position >= 1 ? position : 0;
}

std::string PanelWord(int32_t position) { return ModMain::Text().ListItem(position, kPanelList); }

std::string EntryWord(int32_t position, const std::string& entryList) {
    return ModMain::Text().ListItem(position, entryList);
}

const char* DescriptorId(int32_t position) {
    // Every position other than 1, 0 included, gives the absorbance ID.
    return position == 1 ? DXConst::kDescT : DXConst::kDescA;
}

}  // namespace zuno::Ordinates
