#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zuno::workbench {

// One planned fault of the simulated instrument, for tests and scenario scripts. Its target is
// a command text ("Get Scan.Intensity") or a server operation name ("ReadSetupDesc",
// "PollCommand"), or every server call whatever it is (AnyCall); it counts the calls that match
// and applies to the calls first .. first + times - 1 of them.
struct Fault {
    enum class Kind {
        Fail,     // the status answer is `text` (operations without a status raise it)
        Garbage,  // the command succeeds but answers `text`; a text result is `text`
        Raise,    // the server call itself fails: RuntimeError(number, text)
        StayBusy  // the command stays busy until StopInstrument or the tick `until`
    };

    std::string target;
    bool prefix = false;   // the target matches every call that begins with it
    bool anyCall = false;  // the target is ignored: every server call counts once
    Kind kind = Kind::Fail;
    std::string text;
    int32_t number = 0;
    int64_t until = -1;  // StayBusy: -1 until StopInstrument
    int32_t first = 1;
    int32_t times = -1;  // -1: every call from `first` on

    static Fault FailWith(std::string target, std::string status);
    static Fault Garbage(std::string target, std::string answer);
    static Fault Raise(std::string target, int32_t number, std::string text);
    static Fault StayBusy(std::string target, int64_t until = -1);

    Fault& Prefix() {
        prefix = true;
        return *this;
    }
    // Aimed at the server calls in the order they come, whatever they are: with From(k).Once()
    // the k-th call.
    Fault& AnyCall() {
        anyCall = true;
        return *this;
    }
    Fault& Once() {
        times = 1;
        return *this;
    }
    Fault& Times(int32_t n) {
        times = n;
        return *this;
    }
    Fault& From(int32_t k) {
        first = k;
        return *this;
    }

    bool Matches(const std::string& name) const;
};

// The faults planned for the instrument, checked by every server operation and every command.
class FaultPlan {
  public:
    void Add(const Fault& fault);
    void Clear() { entries_.clear(); }
    bool Empty() const { return entries_.empty(); }

    // Counts this call for every fault whose target matches `name`; the first of them that
    // applies to the call, if any.
    std::optional<Fault> Check(const std::string& name);
    // Counts one server call for every AnyCall fault; the first of them that applies, if any.
    std::optional<Fault> CheckCall();

    // How often the fault at position i (0-based, in the order added) was applied.
    int32_t Applied(size_t i) const;

  private:
    struct Entry {
        Fault fault;
        int32_t calls = 0;
        int32_t applied = 0;
    };
    // Counts the call for every fault it concerns; the first of them that applies.
    template <class Pred>
    std::optional<Fault> Count(Pred&& concerns);
    std::vector<Entry> entries_;
};

}  // namespace zuno::workbench
