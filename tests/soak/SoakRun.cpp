#include "tests/soak/SoakRun.h"

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <map>

#include "framework/base/ModMain.h"
#include "host/MissingValues.h"
#include "platform/Error.h"
#include "platform/Random.h"
#include "tests/reliability/FaultSweep.h"
#include "workbench/objects/AcqDataImpl.h"
#include "workbench/objects/HostMethodImpl.h"
#include "workbench/objects/PropertyListImpl.h"
#include "workbench/refhost/KnownModules.h"
#include "workbench/refhost/WorkbenchHost.h"
#include "workbench/storage/DataStore.h"

namespace zuno::soak {
namespace {

// Under AddressSanitizer freed memory waits in quarantine and every allocation has its shadow:
// the peak says nothing about the program's own, so it is shown but not held to the rule.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryRule = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The condition is nested because a preprocessor without __has_feature could not parse a call to
// it, even behind a defined() test on the same line.
constexpr bool kMemoryRule = false;
#else
constexpr bool kMemoryRule = true;
#endif
#else
constexpr bool kMemoryRule = true;
#endif

using workbench::AcqDataImpl;

// Thrown from the clock or a server call of a run that went on beyond its bound.
struct Hung {
    // Names the bound that was passed and ends up in the broken rule. The struct has no base
    // class, so handlers for RuntimeError let it through to Run.
    std::string why;
};

// On Linux ru_maxrss is in kilobytes. It is the highest value so far and does not fall when memory
// is freed, so two readings show growth of the peak, not current use.
long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The stored values of one result, bit for bit, as one number.
uint64_t Digest(const AcqDataImpl& data, int32_t sampleNo) {
    uint64_t h = 1469598103934665603ull;
    // All results of the sample go into one number in the order they are listed, so two sets of
    // data agree only if they list them alike.
    for (const auto& r : data.Results()) {
        if (r.sampleNo != sampleNo) continue;
        for (double v : r.values) {
            uint64_t bits = 0;
            // The bits are copied rather than the value converted, so that even 0.0 and -0.0 count
            // as different.
            std::memcpy(&bits, &v, sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
        }
    }
    return h;
}

class Soak {
  public:
    explicit Soak(const Programme& p) : p_(p) {}

    Figures Run() {
        const auto started = std::chrono::steady_clock::now();
        ModMain::ReleaseServices();
        Random::Randomize(static_cast<int32_t>(p_.instrument.seed % 1000000));
        {
            workbench::WorkbenchHost host([](const std::string&) {}, p_.host);
            host_ = &host;
            try {
                Drive();
            } catch (const Hung& h) {
                Broken("the run did not end (" + h.why + ")");
            } catch (const RuntimeError& e) {
                Broken("the soak's host failed: " + std::to_string(e.Number()) + " " + e.Text());
            }
            f_.simulatedHours =
                static_cast<double>(host.Services().clock.Now() - start_) / 360000.0;
            f_.serverCalls = host.Instrument().TotalCalls();
            f_.faultsMet = host.Instrument().SporadicFaults();
            host.Instrument().SetCallObserver(nullptr);
            host_ = nullptr;
        }
        ModMain::ReleaseServices();
        CheckFile();
        f_.peakKb = PeakKb();
        // The views and the store hold copies of the data; anything beyond a few copies of
        // every point grows with the length of the run. A day of 3D scans (1.45 million
        // points) grows by about 70 bytes a point.
        const double perPoint = 96.0;
        const double allowedKb =
            static_cast<double>(f_.pointsStored - earlyPoints_) * perPoint / 1024.0 + 32 * 1024;
        if (kMemoryRule && f_.peakKbEarly > 0 &&
            static_cast<double>(f_.peakKb - f_.peakKbEarly) > allowedKb)
            Broken("peak memory grew by " + std::to_string(f_.peakKb - f_.peakKbEarly) +
                   " kB, more than the data's " + std::to_string(static_cast<long>(allowedKb)) +
                   " kB");
        f_.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        return f_;
    }

  private:
    void Broken(const std::string& rule) { f_.broken.push_back(p_.module + ": " + rule); }

    void Drive() {
        workbench::WorkbenchHost& host = *host_;
        auto& services = host.Services();
        auto& instrument = host.Instrument();
        const auto instance = host.Adopt(*workbench::FindKnownModule(p_.module), p_.make());
        host.Configure(instance, 11475, 9285);
        AcqModule& m = *instance.acq;
        workbench::HostReactions& run = *instance.host;
        m.ClearMethod();
        reliability::EditPage(*instance.control, p_.module, p_.edits, p_.regions);
        auto method = std::make_shared<workbench::HostMethodImpl>();
        method->SetName(p_.module + " soak");
        // Carries the edited page over into the method, which the data and the store are then
        // built from. After a refusal data_ stays null, and CheckFile has nothing to check.
        if (const int32_t code = m.UpdateMethod(method); code != 0) {
            Broken("the programme's method was refused: " +
                   workbench::DescribeCode(services, code));
            return;
        }
        data_ = std::make_shared<AcqDataImpl>();
        data_->SetDataName("Soak");
        data_->InitFromMethod(*method);
        data_->SetStoreObserver([this](ResType, int32_t, int32_t, int32_t, double) {
            ++f_.pointsStored;
            // Zero means not yet taken, so the reading is made once. By this time the host, the
            // module and the store are set up, and later growth can be put down to the data.
            if (f_.peakKbEarly == 0 && f_.pointsStored >= p_.pointsPerSample / 8) {
                f_.peakKbEarly = PeakKb();
                earlyPoints_ = f_.pointsStored;
            }
        });
        store_ = workbench::DataStore::Create(p_.dataPath, data_, method->ModuleID());

        // The instrument turns real from the first measurement on; a run still going far
        // beyond its programme, or making calls without end, has hung.
        instrument.SetSettings(p_.instrument);
        start_ = services.clock.Now();
        // A short 3D series of 0.5 hours has a limit of 2 hours, which is 720000 ticks.
        const auto limit = static_cast<int64_t>(std::llround(p_.hoursLimit * 360000.0));
        services.clock.Schedule(start_ + limit, [] { throw Hung{"virtual time"}; });
        // Allows 20 calls per simulated second on average, or 144000 for a limit of 2 hours. This
        // catches a loop that calls the server without moving the clock, which the time limit
        // would miss.
        const int64_t callLimit = static_cast<int64_t>(p_.hoursLimit * 3600.0 * 20.0);
        instrument.SetCallObserver(
            [&instrument, callLimit](int64_t call, const std::string&, const std::string&) {
                // The command log is the trace's; nobody reads it here.
                if (call % 4096 == 0) instrument.ClearCommandLog();
                if (call > callLimit) throw Hung{"server calls"};
            });

        int32_t sampleNo = 0;
        // Asked before each run and each sample but not during one, so a sample begun in time may
        // pass the planned hours. The hard limit is set higher for that reason.
        auto goOn = [&] {
            const double hours = static_cast<double>(services.clock.Now() - start_) / 360000.0;
            return f_.samplesComplete < p_.samplesWanted && hours < p_.hours &&
                   sampleNo < p_.sampleLimit;
        };
        while (goOn()) {
            ++f_.runs;
            // A failed start is acceptable only if the instrument's fault count rose during the
            // call.
            int64_t faults = instrument.SporadicFaults();
            const int32_t init = run.InitMeasurement(method, data_);
            if (init != 0 && instrument.SporadicFaults() == faults)
                Broken("InitMeasurement returned " + std::to_string(init) + " without a fault");
            while (init == 0 && goOn()) {
                ++sampleNo;
                if (!MeasureOne(m, run, method, sampleNo)) break;
            }
            faults = instrument.SporadicFaults();
            // Also done after a failed InitMeasurement, which may have got as far as taking the
            // lock.
            Exit(run, method);
            // A failed start does not raise sampleNo, so the number of runs has to bound the loop
            // when starts keep failing.
            if (init != 0 && f_.runs > p_.sampleLimit) break;
        }
        // The host retries the unlock that a fault kept from the instrument, as it would.
        for (int i = 0; i < 3 && instrument.LockOwner() != 0; ++i) Exit(run, method);
        if (instrument.LockOwner() != 0) Broken("the instrument is locked at the end");
        // Written out and closed before the observer goes, so that CheckFile later opens a
        // finished file.
        store_->Sync();
        store_.reset();
        data_->SetStoreObserver(nullptr);
    }

    void Exit(workbench::HostReactions& run, const HostMethodPtr& method) {
        // A non-zero code breaks a rule even when a fault was met. An unlock that failed shows in
        // LockOwner instead, which Drive checks at the end.
        if (const int32_t code = run.ExitMeasurement(method); code != 0)
            Broken("ExitMeasurement returned " + std::to_string(code));
        CheckOwnCalls(run);
    }

    // One sample; false when the run cannot go on (the host ends it and starts another).
    bool MeasureOne(AcqModule& m, workbench::HostReactions& run, const HostMethodPtr& method,
                    int32_t sampleNo) {
        auto& instrument = host_->Instrument();
        auto& services = host_->Services();
        const std::string name = "S" + std::to_string(sampleNo);
        data_->AddResult(3, sampleNo, name);
        // Both counts are noted first, so that the differences below belong to this sample alone.
        const int64_t faults = instrument.SporadicFaults();
        const int64_t stored = f_.pointsStored;
        int32_t code = 0;
        try {
            if (m.CorrectionRequired(method, data_)) code = m.MeasureCorrection(method, data_);
        } catch (const RuntimeError& e) {
            code = e.Number();  // CorrectionRequired has no trap: the host takes it as failed
        }
        // A failed correction skips the measurement, and the sample then counts as failed.
        if (code == 0) {
            auto info = std::make_shared<workbench::PropertyListImpl>();
            info->Set(services.app->SampleNameKey(), name, ValueType::Text);
            info->Set(services.app->ConcentrationKey(), 50.0, ValueType::Number);
            code = run.MeasureSample(method, 3, sampleNo, info);
        }
        CheckOwnCalls(run);
        const int64_t points = f_.pointsStored - stored;
        const bool met = instrument.SporadicFaults() > faults;
        if (code == 0) {
            // Success needs the exact number of points: the short melting programme from 5 to 9 °C
            // in steps of 0.1 stores 41.
            if (points != p_.pointsPerSample)
                Broken(name + " returned 0 with " + std::to_string(points) + " of " +
                       std::to_string(p_.pointsPerSample) + " points stored");
            else
                ++f_.samplesComplete;
            return true;
        }
        // A failed sample is only a figure as long as a fault explains it. It becomes a broken
        // rule without a fault, or if all its points were stored.
        ++f_.samplesFailed;
        f_.failures.push_back(name + " ended with " + workbench::DescribeCode(services, code) +
                              " after " + std::to_string(points) + " points");
        if (!met)
            Broken(name + " returned " + workbench::DescribeCode(services, code) +
                   " without a fault");
        if (points >= p_.pointsPerSample) Broken(name + " failed with every point stored");
        // What the failed sample stored must reach the data file as it is now.
        store_->Sync();
        // Taken now and compared with the file at the end, so a later sample that writes into this
        // one's points is noticed.
        failed_[sampleNo] = Digest(*data_, sampleNo);
        return true;
    }

    void CheckOwnCalls(workbench::HostReactions& run) {
        for (const auto& own : run.OwnCalls()) {
            if (own.call.rfind("LoadAcqData", 0) == 0) ++f_.reloads;
            if (own.code != 0)
                Broken("the host's " + own.call + (own.raised ? " raised " : " returned ") +
                       std::to_string(own.code));
        }
        // Cleared after each check, so that no reload or error is counted twice.
        run.ClearOwnCalls();
    }

    // The data file against what the module stored: every point there, the points of every
    // failed sample as they were when it failed.
    void CheckFile() {
        if (!data_) return;
        std::shared_ptr<AcqDataImpl> file;
        try {
            file = workbench::DataStore::Open(p_.dataPath);
        } catch (const RuntimeError& e) {
            Broken("the data file cannot be read: " + e.Text());
            return;
        }
        int64_t present = 0, matching = 0;
        for (const auto& r : data_->Results()) {
            const AcqDataImpl::Result* stored = nullptr;
            // Results are paired by type and sample number, not by their place in the list, which
            // may differ in the file.
            for (const auto& fr : file->Results())
                if (fr.type == r.type && fr.sampleNo == r.sampleNo) stored = &fr;
            for (size_t i = 0; i < r.values.size(); ++i) {
                // Marks a place that was not measured, so it counts as neither present nor lost.
                if (r.values[i] == Missing::kNumber) continue;
                ++present;
                if (stored && i < stored->values.size() && stored->values[i] == r.values[i])
                    ++matching;
            }
        }
        // Counts points that are absent from the file and points whose value differs, compared
        // without tolerance: 41 stored and 40 equal give 1.
        f_.pointsLost = f_.pointsStored - matching;
        // Differs, for example, when two values were stored in the same place: the observer
        // counted both, but the data holds one.
        if (present != f_.pointsStored)
            Broken(std::to_string(f_.pointsStored) + " points stored, " + std::to_string(present) +
                   " held by the data");
        if (f_.pointsLost != 0) Broken(std::to_string(f_.pointsLost) + " points lost");
        for (const auto& [sampleNo, digest] : failed_)
            if (Digest(*file, sampleNo) != digest)
                Broken("the points of failed sample " + std::to_string(sampleNo) +
                       " changed after it failed");
    }

    // A reference, so the programme must outlive this object.
    const Programme& p_;
    // Set only while the host exists in Run, and null again before CheckFile.
    workbench::WorkbenchHost* host_ = nullptr;
    // Outlives the host, since CheckFile compares its values with the file after the host has
    // closed.
    std::shared_ptr<AcqDataImpl> data_;
    std::unique_ptr<workbench::DataStore> store_;
    std::map<int32_t, uint64_t> failed_;  // sample -> digest of its points when it failed
    Figures f_;
    // Clock reading when the instrument's settings were applied, from which the hours and the
    // limit are counted.
    int64_t start_ = 0;
    // Points stored when the early memory reading was made; the memory rule allows for those that
    // came after.
    int64_t earlyPoints_ = 0;
};

}  // namespace

Figures RunSoak(const Programme& programme) { return Soak(programme).Run(); }

}  // namespace zuno::soak
