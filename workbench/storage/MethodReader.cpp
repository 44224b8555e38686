/*
 * Builds a method object from the JSON text of a method file. The text passes a size check and a
 * nesting check before it is parsed; the parsed tree then goes to a reader that walks it from the
 * header down and checks each member's kind and range before using it. Every step carries the
 * place it is at, so an error can name the exact member. The first problem raises and the partly
 * built method is dropped, so a caller gets a complete method or none.
 */
#include "workbench/storage/MethodReader.h"

#include <algorithm>

#include "platform/DateTime.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "workbench/objects/FieldDescImpl.h"
#include "workbench/objects/ResultDefImpl.h"
#include "workbench/services/OnlineResultImpl.h"
#include "workbench/services/ResultAxesImpl.h"
#include "workbench/storage/MethodFileFormat.h"
#include "workbench/storage/StoredDisplayFormat.h"

namespace zuno::workbench::MethodReader {
namespace {

using MethodFileFormat::Item;
using MethodFileFormat::Json;
using MethodFileFormat::Member;

// Holds no state but the path, so its methods can be called in any order. Each takes a JSON node
// and the text of its place in the file. Since Bad never returns, the code after a check can rely
// on what was checked.
class Reader {
  public:
    explicit Reader(std::string path) : path_(std::move(path)) {}

    std::shared_ptr<HostMethodImpl> Method(const Json& j) const {
        if (!j.is_object()) Bad("", "the file does not hold a JSON object");
        // The order of the two tests matters: on a const JSON object, operator[] requires the key
        // to exist.
        if (!j.contains("format") || !j["format"].is_string())
            Bad("", "not a method file (no format tag)");
        if (j["format"].get<std::string>() != MethodFileFormat::kFormat)
            Bad("", "not a method file (format \"" + j["format"].get<std::string>() + "\")");
        // The version is settled before any other member is read, so a file from a newer workbench
        // is reported as such and not as one with a missing or odd member. With kVersion at 1,
        // version 2 is newer, 0 is not a version, and only 1 goes on.
        int32_t version = Int(j, "version", "");
        if (version > MethodFileFormat::kVersion)
            Bad("", "version " + std::to_string(version) + " is newer than this workbench (" +
                        std::to_string(MethodFileFormat::kVersion) + ")");
        if (version < 1) Bad("", "version " + std::to_string(version) + " is not a version");

        auto m = std::make_shared<HostMethodImpl>();
        m->SetModuleID(Text(j, "moduleID", ""));
        m->SetVersionText(Text(j, "versionText", ""));
        m->SetName(Text(j, "name", ""));

        // The parameters are also the method's instrument setup: one list, seen two ways.
        const Json& params = Array(j, "parameters", "");
        // The count is set first, then each slot is filled. The setters count from 1, so params[0]
        // becomes parameter 1.
        m->SetParamCount(static_cast<int32_t>(params.size()));
        for (size_t i = 0; i < params.size(); ++i) {
            auto [desc, value] = Field(params[i], Item("parameters", i));
            m->SetParamDesc(static_cast<int32_t>(i + 1), desc);
            m->SetParamValue(static_cast<int32_t>(i + 1), value);
        }

        const Json& display = Array(j, "displayValues", "");
        for (size_t i = 0; i < display.size(); ++i) {
            std::string where = Item("displayValues", i);
            // The declared type is passed on together with the value, because the value itself may
            // be stored with a type of its own.
            ValueType type = Type(display[i], "type", where);
            m->SetDisplayValue(Text(display[i], "key", where), type,
                               Value(display[i], type, where));
        }

        ReadGrid(*m, Array(j, "grid", ""));
        ReadResultDefs(*m, Array(j, "resultDefinitions", ""));
        ReadOnlineResults(*m, Array(j, "onlineResults", ""));

        const Json& instruments = Array(j, "instruments", "");
        m->SetInstrumentCount(static_cast<int32_t>(instruments.size()));
        for (size_t i = 0; i < instruments.size(); ++i) {
            std::string where = Item("instruments", i);
            // Each instrument is a bare list of fields, not an object, so a place inside it reads
            // "instruments[0][2]".
            if (!instruments[i].is_array()) Bad(where, "a list of fields was expected");
            auto record = std::make_shared<PropertyListImpl>();
            for (size_t k = 0; k < instruments[i].size(); ++k) {
                auto [desc, value] = Field(instruments[i][k], Item(where, k));
                record->AddField(desc, value);
            }
            m->SetInstrument(static_cast<int32_t>(i + 1), record);
        }
        return m;
    }

