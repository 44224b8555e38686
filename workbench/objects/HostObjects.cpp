/*
 * Binds ProgIDs to factories in the component runtime, one for each value-object class listed
 * below, so that creation by ProgID ends in a default-constructed implementation. A class left out
 * of the list gets no factory here, and the registration has to run before the first creation that
 * relies on it.
 */
#include "workbench/objects/HostObjects.h"

#include <memory>

#include "host/ProgIds.h"
#include "workbench/objects/CorrectionDataImpl.h"
#include "workbench/objects/CurveSetImpl.h"
#include "workbench/objects/DataBufferImpl.h"
#include "workbench/objects/DataVectorImpl.h"
#include "workbench/objects/FieldDescImpl.h"
#include "workbench/objects/FieldListImpl.h"
#include "workbench/objects/HostMethodImpl.h"
#include "workbench/objects/InstInfoImpl.h"
#include "workbench/objects/PageListImpl.h"
#include "workbench/objects/PropertyListImpl.h"
#include "workbench/objects/ResultDefListImpl.h"

namespace zuno::workbench {
namespace {

// T needs a default constructor, and its shared_ptr must convert to UnknownPtr. The lambda
// captures nothing, so no object exists until the runtime calls it.
template <class T>
void Register(const char* progId) {
    ComponentRuntime::RegisterClass(progId, [] { return UnknownPtr(std::make_shared<T>()); });
}

}  // namespace

void RegisterHostObjectClasses() {
    Register<HostMethodImpl>(ProgIds::kHostMethod);
    Register<PropertyListImpl>(ProgIds::kPropertyList);
    Register<FieldDescImpl>(ProgIds::kFieldDesc);
    Register<FieldListImpl>(ProgIds::kFieldList);
    Register<DataVectorImpl>(ProgIds::kDataVector);
    Register<CurveSetImpl>(ProgIds::kCurveSet);
    Register<PageListImpl>(ProgIds::kPageList);
    Register<CorrectionDataImpl>(ProgIds::kCorrectionData);
    Register<ResultDefListImpl>(ProgIds::kResultDefList);
    Register<InstInfoImpl>(ProgIds::kInstInfo);
    Register<DataBufferImpl>(ProgIds::kDataBuffer);
}

}  // namespace zuno::workbench
