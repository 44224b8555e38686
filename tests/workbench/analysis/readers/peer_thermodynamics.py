"""Fits the melting curves of the analysis' CSV files again with SciPy, with the molecularity
the file's header names, and checks that the workbench agrees: each curve's Tm and van 't Hoff
enthalpy to 1e-4 relative and their 95 % intervals to 1e-3; its entropy and free energy at
37 °C from the curve's concentration; the concentration series' van 't Hoff line
(scipy.stats.linregress) to 1e-6 and its global fit (curve_fit over all curves sharing ΔH and
ΔS, each with its own baselines) to 1e-4.

    peer_thermodynamics.py FILE-results.csv...

Exits 1 naming every disagreement; prints what it compared."""

import csv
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
# A trust region with central differences, scaled by the Jacobian: a melt whose lower baseline
# is short leaves a long, flat valley, in which forward differences stop short of the minimum.
SOLVER = dict(method="trf", jac="3-point", x_scale="jac", ftol=1e-14, xtol=1e-14, gtol=1e-14,
              max_nfev=100000)


def read(path):
    text = open(path, encoding="utf-8", newline="").read()
    lines = text.split("\r\n")
    header = {}
    for line in lines:
        if line.startswith("# ") and ": " in line:
            name, value = line[2:].rsplit(": ", 1)
            header[name] = value
    body = "\r\n".join(l for l in lines if not l.startswith("#"))
    reader = csv.DictReader(io.StringIO(body, newline=""))
    return header, reader.fieldnames[2], list(reader)


def find(rows, sample, name):
    for r in rows:
        if r["sample"] == sample and r["result"] == name:
            return r
    return None


def fraction(model, t, tm, dh):
    x = dh * 1000.0 / R * (1.0 / (tm + KELVIN) - 1.0 / (t + KELVIN))
    if model == "mono":
        return 1.0 / (1.0 + numpy.exp(-x))
    # Both duplexes: K/Ct = exp(x)/2 at the curve's own Tm; f solves f^2 + q f - q = 0.
    q = 0.5 * numpy.exp(x)
    return (-q + numpy.sqrt(q * q + 4 * q)) / 2


def curve(model, t, tm, dh, al, bl, au, bu, ref):
    f = fraction(model, t, tm, dh)
    return (al + bl * (t - ref)) * (1 - f) + (au + bu * (t - ref)) * f


def ceff(model, ct):
    return {"mono": 1.0, "duplex": ct / 4.0, "self": ct}[model]


def agree(what, ours, peer, tolerance):
    relative = abs(ours - peer) / abs(peer)
    print(f"  {what}: workbench {ours:.10g}, SciPy {peer:.10g}, relative {relative:.2e}")
    if not relative <= tolerance:
        problems.append(f"{what}: {ours} against {peer}")


def half_width(row):
    return (float(row["ci95_high"]) - float(row["ci95_low"])) / 2


def points(rows, axis, sample, low, high):
    p = sorted((float(r[axis]), float(r["value"])) for r in rows
               if r["sample"] == sample and r["result"] == "absorbance"
               and low <= float(r[axis]) <= high)
    return numpy.array([x for x, _ in p]), numpy.array([y for _, y in p])


