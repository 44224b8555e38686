#pragma once

// The types of the events the browser reads from the event stream, one name each.
namespace zuno::workbench::WebEvents {

inline constexpr const char* kRun = "run";      // a run starts or ends
inline constexpr const char* kGraph = "graph";  // the live graph's new points
inline constexpr const char* kTable = "table";  // the live result table
inline constexpr const char* kProgress = "progress";
inline constexpr const char* kStatus = "status";  // the module's status line
inline constexpr const char* kTrace = "trace";    // a line of the host's trace
inline constexpr const char* kQuestion = "question";
inline constexpr const char* kAnswered = "answered";
inline constexpr const char* kClipboard = "clipboard";
inline constexpr const char* kNote = "note";      // something for the user to read
inline constexpr const char* kReload = "reload";  // events were dropped: load afresh

inline constexpr const char* kAll[] = {kRun,      kGraph,    kTable,     kProgress, kStatus, kTrace,
                                       kQuestion, kAnswered, kClipboard, kNote,     kReload};

}  // namespace zuno::workbench::WebEvents
