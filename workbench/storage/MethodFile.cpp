#include "workbench/storage/MethodFile.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/AtomicFile.h"
#include "platform/DateTime.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "workbench/objects/FieldDescImpl.h"
#include "workbench/objects/ResultDefImpl.h"
#include "workbench/services/OnlineResultImpl.h"
#include "workbench/services/ResultAxesImpl.h"
#include "workbench/storage/StoredDisplayFormat.h"

namespace zuno::workbench::MethodFile {
namespace {

// Ordered, so the file lists its members in the order written: the header first.
using Json = nlohmann::ordered_json;

std::string Member(const std::string& where, const std::string& key) {
    return where.empty() ? key : where + "." + key;
}

std::string Item(const std::string& where, size_t i) {
    return where + "[" + std::to_string(i) + "]";
}

bool ValidType(int64_t code) { return code >= 0 && code <= 5; }

class Writer {
  public:
    explicit Writer(std::string path) : path_(std::move(path)) {}

    Json Method(const HostMethodImpl& m) const {
        Json j;
        j["format"] = kFormat;
        j["version"] = kVersion;
        j["moduleID"] = m.ModuleID();
        j["versionText"] = m.VersionText();
        j["name"] = m.Name();
        Json params = Json::array();
        for (size_t i = 0; i < m.Params().size(); ++i) {
            const auto& p = m.Params()[i];
            params.push_back(Field(p.desc, p.value, Item("parameters", i)));
        }
        j["parameters"] = params;
        Json display = Json::array();
        for (size_t i = 0; i < m.DisplayValues().size(); ++i) {
            const auto& d = m.DisplayValues()[i];
            Json item;
            item["key"] = d.key;
            item["type"] = static_cast<int>(d.type);
            Value(item, d.type, d.value, Item("displayValues", i));
            display.push_back(item);
        }
        j["displayValues"] = display;
        j["grid"] = Grid(m.Grid());
        j["resultDefinitions"] = ResultDefs(m);
        j["onlineResults"] = OnlineResults(m);
        Json instruments = Json::array();
        for (int32_t i = 1; i <= m.InstrumentCount(); ++i) {
            PropertyListPtr record = m.Instrument(i);
            Json fields = Json::array();
            for (int32_t k = 1; k <= record->Count(); ++k)
                fields.push_back(Field(record->Desc(k), record->ItemValue(k),
                                       Item(Item("instruments", static_cast<size_t>(i - 1)),
                                            static_cast<size_t>(k - 1))));
            instruments.push_back(fields);
        }
        j["instruments"] = instruments;
        return j;
    }

  private:
    [[noreturn]] void Refuse(const std::string& where, const std::string& problem) const {
        Raise(ErrorNumbers::kInvalidPropertyValue, path_ + ": " + where + ": " + problem);
    }

    Json Number(double x, const std::string& where) const {
        // JSON has no NaN or infinity; nlohmann would write null and the value would be lost.
        if (!std::isfinite(x))
            Refuse(where, std::string(std::isnan(x) ? "NaN" : "an infinite value") +
                              " cannot be stored in a method file");
        return x;
    }

    static void Descriptor(Json& j, const FieldDescPtr& desc) {
        FieldDescImpl empty;
        const FieldDesc& d = desc ? *desc : empty;
        j["id"] = d.ID();
        j["name"] = d.Name();
        j["unit"] = d.Unit();
        j["format"] = d.Format();
        j["range"] = d.RangeText();
        j["type"] = static_cast<int>(d.Type());
        j["flag"] = d.Flag();
    }

    // The value is written as its declared type; one held as another kind names its own.
    void Value(Json& j, ValueType declared, const Variant& v, const std::string& where) const {
        if (v.IsEmpty()) {
            j["value"] = nullptr;
            return;
        }
        ValueType kind = v.Type();
        if (kind != declared) j["valueType"] = static_cast<int>(kind);
        switch (kind) {
            case ValueType::Boolean:
                j["value"] = v.AsBool();
                break;
            case ValueType::Number:
                j["value"] = Number(v.AsDouble(), Member(where, "value"));
                break;
            case ValueType::Long:
                j["value"] = v.AsLong();
                break;
            case ValueType::Text:
                j["value"] = v.AsText();
                break;
            case ValueType::Date: {
                Date date = v.AsDate();
                Number(date.serial, Member(where, "value"));
                // A date that the text cannot reproduce to the last bit (one with a fraction
                // of a second) keeps its serial number beside the text.
                std::string iso = DateTime::ToIsoText(date);
                if (DateTime::FromIsoText(iso) == date) {
                    j["value"] = iso;
                } else {
                    j["value"] = Json{{"iso", iso}, {"serial", date.serial}};
                }
                break;
            }
            case ValueType::Empty:
                j["value"] = nullptr;
                break;
        }
    }

    Json Field(const FieldDescPtr& desc, const Variant& value, const std::string& where) const {
        Json j;
        Descriptor(j, desc);
        Value(j, desc ? desc->Type() : ValueType::Empty, value, where);
        return j;
    }

