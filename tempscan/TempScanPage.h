#pragma once

#include <cstdint>
#include <string>

#include "host/FieldList.h"
#include "host/QVEntry.h"
#include "host/QVGraph.h"
#include "host/UCZUNO.h"
#include "tempscan/TempProgramme.h"
#include "tempscan/TempScanResults.h"

namespace zuno::tempscan {

// The entries of the setup page.
struct TempScanEntries {
    QVEntryPtr intTime, slit, wl, ordinate;
    QVEntryPtr tempStart, tempEnd, park, tempStep, equilTime, tempUp, tempDown;
};

// The temperature scan's setup page: its registered entries, the instrument entries kept in
// step with the instrument panel, the direction pair, the shown ordinate and the re-gridding of
// the result table whenever the programme changes. Lives on the host's user-interface thread;
// the control that owns it outlives every handler it wires.
class TempScanPage {
  public:
    TempScanPage(TempScanEntries entries, QVGraph& graph, UCZUNO& panel,
                 FieldListPtr ordinateFields, TempScanResults& results);

    // Once at creation: the entries' starting values, their registration in order, and the
    // change handlers of the entries and the panel. Raises a registration's code.
    void RegisterEntries();
    // The instrument's ranges for integration time, slit and wavelength, where it gives them.
    void ApplyConfigLimits(const FieldList& setupDesc);
    // The defaults of a new method, in order, with the ordinate %T.
    void ResetDefaults();

    // 1 = %T, 2 = A. Selecting the shown ordinate again does nothing.
    void SelectOrdinate(int32_t index);
    int32_t OrdinateIndex() const { return ordinateIndex_; }
    int32_t OrdinateFieldIndex() const { return ordinateFieldIndex_; }
    FieldDescPtr ShownOrdinateField() const;  // raises 9 before an ordinate is selected

    // Raises the code of "InvalidEntry", after showing the entry and its value, when the
    // instrument would get another number than the page holds: the programme's points and Park
    // go out with one decimal, the panel's wavelength in the pattern of the instrument's
    // setup description.
    void CheckSendable(const FieldList& setupDesc) const;

    // The programme of the entries as they are now.
    TempProgramme Programme() const;
    // Re-grids the table to the current programme, each sample column interpolated at the new
    // temperatures. Fails silently: a programme that cannot be derived leaves the table as it
    // was.
    void RegridResults();

    const TempScanEntries& Entries() const { return entries_; }

  private:
    void SetStartValues();
    [[noreturn]] void Refuse(const QVEntry& entry, double value, const std::string& pattern) const;
    void RegridBody();
    void OnOrdinateChanged();
    void OnIntTimeChanged();
    void ForwardToPanel(const char* key, const QVEntry& entry);
    // As ForwardToPanel for an instrument setting with a range: a value outside it is refused
    // naming the entry, and the entry shows the panel's value again.
    void ForwardChecked(const char* key, QVEntry& entry);
    void OnStartOrEndChanged(bool start);
    void OnDirectionChanged(QVEntry& changed, QVEntry& other);
    void OnSettingsChanged();

    TempScanEntries entries_;
    QVGraph& graph_;
    UCZUNO& panel_;
    FieldListPtr ordinateFields_;
    TempScanResults& results_;
    int32_t ordinateIndex_ = -1;
    int32_t ordinateFieldIndex_ = -1;
};

}  // namespace zuno::tempscan
