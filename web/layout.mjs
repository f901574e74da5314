// The screen as a phone player meets it, from the layout the game reports (busgame_web_layout, the
// same report a play script's `expect layout` checks on the desktop): every rectangle in CSS pixels,
// what a finger can use, each text at the size it is drawn.

const slack = 0.01, edge = 0.5;
const rect = ([x, y, w, h]) => ({ x, y, w, h });
const overlaps = (a, b) => a.x + edge < b.x + b.w && b.x + edge < a.x + a.w && a.y + edge < b.y + b.h && b.y + edge < a.y + a.h;
const inside = (r, width, height) => r.x >= -edge && r.y >= -edge && r.x + r.w <= width + edge && r.y + r.h <= height + edge;
const intersection = (a, b) => {
  const x = Math.max(a.x, b.x), y = Math.max(a.y, b.y);
  return { x, y, w: Math.max(Math.min(a.x + a.w, b.x + b.w) - x, 0), h: Math.max(Math.min(a.y + a.h, b.y + b.h) - y, 0) };
};
const covers = (o, i) => o.x <= i.x && o.y <= i.y && o.x + o.w >= i.x + i.w && o.y + o.h >= i.y + i.h;
const size = (r) => `${r.w.toFixed(1)}x${r.h.toFixed(1)} at (${r.x.toFixed(1)}, ${r.y.toFixed(1)})`;

// What breaks a phone's rules, one line each: an interactable under the smallest target either way, a
// text under the smallest size or spilling out of its box, either of them off the screen or under the
// medium rectangle ad while it shows, two interactables over each other with no opaque panel between,
// a minimap over an interactable, a text or an ad.
export function layoutProblems(report) {
  const out = [];
  const { width, height, minTarget, minText } = report;
  const rectangles = report.ads.filter((a) => a.size === report.rectangleAd).map((a) => rect(a.rect));
  const targets = [], panels = [];
  for (const [index, e] of report.elements.entries()) {
    const r = rect(e.rect);
    if (e.opaque) panels.push({ r, after: index });
    if (e.interactable) {
      if (r.w < minTarget - slack || r.h < minTarget - slack) out.push(`${e.name} is ${r.w.toFixed(1)}x${r.h.toFixed(1)} CSS px, under ${minTarget}x${minTarget}`);
      if (!inside(r, width, height)) out.push(`${e.name} lies off the screen: ${size(r)}`);
      if (rectangles.some((a) => overlaps(r, a))) out.push(`${e.name} lies under the ${report.rectangleAd} ad: ${size(r)}`);
      // A target over an earlier one takes the finger from it, unless an opaque panel between them
      // already does (a card over the screen it stands on).
      for (const t of targets) {
        if (!overlaps(r, t.r)) continue;
        const both = intersection(r, t.r);
        if (!panels.some((p) => p.after > t.at && covers(p.r, both))) out.push(`${e.name} and ${t.name} lie on top of each other`);
      }
      targets.push({ name: e.name, r, at: index });
    }
    if (e.text !== undefined) {
      const t = rect(e.textRect);
      if (e.textPx < minText - slack) out.push(`${e.name}'s text "${e.text}" is ${e.textPx.toFixed(1)} CSS px, under ${minText}`);
      if (!e.textFits) out.push(`${e.name}'s text "${e.text}" does not fit its box at ${e.textPx.toFixed(1)} CSS px: ${size(t)} in ${size(r)}`);
      if (!inside(t, width, height)) out.push(`${e.name}'s text "${e.text}" lies off the screen: ${size(t)}`);
      if (!e.interactable && rectangles.some((a) => overlaps(t, a))) out.push(`${e.name}'s text "${e.text}" lies under the ${report.rectangleAd} ad`);
    }
    // A map is looked at, not touched: it keeps off what a finger or an eye needs, and off the ads.
    if (e.kind === 'minimap') {
      for (const other of report.elements) {
        if (other === e) continue;
        const o = rect(other.rect);
        if (other.interactable && overlaps(r, o)) out.push(`${e.name} lies over ${other.name}: ${size(r)} and ${size(o)}`);
        else if (other.text !== undefined && overlaps(r, rect(other.textRect))) out.push(`${e.name} lies over ${other.name}'s text "${other.text}"`);
      }
      for (const a of report.ads) if (overlaps(r, rect(a.rect))) out.push(`${e.name} lies under the ${a.size} ad`);
    }
  }
  return out;
}

// The smallest interactable (by its shorter side) and the smallest text of the screen.
export function layoutFigures(report) {
  let target = null, text = null;
  for (const e of report.elements) {
    const r = rect(e.rect);
    if (e.interactable && (!target || Math.min(r.w, r.h) < Math.min(target.w, target.h))) target = { name: e.name, ...r };
    if (e.text !== undefined && (!text || e.textPx < text.px)) text = { name: e.name, px: e.textPx };
  }
  return { target, text };
}
