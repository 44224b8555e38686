"""Reads the analysis' exchange files with readers nobody here wrote: the CSV files with
Python's csv module and pandas, the JCAMP-DX files with jcampconverter (run by node), and
checks them against each other.

    check_exports.py READERS_DIR FOLDER...

READERS_DIR holds read_jcamp.mjs and its node_modules. Exits 1 naming every problem found."""

import csv
import glob
import io
import json
import math
import os
import subprocess
import sys

import pandas

COLUMNS_AFTER_AXIS = ["wavelength", "value", "unit", "ci95_low", "ci95_high", "status"]
problems = []


def problem(text):
    problems.append(text)
    print("problem:", text)


def read_csv_file(path):
    """The header block and the records, as Python's csv module reads them."""
    raw = open(path, "rb").read()
    if b"\n" in raw.replace(b"\r\n", b""):
        problem(f"{path}: a line does not end in CRLF")
    text = raw.decode("utf-8")
    lines = text.split("\r\n")
    header = {}
    for line in lines:
        if not line.startswith("#"):
            break
        name, _, value = line[2:].partition(": ")
        header[name] = value
    body = "\r\n".join(line for line in lines if not line.startswith("#"))
    records = list(csv.reader(io.StringIO(body, newline="")))
    return header, records, body


def check_tidy(path):
    header, records, body = read_csv_file(path)
    for key in ("module", "version", "started", "data file"):
        if key not in header:
            problem(f"{path}: no '{key}' in the header block")
    if header.get("version") != "unknown" and not any(k.startswith("method ") for k in header):
        problem(f"{path}: no method parameters in the header block")
    columns = records[0]
    if columns[:2] != ["sample", "result"] or columns[3:] != COLUMNS_AFTER_AXIS:
        problem(f"{path}: columns {columns}")
    rows = [dict(zip(columns, r)) for r in records[1:] if r]
    for r in rows:
        for key in (columns[2], "wavelength", "value", "ci95_low", "ci95_high"):
            if r[key] != "":
                float(r[key])  # "." as decimal point, nothing else
    frame = pandas.read_csv(io.StringIO(body), keep_default_na=False, na_values=[""],
                            float_precision="round_trip")
    if len(frame) != len(rows):
        problem(f"{path}: pandas reads {len(frame)} rows, csv {len(rows)}")
    if frame["value"].dtype.kind != "f":
        problem(f"{path}: pandas does not read the values as numbers ({frame['value'].dtype})")
    for r, (_, f) in zip(rows, frame.iterrows()):
        if r["sample"] != str(f["sample"]) or (r["value"] and float(r["value"]) != f["value"]):
            problem(f"{path}: csv and pandas disagree on {r}")
            break
    return header, columns[2], rows


def check_wide(path):
    header, records, body = read_csv_file(path)
    frame = pandas.read_csv(io.StringIO(body))
    if list(frame.columns) != records[0] or len(frame) != len(records) - 1 - (records[-1] == []):
        problem(f"{path}: pandas and csv read different tables")
    if frame.dtypes.apply(lambda d: d.kind not in "if").any():
        problem(f"{path}: a column is not read as numbers: {frame.dtypes.to_dict()}")


def read_jcamp(readers, path):
    out = subprocess.run(["node", os.path.join(readers, "read_jcamp.mjs"), path],
                         capture_output=True, text=True, check=True)
    return json.loads(out.stdout)


def check_jcamp(readers, path, axis, rows):
    """Every block against the raw rows of its sample: same count, first and last x, and the
    values within the file's precision."""
    result = read_jcamp(readers, path)
    blocks = result["blocks"]
    if not blocks:
        problem(f"{path}: the reader finds no data")
        return
    sample = blocks[0]["info"].get("SAMPLEDESCRIPTION")
    raw = [r for r in rows if r["sample"] == sample and r["result"] in ("absorbance", "transmittance")]
    raw_kind = {r["result"] for r in raw}
    if "transmittance" in raw_kind:
        raw = [r for r in raw if r["result"] == "transmittance"]
    series = len(blocks) > 1 or result["linked"]
    if series:
        times = sorted({float(r[axis]) for r in raw})
        groups = [[r for r in raw if float(r[axis]) == t] for t in times]
        xs = [[float(r["wavelength"]) for r in g] for g in groups]
    else:
        groups = [raw]
        xs = [[float(r[axis]) for r in raw]]
    if len(groups) != len(blocks):
        problem(f"{path}: {len(blocks)} blocks for {len(groups)} scans")
        return
    for block, group, x in zip(blocks, groups, xs):
        info = block["info"]
        if info.get("JCAMPDX") != 5.01 or block["dataType"] != "UV/VIS SPECTRUM":
            problem(f"{path}: {block['title']}: not a JCAMP-DX 5.01 UV/VIS spectrum")
        if len(block["x"]) != len(group) or info.get("NPOINTS") != len(group):
            problem(f"{path}: {block['title']}: {len(block['x'])} points for {len(group)}")
            continue
        order = sorted(range(len(x)), key=lambda i: x[i])
        values = [float(group[i]["value"]) for i in order]
        x = [x[i] for i in order]
        if block["x"][0] != x[0] or block["x"][-1] != x[-1]:
            problem(f"{path}: {block['title']}: x from {block['x'][0]} to {block['x'][-1]}, "
                    f"data from {x[0]} to {x[-1]}")
        scale = 100.0 if info.get("YUNITS") == "TRANSMITTANCE" else 1.0
        precision = info["YFACTOR"] * scale / 2 + 1e-12
        worst = max(abs(y * scale - v) for y, v in zip(block["y"], values))
        if worst > precision:
            problem(f"{path}: {block['title']}: values differ by {worst} (precision {precision})")


def main():
    readers = sys.argv[1]
    checked = 0
    for folder in sys.argv[2:]:
        for path in sorted(glob.glob(os.path.join(folder, "*-results.csv"))):
            header, axis, rows = check_tidy(path)
            module = header["module"]
            for jdx in sorted(glob.glob(os.path.join(folder, module + "-*.jdx"))):
                check_jcamp(readers, jdx, axis, rows)
                checked += 1
        for path in sorted(glob.glob(os.path.join(folder, "*-wide.csv"))):
            check_wide(path)
    if checked == 0:
        problem("no JCAMP-DX file was checked")
    print(f"{checked} JCAMP-DX files checked, {len(problems)} problems")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
