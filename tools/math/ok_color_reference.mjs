// Reference values of the Okhsl, Okhsv and Oklab conversions for
// tests/core/math/test_color.cpp, from the culori colour library (an
// independent implementation of the published conversions).
// Run: npm install culori@4.0.2 && node tools/math/ok_color_reference.mjs
import { converter } from 'culori';
const toOkhsl = converter('okhsl');
const toOkhsv = converter('okhsv');
const toRgb = converter('rgb');
const toOklab = converter('oklab');
const rgbs = [[1,0,0],[0,1,0],[0,0,1],[0.2,0.4,0.6],[0.9,0.7,0.1],[0.05,0.02,0.3],[0.5,0.5,0.25],[1,0.5,0]];
console.log('// sRGB -> Okhsl (h, s, l)');
for (const [r,g,b] of rgbs) {
  const c = toOkhsl({mode:'rgb', r, g, b});
  console.log(`{ { ${r}f, ${g}f, ${b}f }, { ${((c.h??0)/360).toPrecision(9)}f, ${c.s.toPrecision(9)}f, ${c.l.toPrecision(9)}f } },`);
}
console.log('// Okhsl -> sRGB');
const hsls = [[0.1,0.5,0.5],[0.6,0.9,0.3],[0.33,0.2,0.8],[0.95,1.0,0.6],[0.5,0.79,0.45]];
for (const [h,s,l] of hsls) {
  const c = toRgb({mode:'okhsl', h: h*360, s, l});
  console.log(`{ { ${h}f, ${s}f, ${l}f }, { ${c.r.toPrecision(9)}f, ${c.g.toPrecision(9)}f, ${c.b.toPrecision(9)}f } },`);
}
console.log('// Okhsv -> sRGB');
const hsvs = [[0.1,0.5,0.5],[0.6,0.9,0.3],[0.33,0.2,0.8],[0.95,1.0,1.0],[0.7,0.0,0.5]];
for (const [h,s,v] of hsvs) {
  const c = toRgb({mode:'okhsv', h: h*360, s, v});
  console.log(`{ { ${h}f, ${s}f, ${v}f }, { ${c.r.toPrecision(9)}f, ${c.g.toPrecision(9)}f, ${c.b.toPrecision(9)}f } },`);
}
console.log('// linear sRGB -> Oklab');
const toLrgb = converter('lrgb');
for (const [r,g,b] of [[1,1,1],[1,0,0],[0.2,0.4,0.6]]) {
  const c = toOklab({mode:'lrgb', r, g, b});
  console.log(`{ { ${r}f, ${g}f, ${b}f }, { ${c.l.toPrecision(9)}f, ${c.a.toPrecision(9)}f, ${c.b.toPrecision(9)}f } },`);
}
