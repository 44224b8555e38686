#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

// The workbench program run as a user runs it, in a folder of its own per test with its own
// registry file: its exit status and what it printed on standard output and standard error.
class WorkbenchRun : public ::testing::Test {
  protected:
    struct Result {
        int status = -1;  // the exit status, or -1 when it did not exit
        std::string out, err;
        std::string All() const { return out + err; }
    };

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               (std::string("zuno-run-") + info->test_suite_name() + "-" + info->name() + "-" +
                std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        registry_ = (dir_ / "registry").string();
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(dir_, ec);
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    Result Run(const std::vector<std::string>& args) const {
        const std::string outFile = Path("stdout.txt"), errFile = Path("stderr.txt");
        const pid_t child = fork();
        if (child == 0) {
            const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            setenv("ZUNO_REGISTRY", registry_.c_str(), 1);
            if (fileSizeLimit_ > 0) {
                const rlimit limit{fileSizeLimit_, fileSizeLimit_};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            std::vector<char*> argv{const_cast<char*>(ZUNO_WORKBENCH)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(ZUNO_WORKBENCH, argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        Result r;
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Read(outFile);
        r.err = Read(errFile);
        return r;
    }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The run folders under parent, oldest name first.
    static std::vector<std::string> RunFolders(const std::string& parent) {
        std::vector<std::string> folders;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(parent, ec))
            if (e.is_directory()) folders.push_back(e.path().string());
        std::sort(folders.begin(), folders.end());
        return folders;
    }

    // The one run folder of a module under parent; fails the test unless there is one.
    static std::string OnlyRunFolder(const std::string& parent, const std::string& module) {
        std::vector<std::string> found;
        for (const std::string& f : RunFolders(parent))
            if (f.find("_" + module) != std::string::npos) found.push_back(f);
        EXPECT_EQ(found.size(), 1u) << parent;
        return found.empty() ? std::string() : found.front();
    }

    static bool Contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }

    std::filesystem::path dir_;
    std::string registry_;
    rlim_t fileSizeLimit_ = 0;  // bytes the program may write to one file, 0 for no limit
};
