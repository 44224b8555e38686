#include "workbench/script/ScenarioProbes.h"

#include "host/MissingValues.h"
#include "platform/Conversions.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "workbench/controls/ControlBase.h"
#include "workbench/controls/QVEntryControl.h"
#include "workbench/controls/QVGraphControl.h"
#include "workbench/controls/QVSpreadControl.h"
#include "workbench/controls/UCZUNOPanel.h"
#include "workbench/refhost/PagePrinter.h"
#include "workbench/script/ScriptParser.h"
#include "workbench/script/ScriptVerbs.h"

namespace zuno::workbench::ScenarioProbes {
namespace {

// The marker for a missing value is an ordinary double, so it has to be caught before the
// conversion or it would be printed as a number.
std::string Number(double x) {
    if (x == Missing::kNumber) return "missing";
    return Variant(x).AsText();
}

// Two decimals, as a reading is shown; the noise below that is of no interest in a trace.
double Hundredths(double x) { return static_cast<double>(ToLong(x * 100.0)) / 100.0; }

// The index counts from 0 and must be valid in both vectors; CurveDetail sees to that.
std::string Point(const std::vector<double>& x, const std::vector<double>& y, size_t i) {
    return "(" + Number(x[i]) + ", " + Number(y[i]) + ")";
}

// Uses the shorter of the two vectors, so 5 x values with 4 y values count as 4 points. With no
// points the range is left out, since n - 1 would wrap around; a single point appears as both
// ends.
std::string CurveDetail(const QVGraphControl::Curve& curve) {
    const size_t n = std::min(curve.x.size(), curve.y.size());
    std::string text = std::to_string(n) + " points";
    if (n > 0)
        text += " from " + Point(curve.x, curve.y, 0) + " to " + Point(curve.x, curve.y, n - 1);
    return text;
}

std::string Described(const Variant& value) { return Show(value); }

// Lists a method in a fixed order: module, parameters, display values, grid, result definitions,
// online results. A null descriptor is shown as "?" or "none" instead of ending the listing.
void MethodLines(const HostMethodImpl& method, std::vector<std::string>& out) {
    out.push_back("  module " + ScenarioTrace::Quote(method.ModuleID()) + " version " +
                  ScenarioTrace::Quote(method.VersionText()));
    for (const HostMethodImpl::Param& p : method.Params())
        out.push_back("  param " + (p.desc ? p.desc->ID() : std::string("?")) + " = " +
                      Described(p.value));
    for (const HostMethodImpl::DisplayValue& d : method.DisplayValues())
        out.push_back("  display " + d.key + " = " + Described(d.value));
    for (int32_t d = 1; d <= method.DimCount(); ++d) {
        // The length belongs to the dimension, so all descriptions of that dimension report the
        // same number of values.
        const int32_t length = method.DimLength(d);
        for (int32_t k = 1; k <= method.DimDescCount(d); ++k) {
            FieldDescPtr desc = method.DimDesc(d, k);
            std::string line = "  grid " + std::to_string(d) + "." + std::to_string(k) + " " +
                               (desc ? desc->ID() : std::string("?")) + " " +
                               std::to_string(length) + " values";
            // Only the first and the last value are shown. A length of 1 gives a single value
            // without "..", and a length of 0 gives none, so DimValue is not asked for an index
            // that does not exist.
            if (length > 0) {
                line += " " + Number(method.DimValue(d, k, 1));
                if (length > 1) line += " .. " + Number(method.DimValue(d, k, length));
            }
            out.push_back(line);
        }
    }
    for (int32_t i = 1; i <= method.ResultDefCount(); ++i) {
        ResultDefPtr def = method.ResultValueType(i);
        out.push_back("  result " + std::to_string(i) + " " +
                      (def ? def->ID() + " " + ScenarioTrace::Quote(def->Name()) : "none"));
    }
    for (int32_t i = 1; i <= method.OnlineResultCount(); ++i) {
        OnlineResultPtr r = method.GetOnlineResult(i);
        std::string line = "  online " + std::to_string(i) + " ";
        if (!r) {
            line += "none";
        } else {
            line += ScenarioTrace::Quote(r->Name());
            if (r->Axes()) line += " axes " + ScenarioTrace::Quote(r->Axes()->AxesText());
        }
        out.push_back(line);
    }
}

// What a script can show: the form of the words after the target's name, and how the value and
// its details are found. The page is only printed, by the page printer.
struct Target {
    const char* name;
    const char* form;
    void (*look)(ScenarioContext& ctx, const ScriptArgs& a, Probe& p);
};

const Target kTargets[] = {
    {"entry", "CONTROL:control",
     [](ScenarioContext& ctx, const ScriptArgs& a, Probe& p) {
         p.value = ctx.Control<QVEntryControl>(a.Text("CONTROL"), "an entry")->Value();
     }},
    {"cell", "GRID:control COL:int ROW:int",
     [](ScenarioContext& ctx, const ScriptArgs& a, Probe& p) {
         auto grid = ctx.Control<QVSpreadControl>(a.Text("GRID"), "a grid");
         const int32_t col = a.Integer("COL"), row = a.Integer("ROW");
         if (col < 1 || col > grid->ColCount() || row < 1 || row > grid->RowCount())
             ctx.Fail(a.Text("GRID") + " has no cell " + a.Text("COL") + "," + a.Text("ROW") +
                      " (" + std::to_string(grid->ColCount()) + " columns, " +
                      std::to_string(grid->RowCount()) + " rows)");
         p.value = grid->Cell(col, row);
     }},
    {"rows", "GRID:control",
     [](ScenarioContext& ctx, const ScriptArgs& a, Probe& p) {
         p.value = ctx.Control<QVSpreadControl>(a.Text("GRID"), "a grid")->RowCount();
     }},
    {"curves", "",
     [](ScenarioContext& ctx, const ScriptArgs&, Probe& p) {
         auto graph = ctx.Control<QVGraphControl>("QVGResult", "a graph");
         p.value = graph->CurveCount();
         for (int32_t i = 1; i <= graph->CurveCount(); ++i) {
             const auto& curve = graph->CurveAt(i);
             p.lines.push_back("  curve " + std::to_string(i) + " " +
                               ScenarioTrace::Quote(curve.name) + " " + CurveDetail(curve));
         }
     }},
    {"curve", "N:int",
     [](ScenarioContext& ctx, const ScriptArgs& a, Probe& p) {
         auto graph = ctx.Control<QVGraphControl>("QVGResult", "a graph");
         const int32_t n = a.Integer("N");
         if (n < 1 || n > graph->CurveCount())
             ctx.Fail("the graph has no curve " + a.Text("N") + " (" +
                      std::to_string(graph->CurveCount()) + " curves)");
         p.value = graph->CurveAt(n).name;
         p.lines.push_back("  " + CurveDetail(graph->CurveAt(n)));
     }},
    {"status", "",
     [](ScenarioContext& ctx, const ScriptArgs&, Probe& p) {
         p.value = ctx.Host().Services().env->Status();
     }},
    {"error", "",
     [](ScenarioContext& ctx, const ScriptArgs&, Probe& p) {
         p.value = ctx.Host().Services().env->LastError();
     }},
    {"param", "METHOD:name KEY:text",
     [](ScenarioContext& ctx, const ScriptArgs& a, Probe& p) {
         p.value = ctx.Method(a.Text("METHOD"))->GetParam(a.Text("KEY"), Variant());
     }},
    {"points", "DATA:name",
     [](ScenarioContext& ctx, const ScriptArgs& a, Probe& p) {
         AcqDataImplPtr data = ctx.Data(a.Text("DATA"));
         int32_t stored = 0;
         for (const AcqDataImpl::Result& r : data->Results()) {
             int32_t here = 0;
             for (double v : r.values) here += v != Missing::kNumber ? 1 : 0;
             stored += here;
             p.lines.push_back("  result " + std::to_string(r.type) + "/" +
                               std::to_string(r.sampleNo) + " " + ScenarioTrace::Quote(r.name) +
                               (r.measured ? " measured" : " not measured") + ", " +
                               std::to_string(r.scans) + " x " + std::to_string(r.points) + ", " +
                               std::to_string(here) + " stored");
         }
         p.lines.push_back("  corrections " + std::to_string(data->CorrectionCount()));
         p.value = stored;
     }},
    {"clipboard", "",
     [](ScenarioContext& ctx, const ScriptArgs&, Probe& p) { p.value = ctx.Platform().Text(); }},
    {"setting", "SETTING:name",
     [](ScenarioContext& ctx, const ScriptArgs& a, Probe& p) {
         p.value = ctx.FirstControl<UCZUNOPanel>("instrument panel")->Setting(a.Text("SETTING"));
     }},
    {"control", "CONTROL:control",
     [](ScenarioContext& ctx, const ScriptArgs& a, Probe& p) {
         const std::string& name = a.Text("CONTROL");
         auto control = Query<ControlBase>(ctx.FindControl(name));
         if (!control) ctx.Fail(name + " is no control of the page");
         p.value = std::string(control->Visible() ? "visible" : "hidden") +
                   (control->Enabled() ? " enabled" : " disabled") +
                   (control->UserCanReach() ? "" : " unreachable");
         p.lines.push_back(
             "  at " + std::to_string(control->Left()) + "," + std::to_string(control->Top()) +
             " size " + std::to_string(control->Width()) + "x" + std::to_string(control->Height()));
     }},
    {"prop", "CONTROL:control PROPERTY:name",
     [](ScenarioContext& ctx, const ScriptArgs& a, Probe& p) {
         ControlPtr control = ctx.FindControl(a.Text("CONTROL"));
         try {
             p.value = control->InvokeByName(a.Text("PROPERTY"), CallKind::PropertyGet, {});
         } catch (const RuntimeError& e) {
             ctx.Fail(a.Text("CONTROL") + "." + a.Text("PROPERTY") + ": " + e.Text());
         }
     }},
    {"temperature", "",
     [](ScenarioContext& ctx, const ScriptArgs&, Probe& p) {
         p.value = Hundredths(ctx.Monitor().SampleTemperature());
     }},
    {"lock", "",
     [](ScenarioContext& ctx, const ScriptArgs&, Probe& p) {
         const int32_t owner = ctx.Monitor().LockOwner();
         p.value =
             owner == 0 ? std::string("unlocked") : "locked by client " + std::to_string(owner);
     }},
    {"time", "",
     [](ScenarioContext& ctx, const ScriptArgs&, Probe& p) {
         p.value = static_cast<double>(ctx.Host().Services().clock.Now()) / 100.0;
     }},
    {"result", "",
     [](ScenarioContext& ctx, const ScriptArgs&, Probe& p) {
         const std::string& last = ctx.LastResult();
         double number = 0;
         if (ScriptParser::ReadNumber(last, number))
             p.value = number;
         else if (last == "true" || last == "false")
             p.value = last == "true";
         else
             p.value = last;
     }},
    {"method", "METHOD:name",
     [](ScenarioContext& ctx, const ScriptArgs& a, Probe& p) {
         HostMethodImplPtr method = ctx.Method(a.Text("METHOD"));
         p.value = method->Name();
         MethodLines(*method, p.lines);
     }},
    {"page", "", nullptr},
};

const Target* FindTarget(const std::string& name) {
    for (const Target& t : kTargets)
        if (name == t.name) return &t;
    return nullptr;
}

Probe LookAt(ScenarioContext& ctx, const std::vector<ScriptToken>& args) {
    const Target* target = FindTarget(args[0].text);
    if (!target || !target->look) ctx.Fail("cannot show '" + args[0].text + "'");
    const std::vector<ScriptToken> rest(args.begin() + 1, args.end());
    Probe p;
    target->look(ctx, ScriptArgs(rest, target->form), p);
    return p;
}

// Puts the first end words together again for the trace, quoting those that were quoted in the
// script, so that the line reads like the statement.
std::string Subject(const std::vector<ScriptToken>& args, size_t end) {
    std::string text;
    for (size_t i = 0; i < end; ++i) {
        text +=
            (i ? " " : "") + (args[i].quoted ? ScenarioTrace::Quote(args[i].text) : args[i].text);
    }
    return text;
}

}  // namespace

// Text is quoted, which keeps the text "empty" apart from a value that is empty. Number turns the
// missing marker into "missing".
std::string Show(const Variant& value) {
    switch (value.Type()) {
        case ValueType::Empty:
            return "empty";
        case ValueType::Boolean:
            return value.AsBool() ? "true" : "false";
        case ValueType::Text:
            return ScenarioTrace::Quote(value.AsText());
        case ValueType::Number:
            return Number(value.AsDouble());
        default:
            return value.AsText();
    }
}

// Quoting decides the kind of comparison. An unquoted 1.0 matches the number 1, whereas a quoted
// "1" matches only text. Text is compared by content whether or not the expected word is quoted.
// What remains, such as empty, true or missing, is compared with the form Show gives it.
bool Matches(const Variant& value, const ScriptToken& expected) {
    const ValueType type = value.Type();
    double want = 0;
    if (!expected.quoted && (type == ValueType::Number || type == ValueType::Long) &&
        ScriptParser::ReadNumber(expected.text, want)) {
        // Exact equality with no tolerance, so a computed value has to be rounded before it gets
        // here.
        return value.AsDouble() == want;
    }
    if (type == ValueType::Text) return value.AsText() == expected.text;
    if (expected.quoted) return false;
    return Show(value) == expected.text;
}

const char* TargetForm(const std::string& name) {
    const Target* found = FindTarget(name);
    return found ? found->form : nullptr;
}

bool PrintOnly(const std::string& name) {
    const Target* target = FindTarget(name);
    return target && !target->look;
}

// Cuts the list at end, which must be at least 1 because LookAt reads the first word. In "entry =
// 5" the "=" is thereby out of reach and cannot be taken for the missing control name.
Probe Look(ScenarioContext& ctx, const std::vector<ScriptToken>& args, size_t end) {
    return LookAt(ctx, {args.begin(), args.begin() + static_cast<long>(end)});
}

void Print(ScenarioContext& ctx, const std::vector<ScriptToken>& args) {
    if (PrintOnly(args[0].text)) {
        PrintPage(ctx.Host(), ctx.Current());
        return;
    }
    Probe p = Look(ctx, args, args.size());
    ctx.Line(Subject(args, args.size()) + " = " + Show(p.value));
    for (const std::string& line : p.lines) ctx.Line(line);
}

// Splits at the last unquoted "=", so a quoted one can be part of a name. In "cell G 2 3 = 5" eq
// is 4: the first four words are looked up and word 5, counted from 0, is the expected value. A
// word must follow the "=".
void Expect(ScenarioContext& ctx, const std::vector<ScriptToken>& args) {
    size_t eq = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        if (!args[i].quoted && args[i].text == "=") eq = i;
    }
    const ScriptToken& expected = args[eq + 1];
    Probe p = Look(ctx, args, eq);
    const std::string subject = Subject(args, eq);
    if (!Matches(p.value, expected)) {
        // Keeps the quotes of the expected word, so that a mismatch between the text "5" and the
        // number 5 can be seen in the message.
        ctx.Fail("expected " + subject + " = " +
                 (expected.quoted ? ScenarioTrace::Quote(expected.text) : expected.text) +
                 ", got " + Show(p.value));
    }
    // Shows the value found, not the word expected: an expected 1.0 that matched the number 1 is
    // traced in the form Show gives.
    ctx.Line("expect " + subject + " = " + Show(p.value) + ": ok");
}

}  // namespace zuno::workbench::ScenarioProbes
