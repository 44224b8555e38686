#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/Variant.h"

namespace zuno::workbench {

class ControlBase;

// One property a control answers to by name: the spelling it is listed under, the other names
// it answers to, and how it is read and set. An empty getter or setter leaves that access to
// the name's fallbacks (the design bag, else 438).
struct ControlProperty {
    using Getter = std::function<Variant(const ControlBase&, const std::vector<Variant>& indexes)>;
    using Setter = std::function<void(ControlBase&, const std::vector<Variant>& indexes,
                                      const Variant& value)>;
    std::string name;
    std::vector<std::string> aliases;  // lower case
    Getter get;
    Setter set;
    bool listed = true;  // false for names that need indexes or only derive from others
};

// Properties whose names carry a number (axismin1, col(2).unit): each accessor returns false for
// a name outside the family; names lists the family's current members.
struct IndexedProperties {
    std::function<bool(const ControlBase&, const std::string& key, Variant& out)> get;
    std::function<bool(ControlBase&, const std::string& key, const Variant& value)> set;
    std::function<std::vector<std::string>(const ControlBase&)> names;
};

// Everything a control class answers to by name, declared once: its properties in listing
// order, the design families it keeps in its bag, and the table of the class it extends, which
// answers the names this one does not know. Keys are lower case.
class ControlPropertyTable {
  public:
    using Row = std::variant<ControlProperty, IndexedProperties>;

    ControlPropertyTable(const ControlPropertyTable* base, std::vector<Row> rows,
                         std::vector<std::string> designFamilies);

    bool Get(const ControlBase& control, const std::string& key,
             const std::vector<Variant>& indexes, Variant& out) const;
    bool Set(ControlBase& control, const std::string& key, const std::vector<Variant>& indexes,
             const Variant& value) const;
    // Whether key starts with the prefix of a design family kept in the bag.
    bool IsDesignFamily(const std::string& key) const;
    // The listed names, the base class's first.
    std::vector<std::string> Names(const ControlBase& control) const;

  private:
    const ControlProperty* Find(const std::string& key) const;

    const ControlPropertyTable* base_;
    std::vector<Row> rows_;
    std::vector<std::string> designFamilies_;
};

// Builds a property of control class C from accessors written in C's own terms: the getter
// takes the control (and, for a property that needs them, the indexes); the setter takes the
// control and the value (and the indexes). nullptr leaves an access out.
template <class C, class Get, class Set>
ControlProperty PropertyOf(std::string name, Get get, Set set,
                           std::vector<std::string> aliases = {}, bool listed = true) {
    ControlProperty p{std::move(name), std::move(aliases), {}, {}, listed};
    if constexpr (!std::is_null_pointer_v<Get>) {
        p.get = [get](const ControlBase& c, const std::vector<Variant>& indexes) {
            const C& control = static_cast<const C&>(c);
            if constexpr (std::is_invocable_v<Get, const C&>) {
                (void)indexes;
                return Variant(get(control));
            } else {
                return Variant(get(control, indexes));
            }
        };
    }
    if constexpr (!std::is_null_pointer_v<Set>) {
        p.set = [set](ControlBase& c, const std::vector<Variant>& indexes, const Variant& value) {
            C& control = static_cast<C&>(c);
            if constexpr (std::is_invocable_v<Set, C&, const Variant&>) {
                (void)indexes;
                set(control, value);
            } else {
                set(control, indexes, value);
            }
        };
    }
    return p;
}

// A property kept as set in a member of C: a text, a whole number or a flag.
template <class C, class T>
ControlProperty FieldOf(std::string name, T C::*field, std::vector<std::string> aliases = {}) {
    return PropertyOf<C>(
        std::move(name), [field](const C& c) { return c.*field; },
        [field](C& c, const Variant& v) {
            if constexpr (std::is_same_v<T, std::string>)
                c.*field = v.AsText();
            else if constexpr (std::is_same_v<T, bool>)
                c.*field = v.AsBool();
            else
                c.*field = v.AsLong();
        },
        std::move(aliases));
}

// A property answered but not listed.
template <class C, class Get, class Set>
ControlProperty UnlistedPropertyOf(std::string name, Get get, Set set,
                                   std::vector<std::string> aliases = {}) {
    return PropertyOf<C>(std::move(name), get, set, std::move(aliases), false);
}

}  // namespace zuno::workbench
