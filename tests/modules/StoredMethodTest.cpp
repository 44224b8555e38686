// A stored method whose positions are empty or incomplete, as the method file allows, is
// refused by both modules with a code instead of taking the host down.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "host/ProgIds.h"
#include "scan3d/UCScan3D.h"
#include "tempscan/UCTempScan.h"
#include "tests/modules/ModuleFixture.h"
#include "workbench/storage/MethodFile.h"

namespace zuno::testing {
namespace {

using Json = nlohmann::ordered_json;
using scan3d::UCScan3D;
using tempscan::UCTempScan;

class StoredMethod : public ModuleFixture {
  protected:
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        ModuleFixture::TearDown();
    }

    // The module's own method, saved, edited as a person might and read back by the reader.
    template <class Module>
    std::shared_ptr<workbench::HostMethodImpl> Edited(Module& m,
                                                      const std::function<void(Json&)>& edit) {
        auto method = std::dynamic_pointer_cast<workbench::HostMethodImpl>(
            New<HostMethod>(ProgIds::kHostMethod));
        EXPECT_EQ(m.UpdateConfigDisplay(), 0);
        m.ClearMethod();
        EXPECT_EQ(m.UpdateMethod(method), 0);
        std::filesystem::create_directories(dir_);
        const std::string path = (dir_ / "method.json").string();
        workbench::MethodFile::Save(*method, path);
        Json json;
        std::ifstream(path) >> json;
        edit(json);
        std::ofstream(path) << json.dump(2);
        return workbench::MethodFile::Load(path);
    }

    template <class Module>
    void RefusesEveryEmptyPosition();

    std::filesystem::path dir_ = std::filesystem::temp_directory_path() /
                                 ("zuno-stored-method-" + std::to_string(::getpid()));
};

struct PositionCase {
    const char* name;
    std::function<void(Json&)> edit;
    int32_t code;
};

const PositionCase kPositions[] = {
    {"first result definition null", [](Json& j) { j["resultDefinitions"][0] = nullptr; }, 91},
    {"no result definitions", [](Json& j) { j["resultDefinitions"] = Json::array(); }, 9},
    {"no grid", [](Json& j) { j["grid"] = Json::array(); }, 9},
    {"first dimension without descriptors",
     [](Json& j) {
         j["grid"][0]["descriptors"] = Json::array();
         j["grid"][0]["length"] = 0;
     },
     9},
};

template <class Module>
void StoredMethod::RefusesEveryEmptyPosition() {
    for (const PositionCase& c : kPositions) {
        SCOPED_TRACE(c.name);
        auto m = Make<Module>();
        SetUpModule(*m, true);
        auto method = Edited(*m, c.edit);
        ASSERT_TRUE(method);
        EXPECT_EQ(m->LoadMethod(method), c.code);
        m->ReleaseExtender();
    }
}

TEST_F(StoredMethod, EmptyPositionsEndLoadMethodWithACodeInBothModules) {
    {
        SCOPED_TRACE("3D scan");
        RefusesEveryEmptyPosition<UCScan3D>();
    }
    {
        SCOPED_TRACE("temperature scan");
        RefusesEveryEmptyPosition<UCTempScan>();
    }
}

}  // namespace
}  // namespace zuno::testing
