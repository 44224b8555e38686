// The result graph in the browser: the axes, captions, units, number formats and colours of the
// workbench's SVG pictures, drawn with uPlot; numbers with the page's decimal separator.
"use strict";

const ZunoChart = (() => {
  const palette = ["#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd",
                   "#8c564b", "#e377c2", "#17becf", "#bcbd22", "#7f7f7f"];

  // A number in a pattern of the "0.00" family, with the separator given.
  function format(v, pattern, sep, step) {
    if (v == null || !isFinite(v)) return "";
    let decimals;
    const dot = (pattern || "").indexOf(".");
    if (pattern) {
      decimals = dot < 0 ? 0 : pattern.length - dot - 1;
    } else {
      decimals = step > 0 ? Math.max(0, -Math.floor(Math.log10(step) + 1e-9)) : 2;
    }
    let text = Math.abs(v) < 0.5 * Math.pow(10, -decimals) ? (0).toFixed(decimals) : v.toFixed(decimals);
    return sep === "." ? text : text.replace(".", sep);
  }

  // As the pictures name an axis: a quantity without unit ("#") shows no unit.
  function title(axis) {
    return axis.unit && axis.unit !== "#" ? `${axis.caption} [${axis.unit}]` : axis.caption;
  }

  // Tick labels carry only the decimals their spacing needs (0.25 has two, 0.5 one), as the
  // pictures' ticks do; the axis format is the table's, for values.
  function tickLabel(v, sep, step) {
    let decimals = 0;
    while (decimals < 6 && Math.abs(step * Math.pow(10, decimals) -
                                    Math.round(step * Math.pow(10, decimals))) > 1e-6) decimals++;
    return format(v, "0" + (decimals > 0 ? "." + "0".repeat(decimals) : ""), sep, step);
  }

  // The axis range the module set, widened to the data; a sliver of y is shown on its own.
  function range(axis, values, isY) {
    let lo = axis.min, hi = axis.max, dlo = Infinity, dhi = -Infinity;
    for (const v of values) if (v != null && isFinite(v)) { dlo = Math.min(dlo, v); dhi = Math.max(dhi, v); }
    if (dlo <= dhi) {
      if (axis.autoMax || dhi > hi) hi = dhi;
      if (dlo < lo) lo = dlo;
      const span = dhi - dlo;
      if (isY && span > 0 && span < (hi - lo) / 4) { lo = dlo - span * 0.1; hi = dhi + span * 0.1; }
    }
    if (!(hi > lo)) hi = lo + 1;
    return [lo, hi];
  }

  // graph: {axes: [x, y], curves: [{name, x, y}]}. The user may zoom in by dragging (a double
  // click shows all again) and read each point under the cursor in the legend; new points of
  // the same curves go into the plot drawn, which keeps the user's zoom.
  function draw(element, graph, sep) {
    const width = Math.max(120, element.clientWidth || parseInt(element.style.width) || 400);
    const height = Math.max(100, element.clientHeight || parseInt(element.style.height) || 300);
    const curves = graph.curves.filter(c => c && c.x.length > 0);
    const tables = curves.map(c => [c.x, c.y]);
    const data = tables.length ? uPlot.join(tables) : [[], []];
    const xs = [], ys = [];
    for (const c of curves) { xs.push(...c.x); ys.push(...c.y); }
    const [x, y] = graph.axes;
    // A curve of one point shows it as a dot; a line needs two.
    const shape = JSON.stringify([graph.axes, curves.map(c => [c.name, c.x.length === 1]), width, height, sep]);
    const kept = element.plot;
    if (kept && element.shape === shape && element.contains(kept.root)) {
      element.xs = xs;
      element.ys = ys;
      kept.setData(data, !element.zoomed);
      element.dataset.points = String(xs.length);
      return kept;
    }
    if (kept) kept.destroy();
    element.textContent = "";
    element.shape = shape;
    element.zoomed = false;
    element.xs = xs;
    element.ys = ys;
    const series = [{label: title(x), value: (u, v) => format(v, x.format, sep, 0)}];
    curves.forEach((c, i) => series.push({
      label: c.name, stroke: palette[i % palette.length], width: 1.5, spanGaps: true,
      points: {show: c.x.length === 1, size: 7, fill: palette[i % palette.length]},
      value: (u, v) => format(v, y.format, sep, 0),
    }));
    if (!curves.length) series.push({label: "", show: false});
    // The legend goes below the plot, in the room the element keeps for it.
    const legendRoom = curves.length > 0 ? 62 : 0;
    const opts = {
      width, height: Math.max(80, height - 4 - legendRoom),
      legend: {show: curves.length > 0, live: true},
      cursor: {drag: {x: true, y: true, uni: 20}, points: {size: 6}},
      hooks: {setSelect: [u => { if (u.select.width > 0 || u.select.height > 0) element.zoomed = true; }]},
      scales: {
        x: {time: false, range: (u, lo, hi) => element.zoomed ? [lo, hi] : range(x, element.xs, false)},
        y: {range: (u, lo, hi) => element.zoomed ? [lo, hi] : range(y, element.ys, true)},
      },
      axes: [
        {label: title(x), grid: {show: !!x.grid},
         values: (u, splits, ax, space, incr) => splits.map(v => tickLabel(v, sep, incr))},
        {label: title(y), grid: {show: !!y.grid}, size: 60,
         values: (u, splits, ax, space, incr) => splits.map(v => tickLabel(v, sep, incr))},
      ],
      series,
    };
    // The tick labels drawn, for whoever reads the page without its canvas.
    const ticks = new Set();
    for (const axis of opts.axes) {
      const values = axis.values;
      axis.values = (...a) => {
        const t = values(...a);
        t.forEach(v => ticks.add(v));
        element.dataset.ticks = [...ticks].join("|");
        return t;
      };
    }
    const plot = new uPlot(opts, data, element);
    element.plot = plot;
    if (!element.resetBound) {
      element.resetBound = true;
      element.addEventListener("dblclick", () => {
        element.zoomed = false;
        if (element.plot) element.plot.setData(element.plot.data, true);
      });
    }
    element.dataset.curves = String(curves.length);
    element.dataset.points = String(curves.reduce((n, c) => n + c.x.length, 0));
    return plot;
  }

  return {draw, format, title};
})();
