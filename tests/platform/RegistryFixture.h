#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace zuno::testing {

// Gives each test its own, initially missing registry file. The file name comes from the
// ZUNO_REGISTRY the test runner sets, made unique per test because the runner may run the
// cases of one executable in parallel.
class RegistryFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        static const std::string base = [] {
            const char* env = std::getenv("ZUNO_REGISTRY");
            return env && *env
                       ? std::string(env)
                       : (std::filesystem::temp_directory_path() / "zuno-test.registry").string();
        }();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string suffix = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : suffix)
            if (c == '/') c = '_';
        path_ = base + "." + suffix;
        std::filesystem::remove(path_);
        setenv("ZUNO_REGISTRY", path_.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove(path_); }

    const std::string& RegistryPath() const { return path_; }

  private:
    std::string path_;
};

}  // namespace zuno::testing
