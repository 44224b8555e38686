/*
 * Moves fields and values between the host's lists, the method and the clipboard, with no state
 * kept between calls. Positions in these lists count from 1, and a lookup result below 1 means
 * that the ID is absent. Nothing is rolled back: what was written before an error stays written.
 */
#include "framework/base/UVUtils.h"

#include "framework/base/ModMain.h"
#include "framework/base/RunSteps.h"
#include "host/DXConst.h"
#include "platform/Services.h"

namespace zuno::UVUtils {
// A list that hands out no descriptor is broken input, not a reason to crash: RunSteps::Require
// raises 91 for it.

void MergeSetup(HostMethod& method, const PropertyList& settings) {
    const int32_t count = settings.Count();
    for (int32_t i = 1; i <= count; ++i) {
        const FieldDescPtr desc = settings.Desc(i);
        int32_t k = method.ParamIndex(RunSteps::Require(desc, "A field descriptor").ID());
        // An appended parameter is found by later lookups, so a second setting with the same ID
        // overwrites the first one's value instead of adding another parameter.
        if (k < 1) {
            k = method.ParamCount() + 1;
            method.SetParamCount(k);
            method.SetParamDesc(k, desc);
        }
        method.SetParamValue(k, settings.ItemValue(i));
    }
}

void CopyMethodText(HostMethod& method) {
    std::string text = "Parameter:\n";
    const int32_t count = method.ParamCount();
    for (int32_t k = 1; k <= count; ++k) {
        const FieldDescPtr desc = method.ParamDesc(k);
        text += RunSteps::Require(desc, "A field descriptor").Name() + "\t" +
                ModMain::Num().FormatValue(method.ParamValue(k), desc->Type()) + "\n";
    }
    // The text is complete before the clipboard is cleared, so an error while reading the method
    // leaves the old clipboard content alone.
    Clipboard& clipboard = PlatformServices::GetClipboard();
    clipboard.Clear();
    clipboard.SetText(text);
}

std::string RangeText(const FieldList& list, const std::string& id,
                      const std::string& defaultText) {
    std::string text;
    const int32_t k = list.IndexOf(id);
    if (k > 0) text = RunSteps::Require(list.Item(k), "A field descriptor").RangeText();
    return text.empty() ? defaultText : text;
}

void InstInfoFields(PropertyList& list) {
    struct Field {
        std::string key;
        const char* captionKey;
        ValueType type;
    };
    HostApp& app = ModMain::App();
    const Field fields[] = {
        {app.InstNameKey(), "Name", ValueType::Text},
        {app.InstIDKey(), "ID", ValueType::Text},
        {app.InstTypeKey(), "Type", ValueType::Text},
        {app.LastValidatedKey(), "Last validated", ValueType::Date},
        {DXConst::kInstFirmRev, "FirmRev", ValueType::Text},
    };
    for (const Field& f : fields) {
        const std::string caption = ModMain::Catalog().Lookup(f.captionKey, "");
        FieldDescPtr desc =
            ModMain::Env().NewField(f.key, f.type, caption, "", 1, "", "", "", -1, 0, 0);
        // The missing value is asked for by type, so the date field gets the one for dates and not
        // the one for text.
        list.AddField(desc, ModMain::Num().MissingValue(f.type));
    }
}

}  // namespace zuno::UVUtils
