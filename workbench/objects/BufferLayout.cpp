/*
 * Writes tags, counts and descriptors into a DataBuffer and reads them back entry by entry. The
 * typed readers go through NextOfKind, which takes one entry with Next and compares its kind, and
 * ReadHeader and ReadDesc are built on those readers. Entries carry no field names, so reads must
 * come in the same order as the writes. Each reader takes a text naming the entry, which ends up
 * in the error raised by Bad.
 */
#include "workbench/objects/BufferLayout.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

namespace zuno::workbench::BufferLayout {
namespace {

[[noreturn]] void Bad(const std::string& what, const std::string& problem) {
    RaiseAbout(ErrorNumbers::kBadFileFormat, what + ": " + problem);
}

// The next entry as written; the end of the buffer means it was cut short.
Variant Next(DataBuffer& buffer, const std::string& what) {
    try {
        // Asking for Empty names no target kind; NextOfKind depends on the entry keeping the kind
        // it was written with.
        return buffer.ReadValue(ValueType::Empty);
    } catch (const RuntimeError& e) {
        Bad(what, "the data ends early (" + e.Text() + ")");
    }
}

const char* KindName(ValueType type) {
    switch (type) {
        case ValueType::Boolean:
            return "a Boolean";
        case ValueType::Number:
            return "a number";
        case ValueType::Long:
            return "an integer";
        case ValueType::Text:
            return "a text";
        case ValueType::Date:
            return "a date";
        default:
            return "empty";
    }
}

// Compares kinds strictly and converts nothing: a Long where a Number is expected raises an error.
// The entry has already been taken from the buffer by then, so a caller cannot retry it as another
// kind.
Variant NextOfKind(DataBuffer& buffer, const std::string& what, ValueType kind) {
    Variant v = Next(buffer, what);
    if (v.Type() != kind)
        Bad(what, std::string("expected ") + KindName(kind) + ", found " + KindName(v.Type()));
    return v;
}

}  // namespace

void WriteHeader(DataBuffer& buffer, const char* tag, int32_t count) {
    buffer.WriteText(tag);
    buffer.WriteLong(count);
}

void WriteDesc(DataBuffer& buffer, const FieldDesc& desc) {
    buffer.WriteText(desc.ID());
    buffer.WriteText(desc.Name());
    buffer.WriteText(desc.Unit());
    buffer.WriteText(desc.Format());
    buffer.WriteText(desc.RangeText());
    buffer.WriteLong(static_cast<int32_t>(desc.Type()));
    buffer.WriteLong(desc.Flag());
}

int32_t ReadHeader(DataBuffer& buffer, const char* tag, const std::string& object) {
    std::string found = ReadText(buffer, object + " header");
    if (found != tag) Bad(object, "header '" + found + "' where '" + tag + "' was expected");
    // Zero is a valid count. There is no upper limit here, so a count that is too large shows up
    // when the item reads run out of entries.
    int32_t count = ReadLong(buffer, object + " item count");
    if (count < 0) Bad(object, "negative item count " + std::to_string(count));
    return count;
}

// Takes seven entries in the order WriteDesc puts them; a change to one function needs the same
// change in the other.
std::shared_ptr<FieldDescImpl> ReadDesc(DataBuffer& buffer, const std::string& what) {
    auto desc = std::make_shared<FieldDescImpl>();
    desc->SetID(ReadText(buffer, what + " ID"));
    desc->SetName(ReadText(buffer, what + " name"));
    desc->SetUnit(ReadText(buffer, what + " unit"));
    desc->SetFormat(ReadText(buffer, what + " format"));
    desc->SetRangeText(ReadText(buffer, what + " range"));
    int32_t type = ReadLong(buffer, what + " value type");
    // Checked before the cast so that no out-of-range code becomes a ValueType. Date is taken as
    // the highest code, so a kind added after it needs this limit moved.
    if (type < 0 || type > static_cast<int32_t>(ValueType::Date))
        Bad(what, "unknown value type " + std::to_string(type));
    desc->SetType(static_cast<ValueType>(type));
    desc->SetFlag(ReadLong(buffer, what + " flag"));
    return desc;
}

std::string ReadText(DataBuffer& buffer, const std::string& what) {
    return NextOfKind(buffer, what, ValueType::Text).AsText();
}

int32_t ReadLong(DataBuffer& buffer, const std::string& what) {
    return NextOfKind(buffer, what, ValueType::Long).AsLong();
}

double ReadNumber(DataBuffer& buffer, const std::string& what) {
    return NextOfKind(buffer, what, ValueType::Number).AsDouble();
}

Variant ReadValue(DataBuffer& buffer, const std::string& what) { return Next(buffer, what); }

}  // namespace zuno::workbench::BufferLayout
