// Writes the independent outlines the library test holds the maps against: the
// US Census Bureau's state outlines (us-atlas states-10m) and Natural Earth's
// country outlines (world-atlas countries-10m). Run by fetch-outlines.sh, which
// installs the packages; the output stays in the build folder.
'use strict';
const fs = require('fs');
const topojson = require('topojson-client');
const states = require('us-atlas/states-10m.json');
const world = require('world-atlas/countries-10m.json');

const out = process.argv[2];
if (!out) {
  process.stderr.write('usage: node derive_outlines.js OUTFILE\n');
  process.exit(2);
}

// Natural Earth draws some lines inside what the library treats as one country
// (a disputed or administered part with a line of its own); those parts are
// merged in, so only the outline round the whole is held against the maps.
const kParts = {
  'Cyprus': ['Cyprus', 'N. Cyprus', 'Cyprus U.N. Buffer Zone', 'Akrotiri', 'Dhekelia'],
  'Somalia': ['Somalia', 'Somaliland'],
  'Kazakhstan': ['Kazakhstan', 'Baikonur'],
  'India': ['India', 'Siachen Glacier'],
};
// Natural Earth's short names as the manifest names the maps.
const kNames = {
  'United States of America': 'United States',
  'Dem. Rep. Congo': 'Democratic Republic of the Congo',
};

const fmt = (v) => {
  const s = v.toFixed(4);
  return s === '-0.0000' ? '0.0000' : s;
};
const ringsOf = (geometry) => {
  const polygons = geometry.type === 'Polygon' ? [geometry.coordinates] : geometry.coordinates;
  const rings = [];
  for (const polygon of polygons)
    for (const ring of polygon)
      if (ring.length >= 4)
        rings.push(ring.slice(0, ring.length - 1).map(([lon, lat]) => fmt(lon) + ',' + fmt(lat)).join(' '));
  return rings.join('|');
};
const version = (name) => require(name + '/package.json').version;

const rows = [];
rows.push('# State outlines: US Census Bureau cartographic boundaries 1:10,000,000 (us-atlas ' +
          version('us-atlas') + ');');
rows.push('# country outlines: Natural Earth 1:10m (world-atlas ' + version('world-atlas') +
          '), read with topojson-client ' + version('topojson-client') + '.');
rows.push('# kind\tname\trings ("lon,lat" pairs, rings separated by "|", not closed)');
for (const f of topojson.feature(states, states.objects.states).features)
  rows.push(['state', f.properties.name, ringsOf(f.geometry)].join('\t'));

const byName = {};
for (const g of world.objects.countries.geometries)
  byName[g.properties.name] = g;
const merged = new Set();
for (const [name, parts] of Object.entries(kParts)) {
  const geometries = parts.map((p) => {
    if (!byName[p])
      throw new Error('no outline named ' + p);
    merged.add(p);
    return byName[p];
  });
  rows.push(['country', name, ringsOf(topojson.merge(world, geometries))].join('\t'));
}
for (const f of topojson.feature(world, world.objects.countries).features) {
  const name = f.properties.name;
  if (!merged.has(name))
    rows.push(['country', kNames[name] || name, ringsOf(f.geometry)].join('\t'));
}
fs.writeFileSync(out, rows.join('\n') + '\n');
