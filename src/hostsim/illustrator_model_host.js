// Part of the simulated Illustrator's object model: run discipline, fixtures and the host
// object. Joined last, after illustrator_model_documents.js; closes the closure that
// illustrator_model.js opens.

  // ---------------------------------------------------------------- run discipline

  var removed = [
    [global, ['LumarNative', 'JSON', 'Proxy', 'Reflect', 'Symbol', 'Promise', 'Duktape', 'CBOR', 'TextEncoder',
              'TextDecoder', 'performance', 'globalThis', 'ArrayBuffer', 'DataView', 'Int8Array',
              'Uint8Array', 'Uint8ClampedArray', 'Int16Array', 'Uint16Array', 'Int32Array',
              'Uint32Array', 'Float32Array', 'Float64Array', 'Map', 'Set', 'WeakMap', 'WeakSet']],
    [Array, ['isArray', 'from', 'of']],
    [Array.prototype, ['indexOf', 'lastIndexOf', 'forEach', 'map', 'filter', 'some', 'every', 'reduce',
                       'reduceRight', 'find', 'findIndex', 'fill', 'copyWithin', 'includes', 'entries',
                       'keys', 'values']],
    [String, ['fromCodePoint', 'raw']],
    [String.prototype, ['trim', 'trimLeft', 'trimRight', 'trimStart', 'trimEnd', 'startsWith', 'endsWith',
                        'includes', 'repeat', 'codePointAt', 'normalize', 'padStart', 'padEnd']],
    [Object, ['keys', 'create', 'defineProperty', 'defineProperties', 'getPrototypeOf', 'setPrototypeOf',
              'getOwnPropertyNames', 'getOwnPropertyDescriptor', 'getOwnPropertyDescriptors',
              'getOwnPropertySymbols', 'freeze', 'seal', 'preventExtensions', 'isFrozen', 'isSealed',
              'isExtensible', 'assign', 'is', 'entries', 'values']],
    [Object.prototype, ['__defineGetter__', '__defineSetter__', '__lookupGetter__', '__lookupSetter__']],
    [Function.prototype, ['bind']],
    [Date, ['now']],
    [Date.prototype, ['toISOString', 'toJSON']],
    [Number, ['isFinite', 'isInteger', 'isNaN', 'isSafeInteger', 'parseFloat', 'parseInt']],
    [Math, ['acosh', 'asinh', 'atanh', 'cbrt', 'clz32', 'cosh', 'expm1', 'fround', 'hypot', 'imul',
            'log10', 'log1p', 'log2', 'sign', 'sinh', 'tanh', 'trunc']]
  ];

  function removeModernMembers() {
    for (var i = 0; i < removed.length; i++) {
      var owner = removed[i][0], names = removed[i][1];
      for (var j = 0; j < names.length; j++) {
        try { delete owner[names[j]]; } catch (ignored) { /* not configurable: stays */ }
      }
    }
  }

  function globalValue(name, value) {
    defineProperty(global, name, { value: value, writable: true, configurable: true, enumerable: false });
  }

  function globalAccessor(name, get, set) {
    defineProperty(global, name, { get: get, set: set, configurable: true, enumerable: false });
  }

  function installGlobals() {
    globalValue('app', app);
    for (var name in enumerations) if (hasOwn.call(enumerations, name)) globalValue(name, enumerations[name]);
    globalAccessor('activeDocument', function () { return app.activeDocument; },
                   function (value) { app.activeDocument = value; });
    globalAccessor('documents', function () { return documents; }, function () { throw readOnly('documents'); });
    globalAccessor('selection', function () { return app.selection; },
                   function (value) { app.selection = value; });
  }

  // ---------------------------------------------------------------- fixtures

  // Builds art from a plain description (document coordinates, frontmost child first):
  //   { kind: 'path', points: [[x, y] | [[ax, ay], [lx, ly], [rx, ry]], ...], closed, evenodd,
  //     guides, clipping, filled, stroked, strokeWidth }
  //   { kind: 'compound', children: [path blueprints] }   { kind: 'group', clipped, children: [...] }
  //   { kind: 'layer', visible, locked, children: [...] }
  //   { kind: 'other', typename: 'TextFrame', bounds: [left, top, right, bottom] }
  // plus name, hidden, locked and selected on any art, and tag (the builder's own reference,
  // kept by duplicates and shown by describe) on any art or layer. Bypasses all checks
  // (fixtures may build what scripts cannot, such as a compound path whose paths disagree on
  // their fill rule).
  function buildRecord(blueprint, doc, parent) {
    var record, i;
    if (blueprint.kind === 'layer') {
      record = newLayer(doc, parent);
      if (blueprint.name !== undefined) record.name = String(blueprint.name);
      record.visible = blueprint.visible !== false;
      record.locked = !!blueprint.locked;
    } else {
      var kinds = { path: 'PathItem', compound: 'CompoundPathItem', group: 'GroupItem' };
      record = newItem(hasOwn.call(kinds, blueprint.kind) ? kinds[blueprint.kind] : String(blueprint.typename), doc);
      record.parent = parent;
      if (blueprint.name !== undefined) record.name = String(blueprint.name);
      record.hidden = !!blueprint.hidden;
      record.locked = !!blueprint.locked;
      record.selected = !!blueprint.selected;
      if (record.kind === 'PathItem') {
        var points = blueprint.points || [];
        for (i = 0; i < points.length; i++) {
          var p = points[i];
          if (typeof p[0] === 'number') {
            record.points.push(newPoint(record, [p[0], p[1]], [p[0], p[1]], [p[0], p[1]], 2));
          } else {
            record.points.push(newPoint(record, readPoint(p[0]), readPoint(p[1]), readPoint(p[2]), p[3] || 1));
          }
        }
        record.closed = blueprint.closed !== false;
        record.evenodd = !!blueprint.evenodd;
        record.guides = !!blueprint.guides;
        record.clipping = !!blueprint.clipping;
        if (blueprint.filled !== undefined) record.filled = !!blueprint.filled;
        if (blueprint.stroked !== undefined) record.stroked = !!blueprint.stroked;
        if (blueprint.strokeWidth !== undefined) record.strokeWidth = readNumber(blueprint.strokeWidth);
      } else if (record.box) {
        record.box = blueprint.bounds ? readRect(blueprint.bounds) : [0, 0, 0, 0];
      } else if (blueprint.kind === 'group') {
        record.clipped = !!blueprint.clipped;
      }
    }
    record.parent = parent;
    if (blueprint.tag !== undefined) record.tag = blueprint.tag;   // the builder's own reference; copies keep it
    if (record.children && blueprint.children) {
      for (i = 0; i < blueprint.children.length; i++) record.children.push(buildRecord(blueprint.children[i], doc, record));
    }
    return record;
  }

  function describeRecord(r) {
    var out = { type: r.kind, name: r.name }, i;
    if (r.kind === 'Layer') {
      out.visible = r.visible;
      out.locked = r.locked;
    } else {
      out.uuid = r.uuid;
      out.hidden = r.hidden;
      out.locked = r.locked;
      out.selected = r.selected;
    }
    if (r.kind === 'PathItem') {
      out.closed = r.closed; out.evenodd = r.evenodd; out.guides = r.guides; out.clipping = r.clipping;
      out.filled = r.filled; out.stroked = r.stroked; out.strokeWidth = r.strokeWidth;
      out.points = [];
      for (i = 0; i < r.points.length; i++) {
        var p = r.points[i];
        out.points.push([p.anchor[0], p.anchor[1], p.left[0], p.left[1], p.right[0], p.right[1], p.type]);
      }
    }
    if (r.kind === 'GroupItem') out.clipped = r.clipped;
    var m = r.matrix;
    if (m && !(m[0] === 1 && m[1] === 0 && m[2] === 0 && m[3] === 1 && m[4] === 0 && m[5] === 0))
      out.matrix = m.slice(0);
    if (r.tag !== undefined) out.tag = r.tag;
    if (r.box) out.bounds = r.box.slice(0);
    if (r.children) {
      out.children = [];
      for (i = 0; i < r.children.length; i++) out.children.push(describeRecord(r.children[i]));
    }
    return out;
  }

  function describeDocument(doc) {
    var boards = [], layers = [], i;
    for (i = 0; i < doc.artboards.length; i++) boards.push({ name: doc.artboards[i].name, rect: doc.artboards[i].rect });
    for (i = 0; i < doc.children.length; i++) layers.push(describeRecord(doc.children[i]));
    return { name: doc.name, file: doc.file, activeArtboard: doc.activeArtboard,
             activeLayer: pathOf(doc, doc.activeLayer), artboards: boards, layers: layers };
  }

  var host = {
    // Called by the C++ side before every run: one more undo transaction, ES3 globals.
    prepareRun: function () {
      state.run++;
      removeModernMembers();
      installGlobals();
    },
    configure: function (version, build, name, path) {
      state.version = version;
      state.build = build;
      state.name = name;
      state.path = path;
    },
    documentCount: function () { return state.docs.length; },
    activeDocumentId: function () { return state.docs.length ? state.docs[0].id : 0; },
    layerCount: function () { return state.docs.length ? state.docs[0].children.length : 0; },
    describe: function () {
      var docs = [];
      for (var i = 0; i < state.docs.length; i++) docs.push(describeDocument(state.docs[i]));
      return native.json({ coordinateSystem: String(state.coordinateSystem), documents: docs });
    },
    injectFault: function (operation, nth, message) {
      state.faults[operation] = { left: Number(nth), message: message };
    },
    clearFaults: function () { state.faults = {}; },

    // For fixture scripts only (the global "host" exists only while one runs).
    options: state,
    addDocument: function (options) {
      var o = options || {};
      var width = readNumber(o.width, 612), height = readNumber(o.height, 792);
      var doc = newDocument(width, height);
      if (o.name !== undefined) doc.name = String(o.name);
      if (o.file !== undefined && o.file !== null) doc.file = String(o.file);
      if (o.scaleFactor !== undefined) doc.scaleFactor = o.scaleFactor;
      if (o.rulerOrigin !== undefined) doc.rulerOrigin = readPoint(o.rulerOrigin);
      if (o.editingText !== undefined) doc.editingText = o.editingText === null ? null : String(o.editingText);
      if (o.artboards) {
        doc.artboards = [];
        for (var i = 0; i < o.artboards.length; i++)
          doc.artboards.push(newArtboard(doc, o.artboards[i].name || 'Artboard ' + (i + 1), readRect(o.artboards[i].rect)));
      }
      if (o.activeArtboard !== undefined) doc.activeArtboard = o.activeArtboard;
      if (o.layers) {
        doc.children = [];
        doc.layerCounter = 0;
        for (var j = 0; j < o.layers.length; j++) doc.children.push(buildRecord(o.layers[j], doc, doc));
        doc.activeLayer = doc.children[0];
      }
      state.docs.unshift(doc);
      state.rev++;
      return pub(doc);
    },
    // Adds art at the front of a layer, group or compound path (the active layer when absent),
    // or behind everything in it when atEnd is true (builders that add many items in
    // front-to-back order append, which stays fast for long lists).
    build: function (container, blueprint, atEnd) {
      var owner = container ? live(container) : activeDocument().activeLayer;
      if (owner.kind === 'Document' && blueprint.kind !== 'layer') owner = owner.activeLayer;
      if (blueprint.kind === 'layer' ? owner.kind !== 'Document' && owner.kind !== 'Layer' : !owner.children)
        throw badParameter();
      var record = buildRecord(blueprint, owner.kind === 'Document' ? owner : owner.doc, owner);
      insertChild(owner, record, atEnd === true ? owner.children.length : 0);
      return pub(record);
    },
    // The space-separated tokens of text: numbers as numbers, any other token as text.
    numbers: function (text) { return native.numbers(String(text)); },
    setFile: function (document, path) { live(document).file = path === null ? null : String(path); },
    setScaleFactor: function (document, factor) { live(document).scaleFactor = factor; },
    // The user is editing text (contents) in the document, or stopped (null).
    setEditingText: function (document, contents) {
      live(document).editingText = contents === null ? null : String(contents);
    }
  };

  return host;
})(this);
