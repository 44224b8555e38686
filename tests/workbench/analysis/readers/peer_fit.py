"""Fits the data of the analysis' CSV files again with SciPy's curve_fit, from start values of
its own, and checks that the workbench's fits agree: Tm and the van 't Hoff enthalpy of every
melting curve, the rate constant of every kinetic trace, to 1e-4 relative, and the 95 %
intervals to 1e-3 relative.

    peer_fit.py FOLDER...

Exits 1 naming every disagreement; prints what it compared."""

import csv
import glob
import io
import math
import os
import sys

import numpy
from scipy import stats
from scipy.optimize import curve_fit

R = 8.314462618  # J/(mol K)
KELVIN = 273.15
problems = []


def rows_of(path):
    text = open(path, encoding="utf-8", newline="").read()
    body = "\r\n".join(l for l in text.split("\r\n") if not l.startswith("#"))
    reader = csv.DictReader(io.StringIO(body, newline=""))
    return reader.fieldnames[2], list(reader)


def result(rows, sample, name):
    for r in rows:
        if r["sample"] == sample and r["result"] == name:
            return r
    return None


def two_state(t, tm, dh, al, bl, au, bu, ref):
    x = dh * 1000.0 / R * (1.0 / (tm + KELVIN) - 1.0 / (t + KELVIN))
    f = 1.0 / (1.0 + numpy.exp(-x))
    return (al + bl * (t - ref)) * (1 - f) + (au + bu * (t - ref)) * f


def agree(what, ours, peer, tolerance):
    relative = abs(ours - peer) / abs(peer)
    print(f"  {what}: workbench {ours:.10g}, SciPy {peer:.10g}, relative {relative:.2e}")
    if not relative <= tolerance:
        problems.append(f"{what}: {ours} against {peer}")


def check_interval(what, row, value, sd, dof):
    half = stats.t.ppf(0.975, dof) * sd
    ours = (float(row["ci95_high"]) - float(row["ci95_low"])) / 2
    agree(what + " 95 % half width", ours, half, 1e-3)


def melting(path, axis, rows):
    for sample in sorted({r["sample"] for r in rows}):
        tm_row = result(rows, sample, "Tm (two-state fit)")
        if tm_row is None or tm_row["status"] not in ("ok", "wide interval"):
            continue
        points = sorted((float(r[axis]), float(r["value"])) for r in rows
                        if r["sample"] == sample and r["result"] == "absorbance")
        t = numpy.array([p[0] for p in points])
        a = numpy.array([p[1] for p in points])
        ref = 0.5 * (t[0] + t[-1])
        # Start values of our own: the steepest point, straight lines through the outer fifths.
        tm0 = t[numpy.argmax(numpy.abs(numpy.gradient(a, t)))]
        fifth = max(3, len(t) // 5)
        bl, al = numpy.polyfit(t[:fifth] - ref, a[:fifth], 1)
        bu, au = numpy.polyfit(t[-fifth:] - ref, a[-fifth:], 1)
        model = lambda x, tm, dh, al, bl, au, bu: two_state(x, tm, dh, al, bl, au, bu, ref)
        p, cov = curve_fit(model, t, a, p0=[tm0, 250.0, al, bl, au, bu], ftol=1e-14,
                           xtol=1e-14, gtol=1e-14, maxfev=100000)
        dof = len(t) - 6
        print(f"{os.path.basename(path)} {sample}:")
        agree("Tm", float(tm_row["value"]), p[0], 1e-4)
        agree("enthalpy", float(result(rows, sample, "van 't Hoff enthalpy")["value"]), p[1], 1e-4)
        check_interval("Tm", tm_row, p[0], math.sqrt(cov[0, 0]), dof)
        check_interval("enthalpy", result(rows, sample, "van 't Hoff enthalpy"), p[1],
                       math.sqrt(cov[1, 1]), dof)


def kinetics(path, axis, rows):
    for sample in sorted({r["sample"] for r in rows}):
        k_row = result(rows, sample, "rate constant")
        if k_row is None:
            continue
        points = sorted((float(r[axis]), float(r["value"])) for r in rows
                        if r["sample"] == sample and r["result"] == "kinetic trace")
        t = numpy.array([p[0] for p in points])
        a = numpy.array([p[1] for p in points])
        model = lambda x, amp, k, end: end + amp * numpy.exp(-k * (x - t[0]))
        p, cov = curve_fit(model, t, a, p0=[a[0] - a[-1], 2.0 / (t[-1] - t[0]), a[-1]],
                           ftol=1e-14, xtol=1e-14, gtol=1e-14, maxfev=100000)
        print(f"{os.path.basename(path)} {sample} at {k_row['wavelength']} nm:")
        agree("rate constant", float(k_row["value"]), p[1], 1e-4)
        check_interval("rate constant", k_row, p[1], math.sqrt(cov[1, 1]), len(t) - 3)


def main():
    compared = len(problems)
    files = 0
    for folder in sys.argv[1:]:
        for path in sorted(glob.glob(os.path.join(folder, "*-results.csv"))):
            axis, rows = rows_of(path)
            melting(path, axis, rows)
            kinetics(path, axis, rows)
            files += 1
    if files == 0:
        problems.append("no results file found")
    for p in problems:
        print("problem:", p)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