  private:
    // An empty place means that the problem concerns the whole file. Otherwise the message reads
    // like "<path>: grid[0].length: a length cannot be negative". The noreturn mark lets callers
    // such as Value end without a return statement.
    [[noreturn]] void Bad(const std::string& where, const std::string& problem) const {
        Raise(ErrorNumbers::kBadFileFormat,
              path_ + ": " + (where.empty() ? problem : where + ": " + problem));
    }

    // The base of all member access: it turns a wrong parent or an absent member into a bad-file
    // error. A member that is present but null counts as found. The result refers into the parsed
    // tree and must not outlive it.
    const Json& Get(const Json& j, const std::string& key, const std::string& where) const {
        if (!j.is_object()) Bad(where, "an object was expected");
        auto it = j.find(key);
        if (it == j.end()) Bad(where, "the member \"" + key + "\" is missing");
        return *it;
    }

    std::string Text(const Json& j, const std::string& key, const std::string& where) const {
        const Json& v = Get(j, key, where);
        if (!v.is_string()) Bad(Member(where, key), "a text was expected");
        return v.get<std::string>();
    }

    // Accepts only integers that fit 32 bits: 2147483647 passes and 2147483648 is refused. A
    // number written as 5.0 is a floating-point value to the JSON library and is refused too.
    int32_t Int(const Json& j, const std::string& key, const std::string& where) const {
        const Json& v = Get(j, key, where);
        if (!v.is_number_integer()) Bad(Member(where, key), "an integer was expected");
        // The parser keeps non-negative integers as unsigned, so they are compared as unsigned.
        // Read as signed, 18446744073709551615 would turn into -1 and pass the range test.
        if (v.is_number_unsigned() ? v.get<uint64_t>() > uint64_t{INT32_MAX}
                                   : (v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX))
            Bad(Member(where, key), "the integer is out of range");
        return static_cast<int32_t>(v.get<int64_t>());
    }

    ValueType Type(const Json& j, const std::string& key, const std::string& where) const {
        int32_t code = Int(j, key, where);
        // Checked before the cast, so that a code outside 0 to 5 never becomes a ValueType.
        if (!MethodFileFormat::ValidType(code))
            Bad(Member(where, key), "unknown value type " + std::to_string(code));
        return static_cast<ValueType>(code);
    }

    // An empty list is accepted, and callers then set a count of zero.
    const Json& Array(const Json& j, const std::string& key, const std::string& where) const {
        const Json& v = Get(j, key, where);
        if (!v.is_array()) Bad(Member(where, key), "a list was expected");
        return v;
    }

    // Integers count as numbers as well, so a point written as 7 reads as 7.0.
    double Number(const Json& v, const std::string& where) const {
        if (!v.is_number()) Bad(where, "a number was expected");
        return v.get<double>();
    }

    // Reads the "value" member of j as the declared type, or as the type in "valueType" if j has
    // one. The JSON kind must match exactly: a number is not taken for a text, nor 1 for a
    // Boolean.
    Variant Value(const Json& j, ValueType declared, const std::string& where) const {
        const Json& v = Get(j, "value", where);
        std::string at = Member(where, "value");
        // Null gives an empty value whatever type is declared, and a "valueType" beside it is not
        // looked at.
        if (v.is_null()) return Variant();
        // A field declared as type 2 can thus hold a text: with "valueType" 4 and "value" "none",
        // the result is the text while the descriptor keeps type 2.
        ValueType kind = j.contains("valueType") ? Type(j, "valueType", where) : declared;
        switch (kind) {
            case ValueType::Boolean:
                if (!v.is_boolean()) Bad(at, "a Boolean was expected for value type 1");
                return v.get<bool>();
            case ValueType::Number:
                if (!v.is_number()) Bad(at, "a number was expected for value type 2");
                return v.get<double>();
            case ValueType::Long:
                if (!v.is_number_integer()) Bad(at, "an integer was expected for value type 3");
                // Same split by sign as in Int, and for the same reason.
                if (v.is_number_unsigned()
                        ? v.get<uint64_t>() > uint64_t{INT32_MAX}
                        : (v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX))
                    Bad(at, "the integer is out of the range of value type 3");
                return static_cast<int32_t>(v.get<int64_t>());
            case ValueType::Text:
                if (!v.is_string()) Bad(at, "a text was expected for value type 4");
                return v.get<std::string>();
            // A date comes in one of two forms: a calendar text, or an object whose "serial"
            // member gives the number directly.
            case ValueType::Date: {
                if (v.is_string()) {
                    const std::string text = v.get<std::string>();
                    auto date = DateTime::FromIsoText(text);
                    if (!date)
                        Bad(at, "\"" + text +
                                    "\" is not a date of the calendar in the form "
                                    "\"yyyy-mm-dd hh:nn:ss\" (value type 5)");
                    return *date;
                }
                if (v.is_object()) {
                    double serial = Number(Get(v, "serial", at), Member(at, "serial"));
                    return Date{serial};
                }
                // Bad does not return, so control cannot fall into the Empty case.
                Bad(at, "a date was expected for value type 5");
            }
            case ValueType::Empty:
                break;
        }
        // Reached only for type 0 with a value that is not null, since every other case has
        // returned or raised by now.
        Bad(at, "a value of type 0 (empty) must be null");
    }