    Json Grid(const DataGrid& grid) const {
        Json dims = Json::array();
        for (size_t d = 0; d < grid.Dimensions().size(); ++d) {
            const DataGrid::Dimension& dim = grid.Dimensions()[d];
            Json jd;
            jd["length"] = dim.length;
            Json descs = Json::array();
            for (size_t k = 0; k < dim.descs.size(); ++k) {
                std::string where = Item(Item("grid", d) + ".descriptors", k) + ".points";
                Json jk;
                Descriptor(jk, dim.descs[k]);
                Json points = Json::array();
                for (size_t i = 0; i < dim.values[k].size(); ++i)
                    points.push_back(Number(dim.values[k][i], Item(where, i)));
                jk["points"] = points;
                descs.push_back(jk);
            }
            jd["descriptors"] = descs;
            dims.push_back(jd);
        }
        return dims;
    }

    static Json ResultDefs(const HostMethodImpl& m) {
        Json defs = Json::array();
        for (int32_t i = 1; i <= m.ResultDefCount(); ++i) {
            ResultDefPtr def = m.ResultValueType(i);
            if (!def) {
                defs.push_back(nullptr);
                continue;
            }
            Json j;
            j["id"] = def->ID();
            j["name"] = def->Name();
            j["flag"] = def->Flag();
            if (FieldDescPtr field = def->Field()) {
                Json f;
                Descriptor(f, field);
                j["field"] = f;
            } else {
                j["field"] = nullptr;
            }
            defs.push_back(j);
        }
        return defs;
    }

    static Json OnlineResults(const HostMethodImpl& m) {
        Json results = Json::array();
        for (int32_t i = 1; i <= m.OnlineResultCount(); ++i) {
            OnlineResultPtr r = m.GetOnlineResult(i);
            if (!r) {
                results.push_back(nullptr);
                continue;
            }
            Json j;
            j["name"] = r->Name();
            j["extra"] = r->Extra();
            if (ResultAxesPtr axes = r->Axes()) {
                j["axes"] = Json{{"name", axes->Name()},
                                 {"sourceKind", axes->SourceKind()},
                                 {"targetKind", axes->TargetKind()},
                                 {"axes", axes->AxesText()}};
            } else {
                j["axes"] = nullptr;
            }
            if (DisplayFormatPtr format = r->Format())
                j["format"] = format->Describe();
            else
                j["format"] = nullptr;
            results.push_back(j);
        }
        return results;
    }

    std::string path_;
};

class Reader {
  public:
    explicit Reader(std::string path) : path_(std::move(path)) {}

    std::shared_ptr<HostMethodImpl> Method(const Json& j) const {
        if (!j.is_object()) Bad("", "the file does not hold a JSON object");
        if (!j.contains("format") || !j["format"].is_string())
            Bad("", "not a method file (no format tag)");
        if (j["format"].get<std::string>() != kFormat)
            Bad("", "not a method file (format \"" + j["format"].get<std::string>() + "\")");
        int32_t version = Int(j, "version", "");
        if (version > kVersion)
            Bad("", "version " + std::to_string(version) + " is newer than this workbench (" +
                        std::to_string(kVersion) + ")");
        if (version < 1) Bad("", "version " + std::to_string(version) + " is not a version");

        auto m = std::make_shared<HostMethodImpl>();
        m->SetModuleID(Text(j, "moduleID", ""));
        m->SetVersionText(Text(j, "versionText", ""));
        m->SetName(Text(j, "name", ""));

        // The parameters are also the method's instrument setup: one list, seen two ways.
        const Json& params = Array(j, "parameters", "");
        m->SetParamCount(static_cast<int32_t>(params.size()));
        for (size_t i = 0; i < params.size(); ++i) {
            auto [desc, value] = Field(params[i], Item("parameters", i));
            m->SetParamDesc(static_cast<int32_t>(i + 1), desc);
            m->SetParamValue(static_cast<int32_t>(i + 1), value);
        }

        const Json& display = Array(j, "displayValues", "");
        for (size_t i = 0; i < display.size(); ++i) {
            std::string where = Item("displayValues", i);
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
    [[noreturn]] void Bad(const std::string& where, const std::string& problem) const {
        Raise(ErrorNumbers::kBadFileFormat,
              path_ + ": " + (where.empty() ? problem : where + ": " + problem));
    }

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

    int32_t Int(const Json& j, const std::string& key, const std::string& where) const {
        const Json& v = Get(j, key, where);
        if (!v.is_number_integer()) Bad(Member(where, key), "an integer was expected");
        if (v.is_number_unsigned() ? v.get<uint64_t>() > uint64_t{INT32_MAX}
                                   : (v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX))
            Bad(Member(where, key), "the integer is out of range");
        return static_cast<int32_t>(v.get<int64_t>());
    }

    ValueType Type(const Json& j, const std::string& key, const std::string& where) const {
        int32_t code = Int(j, key, where);
        if (!ValidType(code)) Bad(Member(where, key), "unknown value type " + std::to_string(code));
        return static_cast<ValueType>(code);
    }

    const Json& Array(const Json& j, const std::string& key, const std::string& where) const {
        const Json& v = Get(j, key, where);
        if (!v.is_array()) Bad(Member(where, key), "a list was expected");
        return v;
    }

    double Number(const Json& v, const std::string& where) const {
        if (!v.is_number()) Bad(where, "a number was expected");
        return v.get<double>();
    }

    Variant Value(const Json& j, ValueType declared, const std::string& where) const {
        const Json& v = Get(j, "value", where);
        std::string at = Member(where, "value");
        if (v.is_null()) return Variant();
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
                if (v.is_number_unsigned()
                        ? v.get<uint64_t>() > uint64_t{INT32_MAX}
                        : (v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX))
                    Bad(at, "the integer is out of the range of value type 3");
                return static_cast<int32_t>(v.get<int64_t>());
            case ValueType::Text:
                if (!v.is_string()) Bad(at, "a text was expected for value type 4");
                return v.get<std::string>();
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
                Bad(at, "a date was expected for value type 5");
            }
            case ValueType::Empty:
                break;
        }
        Bad(at, "a value of type 0 (empty) must be null");
    }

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

