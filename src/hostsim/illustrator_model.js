// Scripting object model of the simulated Illustrator: app, documents, artboards, layers, path
// items, compound paths, groups, path points, selection, matrices and enumerations, with the
// members our bridge and check scripts use. Evaluated once per simulated application; its
// value is the host object through which the C++ side prepares runs, inspects state and
// injects faults. Coordinates are Illustrator points; document coordinates have y up.
//
// The build joins this file and illustrator_model_geometry.js, _items.js, _documents.js and
// _host.js, in that order, into one script: one closure opened here and closed at the end of
// _host.js, so the parts share their functions.
//
// Where Illustrator's behaviour is not known, this model chooses as follows:
// - A script's result is String(its completion value); undefined gives "undefined". An
//   uncaught error fails DoJavaScript (a COM DISP_E_EXCEPTION) with "Error <number>: <message>"
//   for Illustrator's errors and "<Name>: <message>" for the engine's, plus the line.
// - Date.now is removed together with the other members ES3 lacks.
// - documents.add() makes a 612 x 792 pt (Letter) RGB document with one layer "Layer 1" and
//   one artboard [0, 792, 612, 0]: documents made by scripts keep their origin at the
//   artboard's bottom-left.
// - pathItems.rectangle starts at the top-left corner and runs clockwise (y up): top-left,
//   top-right, bottom-right, bottom-left. pathItems.ellipse makes four smooth points, the
//   rightmost first, clockwise (right, bottom, left, top), handles 0.5523 x the half-axis.
//   reversed runs the other way. area is negative for counter-clockwise paths, so both have a
//   positive area unless reversed.
// - transform() pivots on the CENTER of the geometric bounds when transformAbout is left out.
//   DOCUMENTORIGIN pivots on the document's ruler origin (rulerOrigin, in document
//   coordinates, [0, 0] until a script or fixture moves it) whatever app.coordinateSystem
//   says; moving it does not move anchors, bounds or positions, so a script that takes the
//   pivot to be the coordinates' origin puts rotated art in the wrong place. A
//   changePositions of false leaves the outline where it is. changeLineWidths is a percentage
//   of the stroke width (100 = unchanged); 0 or left out leaves it unchanged.
// - app.coordinateSystem keeps its value between runs. ARTBOARDCOORDINATESYSTEM moves the
//   origin to the active artboard's top-left (y still up) for anchors, handles, bounds,
//   position and the arguments of rectangle, ellipse and setEntirePath; artboardRect stays in
//   document coordinates.
// - An unsaved document's fullName throws "No such element" and its path is "".
// - uuid is a non-empty decimal text, unique within the application; undo keeps it, a
//   duplicate gets a new one.
// - app.undo() undoes one transaction of the active document. A transaction is everything
//   one script run changed in that document; runs that change nothing record none. Called
//   after the running script has changed the document, it undoes that script's changes so far.
//   With nothing to undo it does nothing. Selecting and deselecting are not transactions.
//   References to objects survive an undo; objects the undone run created become invalid.
// - New art goes to the front (index 0) of its container. layers.add() puts the new layer on
//   top, names it "Layer N" and makes it active. duplicate() without arguments puts the copy
//   just in front of its source; with a container and no placement, at the container's front.
//   A duplicate keeps the selected flags of its source and of everything in it.
// - doc.selection lists, frontmost first, every page item whose own selected flag is set. A
//   selected group does not add its children, but a child selected on its own is listed too.
//   Selecting a path of a compound path selects the compound path. Nothing selected gives an
//   empty array. While text is being edited (a fixture's editingText) it is a TextRange
//   instead: typename 'TextRange', length the number of characters, no items.
// - GroupItem.pageItems and Document.pageItems hold every page item below them in stacking
//   order, not only direct children (compare an item's parent to find those); paths of
//   compound paths are not page items there. A layer's pageItems and the typed collections of
//   layers and groups (pathItems, groupItems, compoundPathItems) hold direct children only.
//   Document.pathItems also holds the paths of compound paths.
// - setEntirePath keeps the path's closed flag. Document.scaleFactor exists and is 1 (a
//   fixture can make a large-canvas document).
// - zOrderPosition fails on selected items, as it did in Illustrator CC 2019.
// - Art cannot be created in, duplicated or moved into, changed in or removed from a locked
//   or hidden layer (Error 8705). Duplicating into a group of another document fails (PARM).
// - A document keeps at least one layer and one artboard.
(function (global) {
  'use strict';

  // What the model needs of the members removed before every run.
  var defineProperty = Object.defineProperty;
  var createObject = Object.create;
  var freeze = Object.freeze;
  var ProxyType = Proxy;
  var toPrimitiveKey = Symbol.toPrimitive;
  // The heap's native helpers (uDuktapeNatives.h): JSON text and number lists, written and
  // read natively because the engine's own number conversion is slow on large documents.
  var native = global.LumarNative;
  var hasOwn = Object.prototype.hasOwnProperty;
  var floor = Math.floor, sqrt = Math.sqrt, cos = Math.cos, sin = Math.sin, abs = Math.abs;
  var PI = Math.PI;
  var finite = isFinite;
  var ArrayType = Array;

  var KAPPA = 0.5522847498307936;
  var MAX_UNDO = 16;
  var MAX_ARTBOARDS = 100;

  // ---------------------------------------------------------------- errors

  function aiError(number, message) {
    var error = new Error(message);
    error.number = number;
    return error;
  }
  function noSuchElement() { return aiError(1302, 'No such element'); }
  function badParameter() { return aiError(1200, "an Illustrator error occurred: 1346458189 ('PARM')"); }
  function invalidObject() { return aiError(45, 'Object is invalid'); }
  function readOnly(name) { return aiError(1, 'Property ' + name + ' is read only'); }
  function layerNotModifiable() { return aiError(8705, 'Target layer cannot be modified'); }

  // ---------------------------------------------------------------- enumerations

  function enumValue(text, number) {
    var value = {};
    defineProperty(value, '_text', { value: text });
    defineProperty(value, '_number', { value: number });
    // Compares equal to its text ("ElementPlacement.PLACEATEND"), converts to its number.
    defineProperty(value, toPrimitiveKey, {
      value: function (hint) { return hint === 'number' ? number : text; }
    });
    defineProperty(value, 'toString', { value: function () { return text; } });
    return freeze(value);
  }

  function makeEnum(typeName, pairs) {
    var type = {};
    var byNumber = {};
    for (var i = 0; i < pairs.length; i += 2) {
      var value = enumValue(typeName + '.' + pairs[i], pairs[i + 1]);
      type[pairs[i]] = value;
      byNumber[pairs[i + 1]] = value;
    }
    defineProperty(type, '_byNumber', { value: byNumber });
    defineProperty(type, '_name', { value: typeName });
    return freeze(type);
  }

  var CoordinateSystem = makeEnum('CoordinateSystem',
    ['DOCUMENTCOORDINATESYSTEM', 0, 'ARTBOARDCOORDINATESYSTEM', 1]);
  var ElementPlacement = makeEnum('ElementPlacement',
    ['INSIDE', 0, 'PLACEATBEGINNING', 1, 'PLACEATEND', 2, 'PLACEBEFORE', 3, 'PLACEAFTER', 4]);
  var Transformation = makeEnum('Transformation',
    ['DOCUMENTORIGIN', 1, 'TOPLEFT', 2, 'LEFT', 3, 'BOTTOMLEFT', 4, 'TOP', 5, 'CENTER', 6,
     'BOTTOM', 7, 'TOPRIGHT', 8, 'RIGHT', 9, 'BOTTOMRIGHT', 10]);
  var SaveOptions = makeEnum('SaveOptions',
    ['SAVECHANGES', 1, 'DONOTSAVECHANGES', 2, 'PROMPTTOSAVECHANGES', 3]);
  var PointType = makeEnum('PointType', ['SMOOTH', 1, 'CORNER', 2]);
  var PathPointSelection = makeEnum('PathPointSelection',
    ['NOSELECTION', 1, 'ANCHORPOINT', 2, 'LEFTDIRECTION', 3, 'RIGHTDIRECTION', 4,
     'LEFTRIGHTPOINT', 5]);
  var ZOrderMethod = makeEnum('ZOrderMethod',
    ['BRINGTOFRONT', 1, 'BRINGFORWARD', 2, 'SENDBACKWARD', 3, 'SENDTOBACK', 4]);
  var DocumentColorSpace = makeEnum('DocumentColorSpace', ['RGB', 1, 'CMYK', 2]);
  var UserInteractionLevel = makeEnum('UserInteractionLevel',
    ['DONTDISPLAYALERTS', -1, 'DISPLAYALERTS', 2]);

  var enumerations = {
    CoordinateSystem: CoordinateSystem, ElementPlacement: ElementPlacement,
    Transformation: Transformation, SaveOptions: SaveOptions, PointType: PointType,
    PathPointSelection: PathPointSelection, ZOrderMethod: ZOrderMethod,
    DocumentColorSpace: DocumentColorSpace, UserInteractionLevel: UserInteractionLevel
  };

  // An enumeration argument given as the value, its number or its text; fallback when absent.
  function readEnum(type, value, fallback) {
    if (value === undefined || value === null) {
      if (fallback !== undefined) return fallback;
      throw badParameter();
    }
    var byNumber = type._byNumber;
    if (typeof value === 'object') {
      if (hasOwn.call(byNumber, value._number) && byNumber[value._number] === value) return value;
      throw badParameter();
    }
    if (typeof value === 'number' && hasOwn.call(byNumber, value)) return byNumber[value];
    if (typeof value === 'string') {
      for (var key in byNumber) {
        if (!hasOwn.call(byNumber, key)) continue;
        var candidate = byNumber[key];
        if (candidate._text === value || candidate._text === type._name + '.' + value) return candidate;
      }
    }
    throw badParameter();
  }

  // ---------------------------------------------------------------- application state

  var state = {
    version: '29.0.0',
    build: 'simulated',
    name: 'Lumar Simulated Illustrator',
    path: '',
    docs: [],              // open documents, the active one first
    coordinateSystem: CoordinateSystem.DOCUMENTCOORDINATESYSTEM,
    interaction: UserInteractionLevel.DISPLAYALERTS,
    run: 0,                // number of the current script run (one undo transaction per run)
    rev: 1,                // bumped on every change of structure; keys the collection caches
    nextUuid: 1001,
    nextDocId: 1,
    untitled: 0,
    faults: {},            // operation -> { left, message }
    uuids: true,
    stamp: 0,              // marks the records an undo found alive
    transactions: 0
  };

  function fault(operation) {
    if (!hasOwn.call(state.faults, operation)) return;
    var entry = state.faults[operation];
    entry.left -= 1;
    if (entry.left <= 0) {
      delete state.faults[operation];
      throw new Error(entry.message);
    }
  }

  // Every change to a document starts here: first the injected fault, then the run's undo
  // transaction on the document (opened by the run's first change). The transaction keeps the
  // document's own lists; the records keep their state through touch().
  function change(doc, operation) {
    fault(operation);
    if (doc.undoRun !== state.run) {
      doc.undo.push({ id: ++state.transactions, records: [], children: doc.children.slice(0),
                      artboards: doc.artboards.slice(0), activeArtboard: doc.activeArtboard,
                      activeLayer: doc.activeLayer, layerCounter: doc.layerCounter });
      if (doc.undo.length > MAX_UNDO) doc.undo.shift();
      doc.undoRun = state.run;
    }
    doc.saved = false;
  }

  // ---------------------------------------------------------------- records and objects

  // Each scripting object is a thin object over a record (its '_' property). Records hold
  // the state; the object is made once per record, so the same item read twice is ===.
  var prototypes = {};

  function pub(record) {
    if (!record) return undefined;
    if (!record.pub) {
      var object = createObject(prototypes[record.proto]);
      defineProperty(object, '_', { value: record });
      record.pub = object;
    }
    return record.pub;
  }

  function live(object) {
    var record = object !== null && (typeof object === 'object' || typeof object === 'function')
      ? object._ : undefined;
    if (!record || typeof record !== 'object' || record.proto === undefined) throw badParameter();
    if (record.dead) throw invalidObject();
    return record;
  }

  function indexOfRecord(list, record) {
    for (var i = 0; i < list.length; i++) if (list[i] === record) return i;
    return -1;
  }

  function isArt(record) { return record.art === true; }

  function newDocument(width, height) {
    var doc = {
      proto: 'Document', kind: 'Document', id: state.nextDocId++, pub: null, dead: false,
      name: 'Untitled-' + (++state.untitled), file: null, saved: true,
      children: [], artboards: [], activeArtboard: 0, activeLayer: null, layerCounter: 0,
      colorSpace: DocumentColorSpace.RGB, scaleFactor: 1, rulerOrigin: [0, 0], editingText: null,
      defaultFilled: true, defaultStroked: true, defaultStrokeWidth: 1,
      undo: [], undoRun: -1
    };
    doc.artboards.push(newArtboard(doc, 'Artboard 1', [0, height, width, 0]));
    var layer = newLayer(doc, doc);
    doc.children.push(layer);
    doc.activeLayer = layer;
    return doc;
  }

  function newArtboard(doc, name, rect) {
    return { proto: 'Artboard', kind: 'Artboard', doc: doc, pub: null, dead: false, bornRun: state.run,
             name: name, rect: rect };
  }

  function newLayer(doc, parent) {
    return { proto: 'Layer', kind: 'Layer', doc: doc, parent: parent, pub: null, dead: false,
             bornRun: state.run, name: 'Layer ' + (++doc.layerCounter), visible: true, locked: false,
             children: [] };
  }

  function newItem(kind, doc) {
    var record = {
      proto: kind, kind: kind, art: true, doc: doc, parent: null, pub: null, dead: false,
      bornRun: state.run, name: '', uuid: String(state.nextUuid++), hidden: false, locked: false,
      selected: false,
      matrix: null   // transformations applied to the item since it was made (null: none)
    };
    if (kind === 'PathItem') {
      record.points = [];
      record.closed = false;
      record.evenodd = false;
      record.guides = false;
      record.clipping = false;
      record.filled = doc.defaultFilled;
      record.stroked = doc.defaultStroked;
      record.strokeWidth = doc.defaultStrokeWidth;
    } else if (kind === 'GroupItem') {
      record.children = [];
      record.clipped = false;
    } else if (kind === 'CompoundPathItem') {
      record.children = [];
    } else {
      record.proto = 'PageItem';   // any other kind of art: a TextFrame, a PlacedItem, ...
      record.box = [0, 0, 0, 0];
    }
    return record;
  }

  function newPoint(owner, anchor, left, right, type) {
    return { proto: 'PathPoint', kind: 'PathPoint', owner: owner, pub: null, dead: false,
             anchor: anchor, left: left, right: right, type: type || 2, selection: 1 };
  }

  // Fields a copy rebuilds rather than shares.
  var rebuiltFields = { pub: 1, parent: 1, doc: 1, children: 1, points: 1, box: 1, dead: 1,
                        collections: 1, owner: 1, stamp: 1,
                        bornRun: 1, savedIn: 1 };

  // Deep copy of a layer or item below a new parent, with new uuids.
  function cloneRecord(record, doc, parent) {
    var copy = {};
    for (var key in record) {
      if (hasOwn.call(record, key) && !hasOwn.call(rebuiltFields, key)) copy[key] = record[key];
    }
    copy.pub = null;
    copy.dead = false;
    copy.bornRun = state.run;
    copy.doc = doc;
    copy.parent = parent;
    if (isArt(record)) copy.uuid = String(state.nextUuid++);
    if (record.box) copy.box = record.box.slice(0);
    if (record.points) {
      copy.points = [];
      for (var i = 0; i < record.points.length; i++) {
        var p = record.points[i];
        var q = newPoint(copy, p.anchor, p.left, p.right, p.type);  // coordinates are never changed in place
        q.selection = p.selection;
        copy.points.push(q);
      }
    }
    if (record.children) {
      copy.children = [];
      for (var j = 0; j < record.children.length; j++)
        copy.children.push(cloneRecord(record.children[j], doc, copy));
    }
    return copy;
  }

  function markDead(record) {
    record.dead = true;
    var i;
    if (record.points) for (i = 0; i < record.points.length; i++) record.points[i].dead = true;
    if (record.children) for (i = 0; i < record.children.length; i++) markDead(record.children[i]);
  }

  function setDocument(record, doc) {
    touch(record);
    record.doc = doc;
    if (record.children)
      for (var i = 0; i < record.children.length; i++) setDocument(record.children[i], doc);
  }

  function pathOf(doc, record) {   // index path from the document down to a layer
    var path = [];
    for (var r = record; r && r !== doc; r = r.parent) path.unshift(indexOfRecord(r.parent.children, r));
    return path;
  }

  // What undo restores of each kind of record (arrays are copied).
  var savedFields = {
    Layer: ['parent', 'doc', 'name', 'visible', 'locked', 'children'],
    Artboard: ['name', 'rect'],
    PathItem: ['parent', 'doc', 'name', 'hidden', 'locked', 'matrix', 'closed', 'evenodd', 'guides',
               'clipping', 'filled', 'stroked', 'strokeWidth', 'points'],
    GroupItem: ['parent', 'doc', 'name', 'hidden', 'locked', 'matrix', 'clipped', 'children'],
    CompoundPathItem: ['parent', 'doc', 'name', 'hidden', 'locked', 'matrix', 'children'],
    PageItem: ['parent', 'doc', 'name', 'hidden', 'locked', 'matrix', 'box']
  };

  // Saves a record's state into the open transaction of its document before the first change
  // of this run (a path point saves its path). Records made by this run need nothing: undo
  // drops them. So a transaction costs what the run changed, not the size of the document.
  function touch(record) {
    var r = record.kind === 'PathPoint' ? record.owner : record;
    if (r.kind === 'Document' || r.bornRun === state.run) return;
    var doc = r.doc;
    if (doc.undoRun !== state.run) return;
    var transaction = doc.undo[doc.undo.length - 1];
    if (r.savedIn === transaction.id) return;
    r.savedIn = transaction.id;
    var names = savedFields[r.proto], values = [], points = null, i;
    for (i = 0; i < names.length; i++) {
      var value = r[names[i]];
      values.push(value instanceof ArrayType ? value.slice(0) : value);
    }
    if (r.points) {   // point coordinates are replaced, never changed in place
      points = [];
      for (i = 0; i < r.points.length; i++) {
        var p = r.points[i];
        points.push(p.anchor, p.left, p.right, p.type);
      }
    }
    transaction.records.push({ record: r, values: values, points: points });
  }

  function touchTree(record) {
    touch(record);
    if (record.children) for (var i = 0; i < record.children.length; i++) touchTree(record.children[i]);
  }

  // Every layer, item, path point and artboard of a document.
  function documentRecords(doc) {
    var out = [];
    function visit(r) {
      out.push(r);
      var i;
      if (r.points) for (i = 0; i < r.points.length; i++) out.push(r.points[i]);
      if (r.children) for (i = 0; i < r.children.length; i++) visit(r.children[i]);
    }
    for (var i = 0; i < doc.children.length; i++) visit(doc.children[i]);
    for (var j = 0; j < doc.artboards.length; j++) out.push(doc.artboards[j]);
    return out;
  }

  // Undoes a transaction in place: references to objects the run did not create stay valid;
  // what it created is invalid afterwards, what it removed is back.
  function restoreDocument(doc, transaction) {
    var before = documentRecords(doc), i, j;
    for (i = 0; i < transaction.records.length; i++) {
      var saved = transaction.records[i], r = saved.record, names = savedFields[r.proto];
      for (j = 0; j < names.length; j++) r[names[j]] = saved.values[j];
      if (saved.points) {
        for (j = 0; j < r.points.length; j++) {
          var p = r.points[j];
          p.anchor = saved.points[4 * j];
          p.left = saved.points[4 * j + 1];
          p.right = saved.points[4 * j + 2];
          p.type = saved.points[4 * j + 3];
        }
      }
    }
    doc.children = transaction.children;
    doc.artboards = transaction.artboards;
    doc.activeArtboard = transaction.activeArtboard;
    doc.activeLayer = transaction.activeLayer;
    doc.layerCounter = transaction.layerCounter;
    var after = documentRecords(doc), stamp = ++state.stamp;
    for (i = 0; i < after.length; i++) {
      after[i].stamp = stamp;
      after[i].dead = false;
    }
    for (i = 0; i < before.length; i++) if (before[i].stamp !== stamp) before[i].dead = true;
    state.rev++;
  }

  // ---------------------------------------------------------------- tree helpers

  function layerOf(record) {
    var r = record;
    while (r && r.kind !== 'Layer') r = r.parent;
    return r;
  }

  function requireEditable(container) {
    for (var r = layerOf(container); r && r.kind === 'Layer'; r = r.parent)
      if (r.locked || !r.visible) throw layerNotModifiable();
  }

  function insertChild(container, record, index) {
    touch(container);
    touch(record);
    // The paths of a compound path share their fill rule; a new one takes the others'.
    if (container.kind === 'CompoundPathItem' && container.children.length > 0)
      record.evenodd = container.children[0].evenodd;
    record.parent = container;
    container.children.splice(index, 0, record);
    state.rev++;
  }

  function detach(record) {
    touch(record.parent);
    touch(record);
    var list = record.parent.children;
    list.splice(indexOfRecord(list, record), 1);
    record.parent = null;
    state.rev++;
  }

  function isInside(record, ancestor) {
    for (var r = record; r; r = r.parent) if (r === ancestor) return true;
    return false;
  }

  // Page items below a list in stacking order (frontmost first), through layers and groups;
  // paths of compound paths only when intoCompounds.
  function collectArt(list, accept, intoCompounds, out) {
    for (var i = 0; i < list.length; i++) {
      var r = list[i];
      if (r.kind === 'Layer') { collectArt(r.children, accept, intoCompounds, out); continue; }
      if (accept(r)) out.push(r);
      if (r.kind === 'GroupItem' || (intoCompounds && r.kind === 'CompoundPathItem'))
        collectArt(r.children, accept, intoCompounds, out);
    }
    return out;
  }

  function any() { return true; }
  function ofKind(kind) { return function (r) { return r.kind === kind; }; }

  // Lists derived from the tree for collections; a collection recomputes its list only after
  // the structure changed (state.rev).
  function directOfKind(owner, kind) {   // direct children of one kind; null: page items
    var list = function () {
      var out = [];
      for (var i = 0; i < owner.children.length; i++) {
        var r = owner.children[i];
        if (kind === null ? r.kind !== 'Layer' : r.kind === kind) out.push(r);
      }
      return out;
    };
    list.derived = true;
    return list;
  }

  function allOfKind(owner, kind, intoCompounds) {
    var accept = kind === null ? any : ofKind(kind);
    var list = function () { return collectArt(owner.children, accept, intoCompounds, []); };
    list.derived = true;
    return list;
  }