    // All seven members are required. Others are ignored, which lets the same object also carry
    // its "value" or its "points".
    FieldDescPtr Descriptor(const Json& j, const std::string& where) const {
        auto d = std::make_shared<FieldDescImpl>();
        d->SetID(Text(j, "id", where));
        d->SetName(Text(j, "name", where));
        d->SetUnit(Text(j, "unit", where));
        d->SetFormat(Text(j, "format", where));
        d->SetRangeText(Text(j, "range", where));
        d->SetType(Type(j, "type", where));
        d->SetFlag(Int(j, "flag", where));
        return d;
    }

    // The descriptor is read first because its type decides how the value beside it is read.
    std::pair<FieldDescPtr, Variant> Field(const Json& j, const std::string& where) const {
        FieldDescPtr desc = Descriptor(j, where);
        return {desc, Value(j, desc->Type(), where)};
    }

    // Handles each dimension in two passes: the first only compares sizes, the second sets the
    // sizes in the method and fills in descriptors and points.
    void ReadGrid(HostMethodImpl& m, const Json& dims) const {
        m.SetDimCount(static_cast<int32_t>(dims.size()));
        for (size_t d = 0; d < dims.size(); ++d) {
            std::string where = Item("grid", d);
            int32_t dim = static_cast<int32_t>(d + 1);
            int32_t length = Int(dims[d], "length", where);
            // Must come before the comparison below, where a negative length cast to size_t would
            // become a huge number.
            if (length < 0) Bad(Member(where, "length"), "a length cannot be negative");
            const Json& descs = Array(dims[d], "descriptors", where);
            // The length is checked against every descriptor's points before it is used, so a
            // garbled length cannot make the grid allocate without bound.
            for (size_t k = 0; k < descs.size(); ++k) {
                std::string at = Item(Member(where, "descriptors"), k);
                // Array also proves that "points" exists and is a list, which the second pass
                // relies on when it uses operator[] without a check.
                size_t n = Array(descs[k], "points", at).size();
                // With length 3 and two points in the second descriptor, the error is
                // "grid[0].descriptors[1]: 2 points where the length is 3".
                if (n != static_cast<size_t>(length))
                    Bad(at, std::to_string(n) + " points where the length is " +
                                std::to_string(length));
            }
            // The descriptor count and the length are set before the loop that addresses
            // descriptors and points by number.
            m.SetDimDescCount(dim, static_cast<int32_t>(descs.size()));
            m.SetDimLength(dim, length);
            for (size_t k = 0; k < descs.size(); ++k) {
                std::string at = Item(Member(where, "descriptors"), k);
                int32_t desc = static_cast<int32_t>(k + 1);
                m.SetDimDesc(dim, desc, Descriptor(descs[k], at));
                const Json& points = descs[k]["points"];
                for (size_t i = 0; i < points.size(); ++i)
                    m.SetDimValue(dim, desc, static_cast<int32_t>(i + 1),
                                  Number(points[i], Item(Member(at, "points"), i)));
            }
        }
    }

