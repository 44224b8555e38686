#pragma once

#include <cstdint>
#include <string>

#include "host/HostMethod.h"
#include "host/MessageRegistry.h"
#include "host/QVEntry.h"
#include "host/ResultDefList.h"

namespace zuno {

// The module's registry of the entry fields whose values make up the instrument part of a
// method, and the module's list of result definitions. Module-wide state of one module library
// (hidden symbols), used from the host's user-interface thread only. Positions count from 1.
namespace MethodEntries {

// Registers the "Method" messages and starts a new, empty registry and result-definition list.
// A second call (a second control of the module) starts afresh. Failures are not caught: they
// reach the code that creates the control.
void InitEntries();
// Releases every registered control and the result-definition list.
void ClearEntries();

// Registers control under id (an empty id keeps the control's own ID). Returns 0, or the code
// of "EmptyID" / "DupID" (letter case is ignored); a rejected registration adds nothing.
int32_t RegisterEntry(const QVEntryPtr& control, const std::string& id,
                      const std::string& description, int32_t flag);
// The first position whose control's current ID equals id ignoring case, -1 when none.
int32_t FindEntry(const std::string& id);
int32_t EntryCount();

// Asks every control; the code of "InvalidEntry" when any is invalid, else 0.
int32_t ValidateEntries();
// Writes the result definitions and every entry into method; stops at the first failure and
// returns its number (entries before it stay written).
int32_t WriteEntries(HostMethod& method);
// Sets every registered control from method; goes on past failures and returns the number of
// the last one, 0 when none failed.
int32_t ReadEntries(HostMethod& method);

void ClearResultDefs();
// Appends def with flag; an empty name keeps the definition's own name.
void AddResultDef(const ResultDefPtr& def, const Variant& name, int32_t flag);
// The list itself, not a copy (empty before InitEntries and after ClearEntries).
ResultDefListPtr ResultDefList();

// The references of the messages InitEntries registered (0 before it).
MessageRef DupID();
MessageRef EmptyID();
MessageRef InvalidEntry();

}  // namespace MethodEntries

}  // namespace zuno
