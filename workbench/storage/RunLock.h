#pragma once

#include <string>

// The lock of a run folder: the file "run.lock" in it holds the run's process id under an
// exclusive flock while the run writes and goes when the run ends, so one left behind, unlocked,
// marks a run that was killed.
namespace zuno::workbench::RunLock {

inline constexpr const char* kFileName = "run.lock";

enum class State {
    Ended,       // no lock file: the run ended, or the folder is no run folder
    Writing,     // another process holds the lock: the run is still going
    Unfinished,  // the lock file was left behind: the run was killed
};

State StateOf(const std::string& folder);

// Takes the lock of a folder the caller has just made, writing this process's id into it:
// the lock's descriptor, or -1 with errno set when the file cannot be made or is there already.
int Take(const std::string& folder);
// Ends the lock Take returned: the file goes first, so that no reader finds it unlocked.
void Release(const std::string& folder, int lock);

// What a reader of the run's data must be told, or "" for a run that ended: the data is not
// that of a complete run.
std::string Note(const std::string& folder);

}  // namespace zuno::workbench::RunLock
