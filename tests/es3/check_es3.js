// Illustrator runs our scripts in ExtendScript, an ECMAScript 3 engine. This checks them with
// tools that know nothing of our code: every script is parsed by acorn set to ECMAScript 3,
// and the bridge's probe and read run in a fresh context from which everything ECMAScript 5
// and later added to the built-ins has been removed.
//
//   node check_es3.js BRIDGE.js [SCRIPT.js ...]
'use strict';

const fs = require('fs');
const vm = require('vm');
const acorn = require(process.env.ACORN_MODULE || '/usr/share/nodejs/acorn');

function parseAsEs3(file, text) {
  try {
    acorn.parse(text, { ecmaVersion: 3, sourceType: 'script', allowReserved: 'never', locations: true });
    return true;
  } catch (error) {
    console.error(`${file}: not ECMAScript 3: ${error.message}`);
    return false;
  }
}

// Members ExtendScript lacks, removed from the context's own built-ins before anything runs.
const kStrip = `
(function (global) {
  var removed = [
    [global, ['JSON', 'Proxy', 'Reflect', 'Symbol', 'Promise', 'Map', 'Set', 'WeakMap', 'WeakSet',
              'ArrayBuffer', 'DataView', 'Uint8Array', 'Float64Array', 'globalThis']],
    [Array, ['isArray', 'from', 'of']],
    [Array.prototype, ['indexOf', 'lastIndexOf', 'forEach', 'map', 'filter', 'some', 'every', 'reduce',
                       'reduceRight', 'find', 'findIndex', 'fill', 'includes', 'entries', 'keys', 'values']],
    [String.prototype, ['trim', 'trimLeft', 'trimRight', 'trimStart', 'trimEnd', 'startsWith', 'endsWith',
                        'includes', 'repeat', 'codePointAt', 'normalize', 'padStart', 'padEnd']],
    [Object, ['keys', 'create', 'defineProperty', 'defineProperties', 'getPrototypeOf', 'freeze', 'seal',
              'assign', 'entries', 'values', 'getOwnPropertyNames']],
    [Function.prototype, ['bind']],
    [Date, ['now']],
    [Date.prototype, ['toISOString', 'toJSON']],
    [Number, ['isFinite', 'isInteger', 'isNaN', 'parseFloat', 'parseInt']]
  ];
  for (var i = 0; i < removed.length; i++) {
    for (var j = 0; j < removed[i][1].length; j++) delete removed[i][0][removed[i][1][j]];
  }
})(this);
`;

// A document with one selected square (with an id) and one selected group (without), built
// inside the context so that its arrays have the context's stripped prototypes.
const kFixture = `
var CoordinateSystem = { DOCUMENTCOORDINATESYSTEM: 'document', ARTBOARDCOORDINATESYSTEM: 'artboard' };
function point(x, y) { return { anchor: [x, y], leftDirection: [x, y], rightDirection: [x + 1, y] }; }
function path(name, uuid, parent, left) {
  return { typename: 'PathItem', name: name, uuid: uuid, parent: parent, hidden: false, locked: false,
           closed: true, guides: false, clipping: false, evenodd: false,
           pathPoints: [point(left, 0), point(left + 10, 0), point(left + 10, 10), point(left, 10)] };
}
var doc = { typename: 'Document', name: '\\u00e7izim.ai', fullName: { fsName: 'C:\\\\i\\u015f\\\\\\u00e7izim.ai' },
            scaleFactor: 1 };
var layer = { typename: 'Layer', name: 'Katman 1', parent: doc };
doc.layers = [layer];
var square = path('Kare "1" \\u2028', '7', layer, 0);
var group = { typename: 'GroupItem', name: '', uuid: undefined, parent: layer, hidden: false, locked: false,
              clipped: false };
var inner = path('', undefined, group, 20);
group.pageItems = [inner];
layer.pageItems = [square, group];
doc.selection = [square, group];
doc.artboards = { 0: { artboardRect: [0, 100, 100, 0] }, length: 1,
                  getActiveArtboardIndex: function () { return 0; } };
var app = { version: '29.0.0', buildNumber: '123', documents: { length: 1 }, activeDocument: doc,
            coordinateSystem: CoordinateSystem.ARTBOARDCOORDINATESYSTEM };
`;

function runBridge(file, text) {
  const context = vm.createContext({});
  vm.runInContext(kStrip, context);
  vm.runInContext(kFixture, context);
  vm.runInContext(text, context, { filename: file });
  const problems = [];
  const probe = JSON.parse(vm.runInContext('lumarBridge("probe", null)', context));
  if (probe.version !== '29.0.0' || probe.build !== '123') problems.push(`probe gave ${JSON.stringify(probe)}`);
  const reply = JSON.parse(vm.runInContext('lumarBridge("read", null)', context));
  if (reply.error !== undefined) {
    problems.push(`read failed: ${reply.error}`);
  } else {
    const snapshot = JSON.parse(reply.snapshot);
    const names = snapshot.parts.map((part) => part.name);
    if (JSON.stringify(names) !== JSON.stringify(['Kare "1" \u2028', 'Parca 2'])) problems.push(`names ${names}`);
    if (snapshot.parts[0].key !== '7') problems.push(`key ${JSON.stringify(snapshot.parts[0].key)}`);
    if (JSON.stringify(snapshot.parts[1].key) !== JSON.stringify([['GroupItem', 1, ''], ['Layer', 0, 'Katman 1']])) {
      problems.push(`locator ${JSON.stringify(snapshot.parts[1].key)}`);
    }
    if (snapshot.parts[1].geometry.children[0].points.length !== 4) problems.push('group member points');
    if (snapshot.path !== 'C:\\i\u015f\\\u00e7izim.ai') problems.push(`path ${snapshot.path}`);
  }
  if (vm.runInContext('app.coordinateSystem', context) !== 'artboard') problems.push('coordinate system not restored');
  for (const problem of problems) console.error(`${file}: ${problem}`);
  return problems.length === 0;
}

function main(files) {
  if (files.length === 0) {
    console.error('usage: node check_es3.js BRIDGE.js [SCRIPT.js ...]');
    return 2;
  }
  let ok = true;
  files.forEach((file, index) => {
    const text = fs.readFileSync(file, 'utf8');
    if (!parseAsEs3(file, text)) {
      ok = false;
    } else if (index === 0) {
      try {
        ok = runBridge(file, text) && ok;
      } catch (error) {
        console.error(`${file}: failed in an ECMAScript 3 context: ${error.stack}`);
        ok = false;
      }
    }
  });
  console.log(`${files.length} scripts checked: ${ok ? 'ECMAScript 3' : 'FAILED'}`);
  return ok ? 0 : 1;
}

process.exitCode = main(process.argv.slice(2));
