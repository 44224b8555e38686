#pragma once

#include <cstring>
#include <memory>

#include "platform/Export.h"

namespace zuno {

// Identity of an interface. The text names the interface and its version ("HostMethod.1"), so a
// caller asking for an interface that an object does not have gets nothing instead of a crash.
struct InterfaceId {
    const char* name;
    bool operator==(const InterfaceId& other) const { return std::strcmp(name, other.name) == 0; }
};

// Base of every object that crosses a library boundary. Objects are shared references
// (std::shared_ptr); an object is asked for another interface by identity, never by a cast
// across libraries.
class ZUNO_API Unknown {
public:
    static constexpr InterfaceId kIID{"Unknown.1"};
    virtual ~Unknown();
    // The object's interface with this identity, or nullptr. The pointer lives as long as the
    // object; wrap it with Query to share ownership.
    virtual void* QueryInterface(const InterfaceId& iid) = 0;
};

using UnknownPtr = std::shared_ptr<Unknown>;

// The interface T of obj, sharing obj's ownership; empty when obj is empty or lacks T.
template <class T, class From>
std::shared_ptr<T> Query(const std::shared_ptr<From>& obj) {
    if (!obj) return {};
    void* raw = static_cast<Unknown*>(obj.get())->QueryInterface(T::kIID);
    if (!raw) return {};
    return std::shared_ptr<T>(obj, static_cast<T*>(raw));
}

// Implements QueryInterface for a class that realises the given interfaces (each derived
// virtually from Unknown): class PropertyListImpl : public Implements<PropertyList> {...}.
template <class... Interfaces>
class Implements : public Interfaces... {
public:
    void* QueryInterface(const InterfaceId& iid) override {
        if (iid == Unknown::kIID) return static_cast<Unknown*>(this);
        void* found = nullptr;
        ((found == nullptr && iid == Interfaces::kIID
              ? (found = static_cast<Interfaces*>(this), 0)
              : 0),
         ...);
        return found;
    }
};

}  // namespace zuno
