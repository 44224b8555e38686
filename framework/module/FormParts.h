#pragma once

#include "framework/module/FormDescription.h"
#include "host/QVEntry.h"

namespace zuno {

// Design parts that both modules' forms share.

// The two result views: the graph QVGResult and the table
// QVSResult in the result panel PnlResult. The temperature module's graph labels its third
// label group differently (label mode 2 instead of 3).
FormControl ResultGraphDesign(int32_t left, int32_t top, int32_t width, int32_t height,
                              int32_t thirdLabelMode);
FormControl ResultTableDesign(int32_t left, int32_t top, int32_t width, int32_t height);

// A control of any kind: name, array index (-1 for none), class, container, design position
// and design properties.
FormControl Design(const std::string& name, int32_t index, const char* progId,
                   const std::string& container, int32_t left, int32_t top, int32_t width,
                   int32_t height, std::vector<std::pair<std::string, Variant>> properties = {});

// Colour of every setup panel.
inline constexpr int32_t kPanelBackColor = 16311512;

// A detail button ("Show Details" / "Hide Details"): picture at 60, caption at 465 twips.
FormControl DetailButtonDesign(const char* name, const char* caption, int32_t left, int32_t top,
                               int32_t width, int32_t height, bool visible = true);

// A setup panel (or the page frame) with the panels' colour.
FormControl PanelDesign(const char* name, const char* container, int32_t left, int32_t top,
                        int32_t width, int32_t height, bool visible = true);

// The setup page's popup menu (hidden) and its one item, "Copy Method".
FormControl PopupMenuDesign();
FormControl CopyMethodItemDesign();

// A labelled entry field (QVEntry) as the designer placed it. The caption is bold, its column
// labelWidth twips wide and left aligned unless told otherwise; an empty format or range is not
// set.
struct EntrySpec {
    const char* name = "";
    const char* panel = "";
    const char* caption = "";
    const char* unit = "";
    int32_t ctrlType = EntryCtrlType::kNumeric;
    ValueType dataType = ValueType::Number;
    const char* format = "";
    const char* range = "";
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t labelWidth = 0;
    bool leftAligned = true;
};
FormControl EntryDesign(const EntrySpec& entry);

}  // namespace zuno
