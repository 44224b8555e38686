// The files a user keeps or exchanges, each read back from fuzz bytes: one harness per format,
// chosen at build time by ZUNO_FUZZ_FORMAT_<FORMAT> (method, data, catalog, registry, script,
// melt: a long-form CSV of melting curves from another program).

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"

#if ZUNO_FUZZ_FORMAT_METHOD
#include "workbench/storage/MethodFile.h"
#elif ZUNO_FUZZ_FORMAT_DATA
#include "workbench/storage/DataStore.h"
#elif ZUNO_FUZZ_FORMAT_CATALOG
#include "workbench/services/CatalogFile.h"
#include "workbench/services/TextCatalogImpl.h"
#elif ZUNO_FUZZ_FORMAT_REGISTRY
#include "platform/ComponentRuntime.h"
#elif ZUNO_FUZZ_FORMAT_SCRIPT
#include "workbench/script/ScriptParser.h"
#elif ZUNO_FUZZ_FORMAT_MELT
#include "workbench/analysis/BlankCorrection.h"
#include "workbench/analysis/MeltCsvImport.h"
#endif

namespace zuno::fuzz {
namespace {

// What a harness found that no raised error excuses.
[[noreturn, maybe_unused]] void Finding(const char* what) {
    // Aborts instead of throwing, so no enclosing Tolerating can swallow the finding and the
    // process ends at the input that caused it.
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

#if ZUNO_FUZZ_FORMAT_METHOD
// Loads the content twice, without and with a module name. Only the first result goes on to the
// save and reload check; the second load is there just to be run.
void ReadBack(const std::string& content) {
    TempFile file(content, ".json");
    std::shared_ptr<workbench::HostMethodImpl> method;
    Tolerating([&] { method = workbench::MethodFile::Load(file.Path()); });
    Tolerating([&] { (void)workbench::MethodFile::Load(file.Path(), "Tavorex3D"); });
    if (!method) return;
    // A method that loaded and could be saved again loads back.
    TempFile copy("", ".json");
    // Tolerating hides whether its body finished, so the flag is set after Save as the last step.
    // A Save that raises leaves it false, and the copy, perhaps half written, is not judged.
    bool saved = false;
    Tolerating([&] {
        workbench::MethodFile::Save(*method, copy.Path());
        saved = true;
    });
    if (!saved) return;
    // A plain try, not Tolerating: the copy was written by Save itself, so here a RuntimeError is
    // a finding and not an answer to bad input.
    try {
        (void)workbench::MethodFile::Load(copy.Path());
    } catch (const RuntimeError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        Finding("a saved method does not load back");
    }
}
#elif ZUNO_FUZZ_FORMAT_DATA
void ReadBack(const std::string& content) {
    TempFile file(content, ".zdat");
    Tolerating([&] { (void)workbench::DataStore::ModuleIDOf(file.Path()); });
    Tolerating([&] { (void)workbench::DataStore::StoredMethod(file.Path()); });
    std::shared_ptr<workbench::AcqDataImpl> data;
    // If Open raises, data stays null and the harness stops there.
    Tolerating([&] { data = workbench::DataStore::Open(file.Path()); });
    if (!data) return;
    // Every point of what loaded is there to read.
    double sum = 0;
    // Scans and points count from 1 and include the upper bound: with 2 scans of 3 points, At runs
    // from (1, 1) to (3, 1), then from (1, 2) to (3, 2). No Tolerating surrounds the loop, so an
    // error raised by At escapes as a finding.
    for (const auto& result : data->Results())
        for (int32_t scan = 1; scan <= result.scans; ++scan)
            for (int32_t point = 1; point <= result.points; ++point)
                sum += result.At(point, scan) != 0 ? 1 : 0;
    (void)sum;
}
#elif ZUNO_FUZZ_FORMAT_CATALOG
void ReadBack(const std::string& content) {
    Tolerating([&] { (void)workbench::CatalogFile::Parse(content, "fuzz.catalog"); });
    TempFile file(content, ".catalog");
    auto catalog = std::make_shared<workbench::TextCatalogImpl>();
    // One body for all three steps: a Load that raises skips both lookups. The second looks up the
    // input's first line, or the whole content when it has no line break, as find then gives npos.
    Tolerating([&] {
        catalog->Load(file.Path());
        (void)catalog->Lookup("Online", "");
        (void)catalog->Lookup(content.substr(0, content.find('\n')), "default");
    });
}
#elif ZUNO_FUZZ_FORMAT_REGISTRY
void ReadBack(const std::string& content) {
    // The registry file of this process, removed at its end.
    static TempFile registry("", ".registry");
    ::setenv("ZUNO_REGISTRY", registry.Path().c_str(), 1);
    // The file outlives a single input, so it is rewritten first; otherwise what the previous
    // input left there would be read.
    TempFile::Write(registry.Path(), content);
    bool read = false;
    Tolerating([&] {
        (void)RegistryFile::Read();
        read = true;
    });
    if (!read) return;
    // A registry that reads takes a new entry and still reads afterwards.
    const RegisteredClass entry{*Guid::Parse("{6F1D2C3B-4A59-4E1B-9C7D-1A2B3C4D5E6F}"),
                                "ZUNO.FuzzClass", "/opt/zuno/modules/libFuzz.so"};
    // An error from Add is tolerated, but the checks below run regardless: even a failed Add must
    // leave a registry that reads.
    Tolerating([&] { RegistryFile::Add(entry); });
    try {
        (void)RegistryFile::Read();
        (void)RegistryFile::Remove(entry.clsid);
        (void)RegistryFile::Read();
    } catch (const RuntimeError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        Finding("the registry no longer reads after it was written");
    }
}
#elif ZUNO_FUZZ_FORMAT_SCRIPT
void ReadBack(const std::string& content) {
    Tolerating([&] { (void)workbench::ScriptParser::Parse(content, "fuzz.zs"); });
    for (const std::string& line : Lines(content)) {
        // Caught line by line, so a line that raises loses only its own remaining tokens and the
        // next lines are still tried.
        Tolerating([&] {
            for (const auto& token : workbench::ScriptParser::Tokenize(line)) {
                double number = 0;
                int32_t integer = 0, index = 0;
                std::string name;
                (void)workbench::ScriptParser::ReadNumber(token.text, number);
                (void)workbench::ScriptParser::ReadInteger(token.text, integer);
                (void)workbench::ScriptParser::ReadControl(token.text, name, index);
                (void)workbench::ScriptParser::ReadValue(token);
                // The inner Tolerating keeps a number that SecondsToTicks rejects from ending the
                // loop over the line's tokens.
                if (workbench::ScriptParser::ReadNumber(token.text, number))
                    Tolerating([&] { (void)workbench::ScriptParser::SecondsToTicks(number); });
            }
        });
    }
}
#elif ZUNO_FUZZ_FORMAT_MELT
void ReadBack(const std::string& content) {
    TempFile file(content, ".csv");
    workbench::analysis::ImportedMelts melts;
    bool read = false;
    Tolerating([&] {
        melts = workbench::analysis::ReadMeltCsv(file.Path());
        read = true;
    });
    if (!read) return;
    // Every curve lies on the grid, and the grid rises.
    const auto& run = melts.run;
    // Starts at 1, so an empty or one-point grid passes. The negated comparison also reports equal
    // neighbours, such as 20 and 20, and a NaN, for which every < is false.
    for (size_t i = 1; i < run.points.values.size(); ++i)
        if (!(run.points.values[i - 1] < run.points.values[i])) Finding("the grid does not rise");
    for (const auto& s : run.results)
        if (s.values.size() != 1 || s.values[0].size() != run.points.values.size())
            Finding("a curve is not on the grid");
    // front() needs at least one curve. The subtraction works on a copy, while the blank's name is
    // taken from the untouched run.
    if (!run.results.empty()) {
        workbench::analysis::RunData copy = run;
        Tolerating([&] { workbench::analysis::SubtractBlank(copy, run.results.front().name); });
    }
}
#endif

}  // namespace
}  // namespace zuno::fuzz

// Runs the one ReadBack the build selected; with no format macro set there is none, and this does
// not compile.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zuno::fuzz::ReadBack(zuno::fuzz::Text(data, size));
    return 0;
}
