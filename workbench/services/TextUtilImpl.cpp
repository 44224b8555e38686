/*
 * Takes apart two kinds of list text: braced lists such as "{a;b}", read by ListItems for the
 * 1-based ListIndex and ListItem, and plain texts cut at a separator by NextToken and SplitList.
 * The methods keep no state; NextToken instead shortens the caller's text with each call.
 */
#include "workbench/services/TextUtilImpl.h"

#include "platform/AsciiText.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

namespace zuno::workbench {

std::vector<std::string> TextUtilImpl::ListItems(const std::string& list) {
    // Blanks around the braces are tolerated; blanks inside belong to the items.
    const std::string_view braced = AsciiText::Trim(list);
    // The size test comes first because front and back need a non-empty text.
    if (braced.size() < 2 || braced.front() != '{' || braced.back() != '}')
        Raise(ErrorNumbers::kInvalidProcedureCall, "Not a list text: '" + list + "'");
    std::string inner(braced.substr(1, braced.size() - 2));
    // "{}" is a list without items, whereas "{;}" holds two empty ones.
    if (inner.empty()) return {};
    std::vector<std::string> items;
    size_t start = 0;
    while (true) {
        size_t sep = inner.find(';', start);
        // For the last item sep is npos, and substr cuts the oversized length at the end of the
        // text.
        items.push_back(inner.substr(start, sep - start));
        if (sep == std::string::npos) break;
        start = sep + 1;
    }
    return items;
}

int32_t TextUtilImpl::ListIndex(const std::string& value, const std::string& list) const {
    auto items = ListItems(list);
    for (size_t i = 0; i < items.size(); ++i) {
        // Items must match exactly, including case and blanks.
        if (items[i] == value) return static_cast<int32_t>(i + 1);
    }
    return 0;
}

std::string TextUtilImpl::ListItem(int32_t i, const std::string& list) const {
    auto items = ListItems(list);
    if (i < 1 || static_cast<size_t>(i) > items.size()) return {};
    return items[i - 1];
}

std::string TextUtilImpl::NextToken(std::string& text, const std::string& separator) const {
    // An empty separator is never found; that keeps a caller's token loop finite.
    size_t sep = separator.empty() ? std::string::npos : text.find(separator);
    if (sep == std::string::npos) {
        std::string token = std::move(text);
        // A moved-from string has no guaranteed content, and callers rely on the empty text as the
        // end.
        text.clear();
        return token;
    }
    std::string token = text.substr(0, sep);
    text.erase(0, sep + separator.size());
    return token;
}

std::vector<std::string> TextUtilImpl::SplitList(const std::string& text,
                                                 const std::string& separator) const {
    std::vector<std::string> parts;
    // Empty text gives no parts, but "a;" split at ";" gives "a" and an empty part.
    if (text.empty()) return parts;
    if (separator.empty()) return {text};
    size_t start = 0;
    while (true) {
        size_t sep = text.find(separator, start);
        parts.push_back(text.substr(start, sep == std::string::npos ? sep : sep - start));
        if (sep == std::string::npos) break;
        start = sep + separator.size();
    }
    return parts;
}

}  // namespace zuno::workbench
