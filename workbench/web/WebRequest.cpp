/*
 * Turns what the page sent into typed values, checking each before it is used. Body parses the
 * text first; Samples and QuestionAnswer then pick fields out of the object, Samples with the help
 * of Text and Integer. The first bad value throws, so a caller never gets a partly filled result.
 * PlainName alone reports by returning false.
 */
#include "workbench/web/WebRequest.h"

#include <cmath>
#include <stdexcept>

#include "platform/NumberText.h"

namespace zuno::workbench::WebRequest {
namespace {

using nlohmann::json;

constexpr size_t kMaxSamples = 200;
constexpr size_t kMaxSampleName = 200;

}  // namespace

json Body(const std::string& body) {
    // With false as the third argument a syntax error gives a discarded value instead of a json
    // exception, so callers meet one exception type.
    json parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        throw std::invalid_argument("the request's body is no JSON object");
    return parsed;
}

std::string Text(const json& body, const char* key) {
    auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        throw std::invalid_argument(std::string("the request needs ") + key);
    return it->get<std::string>();
}

int32_t Integer(const json& body, const char* key, int64_t low, int64_t high) {
    auto it = body.find(key);
    // The type is tested before the value is read, and 2.0 is refused because JSON parses it as a
    // float.
    if (it == body.end() || !it->is_number_integer() || it->get<int64_t>() < low ||
        it->get<int64_t>() > high)
        throw std::invalid_argument(std::string("the request needs ") + key + " from " +
                                    std::to_string(low) + " to " + std::to_string(high));
    // The cast keeps the value only while low and high themselves fit in 32 bits.
    return static_cast<int32_t>(it->get<int64_t>());
}

std::vector<SampleEntry> Samples(const json& body) {
    auto it = body.find("samples");
    if (it == body.end() || !it->is_array() || it->empty() || it->size() > kMaxSamples)
        throw std::invalid_argument("a run needs 1 to " + std::to_string(kMaxSamples) + " samples");
    std::vector<SampleEntry> samples;
    for (const json& s : *it) {
        if (!s.is_object()) throw std::invalid_argument("a sample is a JSON object");
        SampleEntry entry;
        entry.name = Text(s, "name");
        if (entry.name.empty() || entry.name.size() > kMaxSampleName)
            throw std::invalid_argument("a sample's name has 1 to 200 characters");
        auto c = s.find("concentration");
        // Whole numbers pass as well: 5 is read as 5.0.
        if (c == s.end() || !c->is_number() || !std::isfinite(c->get<double>()))
            throw std::invalid_argument("a sample's concentration is a finite number");
        entry.concentration = c->get<double>();
        // A type of 4 throws here and drops the whole list, including samples already read.
        entry.type = Integer(s, "type", 1, 3);
        samples.push_back(entry);
    }
    return samples;
}

Answer QuestionAnswer(const json& body) {
    auto yes = body.find("yes");
    if (yes == body.end() || !yes->is_boolean())
        throw std::invalid_argument("an answer is yes true or false");
    auto id = body.find("id");
    if (id == body.end() || !id->is_number_integer())
        throw std::invalid_argument("an answer names its question's id");
    return {id->get<int64_t>(), yes->get<bool>()};
}

int64_t EventNumber(const std::string& text, int64_t last) {
    const std::optional<int64_t> from = NumberText::WholeInteger<int64_t>(text);
    // With last at 12, "0" and "12" pass, while "13" and "-1" throw.
    if (!from || *from < 0 || *from > last)
        throw std::invalid_argument("after names an event that was published");
    return *from;
}

bool PlainName(const std::string& name) {
    // The empty test must come before name[0]. "run.json" passes; "..", ".x" and "a/b" fail. A
    // std::string can hold a zero byte, at which a C path would end early.
    return !name.empty() && name.size() < 256 && name[0] != '.' &&
           name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace zuno::workbench::WebRequest