    std::pair<FieldDescPtr, Variant> Field(const Json& j, const std::string& where) const {
        FieldDescPtr desc = Descriptor(j, where);
        return {desc, Value(j, desc->Type(), where)};
    }

    void ReadGrid(HostMethodImpl& m, const Json& dims) const {
        m.SetDimCount(static_cast<int32_t>(dims.size()));
        for (size_t d = 0; d < dims.size(); ++d) {
            std::string where = Item("grid", d);
            int32_t dim = static_cast<int32_t>(d + 1);
            int32_t length = Int(dims[d], "length", where);
            if (length < 0) Bad(Member(where, "length"), "a length cannot be negative");
            const Json& descs = Array(dims[d], "descriptors", where);
            // The length is checked against every descriptor's points before it is used, so a
            // garbled length cannot make the grid allocate without bound.
            for (size_t k = 0; k < descs.size(); ++k) {
                std::string at = Item(Member(where, "descriptors"), k);
                size_t n = Array(descs[k], "points", at).size();
                if (n != static_cast<size_t>(length))
                    Bad(at, std::to_string(n) + " points where the length is " +
                                std::to_string(length));
            }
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

    void ReadResultDefs(HostMethodImpl& m, const Json& defs) const {
        m.SetResultDefCount(static_cast<int32_t>(defs.size()));
        for (size_t i = 0; i < defs.size(); ++i) {
            if (defs[i].is_null()) continue;
            std::string where = Item("resultDefinitions", i);
            const Json& field = Get(defs[i], "field", where);
            FieldDescPtr desc =
                field.is_null() ? FieldDescPtr() : Descriptor(field, Member(where, "field"));
            auto def = std::make_shared<ResultDefImpl>(Text(defs[i], "id", where), desc);
            def->SetName(Text(defs[i], "name", where));
            def->SetFlag(Int(defs[i], "flag", where));
            m.SetResultValueType(static_cast<int32_t>(i + 1), def);
        }
    }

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

    std::string path_;
};

std::string ReadWholeFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        Raise(ErrorNumbers::kFileNotFound, path + ": file not found");
    if (std::filesystem::is_directory(path, ec))
        Raise(ErrorNumbers::kPathFileAccessError, path + ": is a folder, not a method file");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) Raise(ErrorNumbers::kPathFileAccessError, path + ": cannot be read");
    return text.str();
}

}  // namespace

void Save(const HostMethodImpl& method, const std::string& path) {
    // The whole text is built first: a value that cannot be stored stops the save before the
    // file is touched.
    std::string text;
    try {
        text = Writer(path).Method(method).dump(2, ' ', false) + "\n";
    } catch (const nlohmann::json::exception& e) {
        // Texts must be UTF-8; replacing bytes would not load back as written.
        Raise(ErrorNumbers::kInvalidPropertyValue,
              path + ": the method holds a text that is not UTF-8 (" + e.what() + ")");
    }
    AtomicFile::Replace(path, text);
}

std::shared_ptr<HostMethodImpl> Load(const std::string& path) {
    std::string text = ReadWholeFile(path);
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
        throw;
    } catch (const std::exception& e) {
        // A shape no check above foresaw still ends as a bad file, never as a crash.
        Raise(ErrorNumbers::kBadFileFormat, path + ": " + e.what());
    }
}

std::shared_ptr<HostMethodImpl> Load(const std::string& path, const std::string& expectedModuleID) {
    auto method = Load(path);
    if (method->ModuleID() != expectedModuleID)
        Raise(ErrorNumbers::kBadFileFormat, path + ": a method of module \"" + method->ModuleID() +
                                                "\", not of \"" + expectedModuleID + "\"");
    return method;
}

}  // namespace zuno::workbench::MethodFile
