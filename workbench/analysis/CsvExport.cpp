#include "workbench/analysis/CsvExport.h"

#include <charconv>
#include <cmath>

namespace zuno::workbench::analysis::CsvExport {
namespace {

constexpr const char* kEnd = "\r\n";

// A header value on one line: line breaks would end the comment.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

std::string Header(const HeaderLines& header) {
    std::string out;
    for (const auto& [name, value] : header)
        out += "# " + OneLine(name) + ": " + OneLine(value) + kEnd;
    return out;
}

std::string Row(const std::vector<std::string>& fields) {
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ',';
        out += Field(fields[i]);
    }
    return out + kEnd;
}

}  // namespace

std::string Field(const std::string& text) {
    // A "#" is quoted too: readers told to skip comment lines ("#") would take a row starting
    // with it for one, and some cut a line at any "#" outside quotes.
    if (text.find_first_of(",\"\r\n#") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string Number(double value) {
    if (!std::isfinite(value)) return {};
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

std::string TidyText(const HeaderLines& header, const std::string& axisName,
                     const std::vector<TidyRow>& rows) {
    std::string out = Header(header);
    out += Row({"sample", "result", axisName, "wavelength", "value", "unit", "ci95_low",
                "ci95_high", "status"});
    for (const TidyRow& r : rows)
        out += Row({r.sample, r.result, Number(r.axis), Number(r.wavelength), Number(r.value),
                    r.unit, Number(r.low), Number(r.high), r.status});
    return out;
}

std::string WideText(const HeaderLines& header, const std::string& keyName,
                     const std::vector<double>& keys, const std::vector<std::string>& names,
                     const std::vector<std::vector<double>>& columns) {
    std::string out = Header(header);
    std::vector<std::string> fields{keyName};
    fields.insert(fields.end(), names.begin(), names.end());
    out += Row(fields);
    for (size_t i = 0; i < keys.size(); ++i) {
        fields = {Number(keys[i])};
        for (const auto& column : columns)
            fields.push_back(i < column.size() ? Number(column[i]) : "");
        out += Row(fields);
    }
    return out;
}

}  // namespace zuno::workbench::analysis::CsvExport
