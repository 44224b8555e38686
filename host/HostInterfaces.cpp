// Out-of-line key functions of the host interfaces: their type information and vtables are
// defined here once, so no module library defines or exports them.
#include "host/AcqData.h"
#include "host/AcqModule.h"
#include "host/Control.h"
#include "host/CorrectionData.h"
#include "host/DataBuffer.h"
#include "host/DataVector.h"
#include "host/FieldDesc.h"
#include "host/FieldList.h"
#include "host/HostApp.h"
#include "host/HostEnv.h"
#include "host/HostMethod.h"
#include "host/InstInfo.h"
#include "host/MessageRegistry.h"
#include "host/NumUtil.h"
#include "host/PageList.h"
#include "host/ProgIds.h"
#include "host/PropertyList.h"
#include "host/QVEntry.h"
#include "host/QVGraph.h"
#include "host/QVSpread.h"
#include "host/ResultDefList.h"
#include "host/Server.h"
#include "host/TextCatalog.h"
#include "host/TextUtil.h"
#include "host/UCZUNO.h"
#include "host/UserObjects.h"

namespace zuno {

// Under the Itanium C++ ABI the vtable is emitted where the first virtual function that is neither
// pure nor inline is defined. In an interface such as DataBuffer the destructor is the only
// candidate, so moving its default into the header would give each including library its own copy.
AcqData::~AcqData() = default;
AcqModule::~AcqModule() = default;
Control::~Control() = default;
CorrectionData::~CorrectionData() = default;
CurveInfo::~CurveInfo() = default;
CurveSet::~CurveSet() = default;
// DataBuffer inherits Unknown virtually, so a cast down from Unknown has to be a dynamic_cast,
// which relies on the type information emitted here.
DataBuffer::~DataBuffer() = default;
DataVector::~DataVector() = default;
DisplayFormat::~DisplayFormat() = default;
FieldDesc::~FieldDesc() = default;
FieldList::~FieldList() = default;
HostApp::~HostApp() = default;
HostEnv::~HostEnv() = default;
// HostMethod declares no data members, so there is nothing to release at this level; the
// destructor of the implementing class has already run.
HostMethod::~HostMethod() = default;
InstInfo::~InstInfo() = default;
Label::~Label() = default;
LocalizationDictionary::~LocalizationDictionary() = default;
LocalizationSection::~LocalizationSection() = default;
MenuItem::~MenuItem() = default;
MessageRegistry::~MessageRegistry() = default;
NumUtil::~NumUtil() = default;
OnlineResult::~OnlineResult() = default;
PageList::~PageList() = default;
Panel::~Panel() = default;
// Declared beside NumUtil in host/NumUtil.h; the list is sorted by class name, not by header.
PathUtil::~PathUtil() = default;
PropertyList::~PropertyList() = default;
QVEntry::~QVEntry() = default;
QVGraph::~QVGraph() = default;
QVPicButton::~QVPicButton() = default;
QVSpread::~QVSpread() = default;
ResultAxes::~ResultAxes() = default;
ResultDef::~ResultDef() = default;
ResultDefList::~ResultDefList() = default;
Rights::~Rights() = default;
Server::~Server() = default;
TextCatalog::~TextCatalog() = default;
TextUtil::~TextUtil() = default;
UCZUNO::~UCZUNO() = default;
UserCfg::~UserCfg() = default;
UserControl::~UserControl() = default;

}  // namespace zuno
