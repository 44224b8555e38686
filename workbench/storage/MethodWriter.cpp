/*
 * Turns a method object into the JSON text of a method file. Text makes a Writer for the path,
 * Method builds the whole tree in memory, and only then is the tree dumped to a string, so a
 * refused value yields no partial text. While the tree is built, a place name such as an item of
 * "parameters" is handed down beside the values; it serves only the error message. Numbers that
 * are not finite are refused during the build, whereas text that is not UTF-8 shows up at the
 * dump.
 */
#include "workbench/storage/MethodWriter.h"

#include <cmath>

#include "platform/DateTime.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "workbench/objects/FieldDescImpl.h"
#include "workbench/storage/MethodFileFormat.h"

namespace zuno::workbench::MethodWriter {
namespace {

using MethodFileFormat::Item;
using MethodFileFormat::Json;
using MethodFileFormat::Member;

// Holds nothing but the path for error messages; the tree is passed along as return values and
// reference arguments.
class Writer {
  public:
    explicit Writer(std::string path) : path_(std::move(path)) {}

    Json Method(const HostMethodImpl& m) const {
        Json j;
        j["format"] = MethodFileFormat::kFormat;
        j["version"] = MethodFileFormat::kVersion;
        j["moduleID"] = m.ModuleID();
        j["versionText"] = m.VersionText();
        j["name"] = m.Name();
        // Started as an array because a default Json is null: a method without parameters must
        // give an empty list, not null. The other lists here are started the same way.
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
            // Adds "value" and, where the kinds differ, "valueType" to the same item that already
            // carries the key and the type.
            Value(item, d.type, d.value, Item("displayValues", i));
            display.push_back(item);
        }
        j["displayValues"] = display;
        j["grid"] = Grid(m.Grid());
        j["resultDefinitions"] = ResultDefs(m);
        j["onlineResults"] = OnlineResults(m);
        Json instruments = Json::array();
        // Instruments and their fields count from 1, but places in the file count from 0. The
        // second field of the first instrument (i = 1, k = 2) is therefore reported as item 1 of
        // item 0 of "instruments".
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

    // Writes the descriptor's keys into an object the caller owns, so that "value" or "points" can
    // stand beside them. A null descriptor is written with the values of a default FieldDescImpl,
    // which keeps the set of keys the same.
    static void Descriptor(Json& j, const FieldDescPtr& desc) {
        // Must live as long as d, which may refer to it.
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
        // An empty value is null whatever its declared type, and gets no "valueType": a Number
        // field that holds nothing still reads as a Number field.
        if (v.IsEmpty()) {
            j["value"] = nullptr;
            return;
        }
        ValueType kind = v.Type();
        // A field declared Number that holds a Long gets the Long's type number here, and its
        // value is then written as an integer. Without this key the difference between the two
        // kinds would be lost.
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
                // Called only for its check, the result is dropped: a serial that is not finite
                // has to be refused before it is turned into text.
                Number(date.serial, Member(where, "value"));
                // A date that the text cannot reproduce to the last bit (one with a fraction
                // of a second) keeps its serial number beside the text.
                std::string iso = DateTime::ToIsoText(date);
                // The text is parsed back and compared, so the short form is used only where it is
                // proven to give the same date.
                if (DateTime::FromIsoText(iso) == date) {
                    j["value"] = iso;
                } else {
                    // The list of pairs with text keys makes nlohmann build an object, so "value"
                    // is a string for an exact date and an object with "iso" and "serial"
                    // otherwise.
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
        // Without a descriptor the declared type counts as Empty, so a value that is held after
        // all names its kind in "valueType".
        Value(j, desc ? desc->Type() : ValueType::Empty, value, where);
        return j;
    }

    // Nests dimensions, their descriptors and the points of each descriptor. The list values[k]
    // belongs to descs[k], so a dimension must hold at least as many value lists as descriptors.
    // The length is written as it stands and is not compared with the number of points.
    Json Grid(const DataGrid& grid) const {
        Json dims = Json::array();
        for (size_t d = 0; d < grid.Dimensions().size(); ++d) {
            const DataGrid::Dimension& dim = grid.Dimensions()[d];
            Json jd;
            jd["length"] = dim.length;
            Json descs = Json::array();
            for (size_t k = 0; k < dim.descs.size(); ++k) {
                // The place grows from the outside in: for d = 0, k = 1 and i = 4 it names grid
                // item 0, its descriptor 1 and point 4 of that.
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
                // A missing definition still takes its place as null; skipping it would shift the
                // later ones, since definition i has to stand at index i - 1.
                defs.push_back(nullptr);
                continue;
            }
            Json j;
            j["id"] = def->ID();
            j["name"] = def->Name();
            j["flag"] = def->Flag();
            // A missing field becomes null here and not a default descriptor, so the file tells
            // "no field" from "a field with default values".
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
                // As with the definitions, null keeps the later results at their positions.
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
            // Only the description is stored, which is the one thing a StoredDisplayFormat can
            // hold.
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

}  // namespace

std::string Text(const HostMethodImpl& method, const std::string& path) {
    try {
        // Indents by two spaces and, with the last argument false, leaves characters beyond ASCII
        // as UTF-8 instead of escaping them. The dump is strict and throws on bytes that are not
        // UTF-8; by then the place in the tree is no longer known, so that message names only the
        // path and nlohmann's own text.
        return Writer(path).Method(method).dump(2, ' ', false) + "\n";
    } catch (const nlohmann::json::exception& e) {
        // Texts must be UTF-8; replacing bytes would not load back as written.
        Raise(ErrorNumbers::kInvalidPropertyValue,
              path + ": the method holds a text that is not UTF-8 (" + e.what() + ")");
    }
}

}  // namespace zuno::workbench::MethodWriter