    // A null entry stands for a definition that is not set. It still counts, so for a list of null
    // and one object the count is 2 and only definition 2 is filled.
    void ReadResultDefs(HostMethodImpl& m, const Json& defs) const {
        m.SetResultDefCount(static_cast<int32_t>(defs.size()));
        for (size_t i = 0; i < defs.size(); ++i) {
            if (defs[i].is_null()) continue;
            std::string where = Item("resultDefinitions", i);
            const Json& field = Get(defs[i], "field", where);
            // The "field" member may be null, which gives a definition without a descriptor, but
            // it may not be left out, as Get raises then.
            FieldDescPtr desc =
                field.is_null() ? FieldDescPtr() : Descriptor(field, Member(where, "field"));
            auto def = std::make_shared<ResultDefImpl>(Text(defs[i], "id", where), desc);
            def->SetName(Text(defs[i], "name", where));
            def->SetFlag(Int(defs[i], "flag", where));
            m.SetResultValueType(static_cast<int32_t>(i + 1), def);
        }
    }

    // Null entries keep their place here as in ReadResultDefs. Within an entry, "axes" and
    // "format" must be present but may be null, and the online result is then built with a null
    // pointer for that part.
    void ReadOnlineResults(HostMethodImpl& m, const Json& results) const {
        m.SetOnlineResultCount(static_cast<int32_t>(results.size()));
        for (size_t i = 0; i < results.size(); ++i) {
            if (results[i].is_null()) continue;
            std::string where = Item("onlineResults", i);
            const Json& r = results[i];
            ResultAxesPtr axes;
            const Json& a = Get(r, "axes", where);
            if (!a.is_null()) {
                std::string at = Member(where, "axes");
                axes = std::make_shared<ResultAxesImpl>(
                    Text(a, "name", at), Text(a, "sourceKind", at), Text(a, "targetKind", at),
                    Text(a, "axes", at));
            }
            DisplayFormatPtr format;
            if (!Get(r, "format", where).is_null())
                format = std::make_shared<StoredDisplayFormat>(Text(r, "format", where));
            m.SetOnlineResult(static_cast<int32_t>(i + 1),
                              std::make_shared<OnlineResultImpl>(Text(r, "name", where), axes,
                                                                 format, Text(r, "extra", where)));
        }
    }

    // Used only as the prefix of error messages; the reader never opens it.
    std::string path_;
};

// The deepest nesting of lists and objects in a JSON text, brackets inside texts not counted.
// Measured before parsing, so that no deep text reaches the parser (whose per-level cost and
// whose callbacks would otherwise decide the limit).
int NestingDepth(const std::string& text) {
    // One pass without recursion, so the scan itself cannot run out of stack. For {"a":["]"]} the
    // depth goes to 1 and 2, the bracket inside the text is skipped, and the result is 2.
    int depth = 0, deepest = 0;
    bool inText = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inText) {
            // Skips the character after a backslash, so an escaped quote does not end the text,
            // while the quote after an escaped backslash does.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inText = false;
        } else if (c == '"') {
            inText = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            // Unmatched closing brackets can take the depth below zero. That is not reported here,
            // because the parser refuses such a text.
            --depth;
        }
    }
    return deepest;
}

}  // namespace

// The checks run from cheap to costly: the length, one pass for the depth, then the parser.
// Exactly kMaxBytes is still accepted, as is a depth of exactly kMaxDepth.
std::shared_ptr<HostMethodImpl> FromText(const std::string& text, const std::string& path) {
    if (text.size() > MethodFileFormat::kMaxBytes)
        Raise(ErrorNumbers::kBadFileFormat, path + ": " + std::to_string(text.size()) +
                                                " bytes, more than a method file holds (" +
                                                std::to_string(MethodFileFormat::kMaxBytes) + ")");
    if (NestingDepth(text) > MethodFileFormat::kMaxDepth)
        Raise(ErrorNumbers::kBadFileFormat, path + ": nested deeper than a method file (" +
                                                std::to_string(MethodFileFormat::kMaxDepth) +
                                                " levels)");
    // Declared outside the try block because the reader below works on references into it.
    Json j;
    try {
        j = Json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Any error of the reader, also a number beyond the range of a double (out_of_range).
        Raise(ErrorNumbers::kBadFileFormat, path + ": not a JSON text (" + e.what() + ")");
    }
    try {
        return Reader(path).Method(j);
    } catch (const RuntimeError&) {
        // Passed on as raised, so its number and text stay as they are. This handler has to stand
        // before the general one, which would report a bad file and put the path in front.
        throw;
    } catch (const std::exception& e) {
        // A shape no check above foresaw still ends as a bad file, never as a crash.
        Raise(ErrorNumbers::kBadFileFormat, path + ": " + e.what());
    }
}

}  // namespace zuno::workbench::MethodReader
