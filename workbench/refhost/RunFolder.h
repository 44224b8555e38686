#pragma once

#include <memory>
#include <string>

namespace zuno::workbench {

// The folder of one run under the parent folder the user names, named as RunFiles names it:
// "2026-12-18_193012_ZUNOTempScan", with "-2", "-3", ... when that name is taken. The folder is
// made with one mkdir, so two runs never share one, and it holds the run's lock (RunLock) while
// its run writes.
class RunFolder {
  public:
    // Makes the parent when it is missing; raises path not found (76) naming the parent when it
    // is no folder or cannot be made. Checked before a run starts, so that a wrong --out ends
    // the command before anything is measured.
    static void PrepareParent(const std::string& parent);
    // PrepareParent, then the run's folder; raises 75 when none can be made in the parent.
    static std::unique_ptr<RunFolder> Claim(const std::string& parent, const std::string& module);
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const std::string& Path() const { return path_; }

  private:
    RunFolder(std::string path, int lockFd) : path_(std::move(path)), lockFd_(lockFd) {}

    std::string path_;
    int lockFd_;
};

}  // namespace zuno::workbench