def per_curve(name, model, axis, rows, low, high):
    fits = {}
    for sample in sorted({r["sample"] for r in rows}):
        tm_row = find(rows, sample, f"Tm ({model} fit)")
        if tm_row is None or tm_row["status"] not in ("ok", "wide interval"):
            continue
        t, a = points(rows, axis, sample, low, high)
        ref = 0.5 * (t[0] + t[-1])
        # Start values of our own: the steepest point, straight lines through the outer fifths.
        tm0 = t[numpy.argmax(numpy.abs(numpy.gradient(a, t)))]
        fifth = max(3, len(t) // 5)
        bl, al = numpy.polyfit(t[:fifth] - ref, a[:fifth], 1)
        bu, au = numpy.polyfit(t[-fifth:] - ref, a[-fifth:], 1)
        f = lambda x, tm, dh, al, bl, au, bu: curve(model, x, tm, dh, al, bl, au, bu, ref)
        p, cov = curve_fit(f, t, a, p0=[tm0, 300.0, al, bl, au, bu], **SOLVER)
        tq = stats.t.ppf(0.975, len(t) - 6)
        print(f"{name} {sample} ({model}):")
        dh_row = find(rows, sample, f"van 't Hoff enthalpy ({model} fit)")
        agree("Tm", float(tm_row["value"]), p[0], 1e-4)
        agree("enthalpy", float(dh_row["value"]), p[1], 1e-4)
        agree("Tm 95 % half width", half_width(tm_row), tq * math.sqrt(cov[0, 0]), 1e-3)
        agree("enthalpy 95 % half width", half_width(dh_row), tq * math.sqrt(cov[1, 1]), 1e-3)
        ct_row = find(rows, sample, "strand concentration")
        ds_row = find(rows, sample, f"entropy ({model} fit)")
        if ds_row is not None and (ct_row is not None or model == "mono"):
            ct = float(ct_row["value"]) if ct_row else 1.0
            ds = p[1] * 1000 / (p[0] + KELVIN) + R * math.log(ceff(model, ct))
            agree("entropy", float(ds_row["value"]), ds, 1e-4)
            dg_row = find(rows, sample, f"free energy at 37 °C ({model} fit)")
            agree("free energy at 37 C", float(dg_row["value"]), p[1] - 310.15 * ds / 1000, 1e-4)
        fits[sample] = (t, a, ref, p)
    return fits


def series(name, model, axis, rows, fits):
    lnc = {r["sample"]: float(r["value"]) for r in rows if r["result"] == "ln Ct"}
    inverse_tm = {r["sample"]: float(r["value"]) for r in rows if r["result"] == "1/Tm"}
    vh = find(rows, "series", f"enthalpy (van 't Hoff plot, {model})")
    if vh is None:
        return
    used = [s for s in fits if s in lnc]
    x = numpy.array([math.log(ceff(model, math.exp(lnc[s]))) for s in used])
    y = numpy.array([inverse_tm[s] for s in used])
    for s in used:
        agree(f"1/Tm of {s}", inverse_tm[s], 1.0 / (fits[s][3][0] + KELVIN), 1e-6)
    line = stats.linregress(x, y)
    print(f"{name} series of {len(used)} ({model}):")
    agree("van 't Hoff enthalpy", float(vh["value"]), -R / line.slope / 1000, 1e-6)
    agree("van 't Hoff entropy",
          float(find(rows, "series", f"entropy (van 't Hoff plot, {model})")["value"]),
          -R * line.intercept / line.slope, 1e-6)

    # The global fit: ΔH and ΔS shared, the baselines each curve's own.
    gh = find(rows, "series", f"enthalpy (global fit, {model})")
    if gh is None:
        return
    def model_all(_, dh, ds, *baselines):
        out = []
        for k, s in enumerate(used):
            t, _, ref, _ = fits[s]
            c = math.exp(lnc[s])
            tm = dh * 1000 / (ds - R * math.log(ceff(model, c))) - KELVIN
            out.append(curve(model, t, tm, dh, *baselines[4 * k:4 * k + 4], ref))
        return numpy.concatenate(out)
    start = [-R / line.slope / 1000, -R * line.intercept / line.slope]
    for s in used:
        start += list(fits[s][3][2:])
    data = numpy.concatenate([fits[s][1] for s in used])
    p, _ = curve_fit(model_all, None, data, p0=start, **SOLVER)
    agree("global enthalpy", float(gh["value"]), p[0], 1e-4)
    agree("global entropy",
          float(find(rows, "series", f"entropy (global fit, {model})")["value"]), p[1], 1e-4)


def main():
    if len(sys.argv) < 2:
        problems.append("no results file given")
    for path in sys.argv[1:]:
        header, axis, rows = read(path)
        model = header.get("melting: molecularity", "mono").split(" ")[0]
        low, high = -math.inf, math.inf
        if "melting: fit range" in header:
            words = header["melting: fit range"].split(" ")
            low, high = float(words[0]), float(words[2])
        name = os.path.basename(path)
        fits = per_curve(name, model, axis, rows, low, high)
        if not fits:
            problems.append(f"{name}: no fitted curve")
        series(name, model, axis, rows, fits)
    for p in problems:
        print("problem:", p)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
