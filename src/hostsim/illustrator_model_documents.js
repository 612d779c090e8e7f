// Part of the simulated Illustrator's object model: layers, artboards, documents and the
// application. Joined after illustrator_model_items.js into one script whose parts share one
// closure.

  // ---------------------------------------------------------------- layers

  var LayerProto = prototypes.Layer = {};
  accessor(LayerProto, 'typename', function () { live(this); return 'Layer'; });
  accessor(LayerProto, 'parent', function () { return pub(live(this).parent); });
  accessor(LayerProto, 'name', function () { return live(this).name; }, function (value) {
    var r = live(this);
    change(r.doc, 'name');
    touch(r);
    r.name = String(value);
  });
  flag(LayerProto, 'visible', 'visible');
  flag(LayerProto, 'locked', 'locked');
  accessor(LayerProto, 'layers', function () { return layersOf(live(this)); });
  accessor(LayerProto, 'pageItems', function () { return pageItemsOf(live(this)); });
  accessor(LayerProto, 'pathItems', function () { return pathItemsOf(live(this)); });
  accessor(LayerProto, 'groupItems', function () { return groupItemsOf(live(this)); });
  accessor(LayerProto, 'compoundPathItems', function () { return compoundPathItemsOf(live(this)); });
  accessor(LayerProto, 'hasSelectedArtwork', function () {
    return collectArt(live(this).children, function (r) { return r.selected; }, false, []).length > 0;
  }, function (value) {
    var r = live(this), on = readBoolean(value);
    for (var i = 0; i < r.children.length; i++)
      if (r.children[i].kind !== 'Layer') r.children[i].selected = on;
  });
  method(LayerProto, 'remove', function () {
    var r = live(this), doc = r.doc;
    if (r.parent === doc && doc.children.length === 1) throw aiError(1200, 'A document must have at least one layer');
    change(doc, 'layer.remove');
    detach(r);
    markDead(r);
    if (isInside(doc.activeLayer, r) || doc.activeLayer.dead) doc.activeLayer = doc.children[0];
  });
  method(LayerProto, 'move', function (relativeObject, insertionLocation) {
    var r = live(this), rel = live(relativeObject);
    if (rel.doc !== r.doc && rel !== r.doc) throw badParameter();
    var where = readEnum(ElementPlacement, insertionLocation, ElementPlacement.PLACEBEFORE);
    var container, index;
    if (where === ElementPlacement.PLACEBEFORE || where === ElementPlacement.PLACEAFTER) {
      if (rel.kind !== 'Layer') throw badParameter();
      container = rel.parent;
      index = indexOfRecord(container.children, rel) + (where === ElementPlacement.PLACEAFTER ? 1 : 0);
    } else {
      if (rel.kind !== 'Layer' && rel.kind !== 'Document') throw badParameter();
      container = rel;
      index = where === ElementPlacement.PLACEATEND ? container.children.length : 0;
    }
    if (isInside(container, r)) throw badParameter();
    change(r.doc, 'move');
    if (r.parent === container && indexOfRecord(container.children, r) < index) index--;
    detach(r);
    insertChild(container, r, index);
    return pub(r);
  });

  // ---------------------------------------------------------------- artboards

  var ArtboardProto = prototypes.Artboard = {};
  accessor(ArtboardProto, 'typename', function () { live(this); return 'Artboard'; });
  accessor(ArtboardProto, 'name', function () { return live(this).name; }, function (value) {
    var r = live(this);
    change(r.doc, 'name');
    touch(r);
    r.name = String(value);
  });
  accessor(ArtboardProto, 'artboardRect', function () { return live(this).rect.slice(0); }, function (value) {
    var r = live(this), rect = readRect(value);
    if (rect[2] < rect[0] || rect[1] < rect[3]) throw badParameter();
    change(r.doc, 'artboardRect');
    touch(r);
    r.rect = rect;
  });

  function artboardsOf(doc) {
    return collection(doc, 'artboards', function () {
      return makeCollection('Artboards', function () { return doc.artboards; }, {
        add: function (artboardRect) {
          var rect = readRect(artboardRect);
          if (doc.artboards.length >= MAX_ARTBOARDS) throw badParameter();
          change(doc, 'artboards.add');
          var board = newArtboard(doc, 'Artboard ' + (doc.artboards.length + 1), rect);
          doc.artboards.push(board);
          return pub(board);
        },
        remove: function (index) {
          var i = readNumber(index);
          if (i < 0 || i >= doc.artboards.length || i !== floor(i)) throw noSuchElement();
          if (doc.artboards.length === 1) throw badParameter();
          change(doc, 'artboards.remove');
          doc.artboards[i].dead = true;
          doc.artboards.splice(i, 1);
          if (doc.activeArtboard >= doc.artboards.length) doc.activeArtboard = doc.artboards.length - 1;
        },
        getActiveArtboardIndex: function () { return doc.activeArtboard; },
        setActiveArtboardIndex: function (index) {
          var i = readNumber(index);
          if (i < 0 || i >= doc.artboards.length || i !== floor(i)) throw noSuchElement();
          doc.activeArtboard = i;
        }
      });
    });
  }

  // ---------------------------------------------------------------- documents

  function fileObject(path) {
    var slash = path.lastIndexOf('\\') >= 0 ? '\\' : '/';
    var cut = path.lastIndexOf(slash);
    var file = { fsName: path, fullName: path, name: cut >= 0 ? path.substring(cut + 1) : path,
                 path: cut >= 0 ? path.substring(0, cut) : '' };
    defineProperty(file, 'toString', { value: function () { return path; } });
    return file;
  }

  function selectionOf(doc) {
    if (doc.editingText !== null) {
      return { typename: 'TextRange', length: doc.editingText.length, contents: doc.editingText };
    }
    var items = collectArt(doc.children, function (r) { return r.selected; }, false, []);
    var out = [];
    for (var i = 0; i < items.length; i++) out.push(pub(items[i]));
    return out;
  }

  function setSelection(doc, value) {
    var items = [];
    if (value !== null && value !== undefined) {
      if (typeof value !== 'object') throw badParameter();
      var list = value._ ? [value] : value;
      for (var i = 0; i < list.length; i++) {
        var r = live(list[i]);
        if (!isArt(r) || r.doc !== doc) throw badParameter();
        items.push(r.parent && r.parent.kind === 'CompoundPathItem' ? r.parent : r);
      }
    }
    collectArt(doc.children, function (r) { r.selected = false; return false; }, true, []);
    for (var j = 0; j < items.length; j++) items[j].selected = true;
  }

  function activate(doc) {
    var at = indexOfRecord(state.docs, doc);
    state.docs.splice(at, 1);
    state.docs.unshift(doc);
  }

  function activeDocument() {
    if (state.docs.length === 0) throw noSuchElement();
    return state.docs[0];
  }

  function closeDocument(doc) {
    state.docs.splice(indexOfRecord(state.docs, doc), 1);
    for (var i = 0; i < doc.children.length; i++) markDead(doc.children[i]);
    for (var j = 0; j < doc.artboards.length; j++) doc.artboards[j].dead = true;
    doc.dead = true;
    state.rev++;
  }

  var DocumentProto = prototypes.Document = {};
  accessor(DocumentProto, 'typename', function () { live(this); return 'Document'; });
  accessor(DocumentProto, 'parent', function () { live(this); return app; });
  accessor(DocumentProto, 'name', function () { return live(this).name; });
  accessor(DocumentProto, 'fullName', function () {
    var doc = live(this);
    if (doc.file === null) throw noSuchElement();
    return fileObject(doc.file);
  });
  accessor(DocumentProto, 'path', function () {
    var doc = live(this);
    return doc.file === null ? '' : fileObject(fileObject(doc.file).path);
  });
  accessor(DocumentProto, 'saved', function () { return live(this).saved; }, function (value) {
    live(this).saved = readBoolean(value);
  });
  accessor(DocumentProto, 'scaleFactor', function () { return live(this).scaleFactor; });
  accessor(DocumentProto, 'rulerOrigin', function () {
    var doc = live(this);
    return [doc.rulerOrigin[0], doc.rulerOrigin[1]];
  }, function (value) {
    live(this).rulerOrigin = readPoint(value);
  });
  accessor(DocumentProto, 'documentColorSpace', function () { return live(this).colorSpace; });
  accessor(DocumentProto, 'width', function () {
    var rect = live(this).artboards[0].rect;
    return rect[2] - rect[0];
  });
  accessor(DocumentProto, 'height', function () {
    var rect = live(this).artboards[0].rect;
    return rect[1] - rect[3];
  });
  accessor(DocumentProto, 'layers', function () { return layersOf(live(this)); });
  accessor(DocumentProto, 'artboards', function () { return artboardsOf(live(this)); });
  accessor(DocumentProto, 'pageItems', function () { return pageItemsOf(live(this)); });
  accessor(DocumentProto, 'pathItems', function () { return pathItemsOf(live(this)); });
  accessor(DocumentProto, 'groupItems', function () { return groupItemsOf(live(this)); });
  accessor(DocumentProto, 'compoundPathItems', function () { return compoundPathItemsOf(live(this)); });
  accessor(DocumentProto, 'activeLayer', function () { return pub(live(this).activeLayer); }, function (value) {
    var doc = live(this), layer = live(value);
    if (layer.kind !== 'Layer' || layer.doc !== doc) throw badParameter();
    doc.activeLayer = layer;
  });
  accessor(DocumentProto, 'selection', function () { return selectionOf(live(this)); }, function (value) {
    setSelection(live(this), value);
  });
  function documentDefault(name, field, read) {
    accessor(DocumentProto, name, function () { return live(this)[field]; }, function (value) {
      live(this)[field] = read(value);
    });
  }
  documentDefault('defaultFilled', 'defaultFilled', readBoolean);
  documentDefault('defaultStroked', 'defaultStroked', readBoolean);
  documentDefault('defaultStrokeWidth', 'defaultStrokeWidth', readNumber);
  method(DocumentProto, 'activate', function () { activate(live(this)); });
  method(DocumentProto, 'close', function (saving) {
    var doc = live(this);
    readEnum(SaveOptions, saving, SaveOptions.PROMPTTOSAVECHANGES);
    fault('close');
    closeDocument(doc);
  });
  method(DocumentProto, 'getPageItemFromUuid', function (uuid) {
    var doc = live(this), text = String(uuid);
    var found = collectArt(doc.children, function (r) { return r.uuid === text; }, true, []);
    if (found.length === 0) throw noSuchElement();
    return pub(found[0]);
  });
  method(DocumentProto, 'convertCoordinate', function (coordinate, source, destination) {
    var doc = live(this), p = readPoint(coordinate);
    var from = readEnum(CoordinateSystem, source), to = readEnum(CoordinateSystem, destination);
    var rect = doc.artboards[doc.activeArtboard].rect;
    if (from === CoordinateSystem.ARTBOARDCOORDINATESYSTEM) p = [p[0] + rect[0], p[1] + rect[1]];
    if (to === CoordinateSystem.ARTBOARDCOORDINATESYSTEM) p = [p[0] - rect[0], p[1] - rect[1]];
    return p;
  });

  // ---------------------------------------------------------------- application

  var appRecord = { proto: 'Application', kind: 'Application', pub: null, dead: false };
  var ApplicationProto = prototypes.Application = {};
  var documents = makeCollection('Documents', function () { return state.docs; }, {
    add: function (documentColorSpace, width, height, numArtBoards) {
      var space = readEnum(DocumentColorSpace, documentColorSpace, DocumentColorSpace.RGB);
      var w = readNumber(width, 612), h = readNumber(height, 792);
      var boards = readNumber(numArtBoards, 1);
      if (w <= 0 || h <= 0 || boards < 1 || boards > MAX_ARTBOARDS) throw badParameter();
      fault('documents.add');
      var doc = newDocument(w, h);
      doc.colorSpace = space;
      for (var i = 1; i < boards; i++)
        doc.artboards.push(newArtboard(doc, 'Artboard ' + (i + 1), [i * (w + 20), h, i * (w + 20) + w, 0]));
      state.docs.unshift(doc);
      state.rev++;
      return pub(doc);
    }
  });

  accessor(ApplicationProto, 'typename', function () { return 'Application'; });
  accessor(ApplicationProto, 'version', function () { return state.version; });
  accessor(ApplicationProto, 'buildNumber', function () { return state.build; });
  accessor(ApplicationProto, 'name', function () { return state.name; });
  accessor(ApplicationProto, 'path', function () { return state.path; });
  accessor(ApplicationProto, 'locale', function () { return 'en_US'; });
  accessor(ApplicationProto, 'scriptingVersion', function () { return state.version; });
  accessor(ApplicationProto, 'documents', function () { return documents; });
  accessor(ApplicationProto, 'activeDocument', function () { return pub(activeDocument()); }, function (value) {
    var doc = live(value);
    if (doc.kind !== 'Document') throw badParameter();
    activate(doc);
  });
  accessor(ApplicationProto, 'selection', function () { return selectionOf(activeDocument()); }, function (value) {
    setSelection(activeDocument(), value);
  });
  accessor(ApplicationProto, 'coordinateSystem', function () { return state.coordinateSystem; }, function (value) {
    state.coordinateSystem = readEnum(CoordinateSystem, value);
  });
  accessor(ApplicationProto, 'userInteractionLevel', function () { return state.interaction; }, function (value) {
    state.interaction = readEnum(UserInteractionLevel, value);
  });
  method(ApplicationProto, 'getIdentityMatrix', function () { return makeMatrix(1, 0, 0, 1, 0, 0); });
  method(ApplicationProto, 'getTranslationMatrix', function (deltaX, deltaY) {
    var t = translation(deltaX, deltaY);
    return makeMatrix(1, 0, 0, 1, t.tx, t.ty);
  });
  method(ApplicationProto, 'getRotationMatrix', function (angle) {
    var r = rotation(angle === undefined ? 0 : angle);
    return makeMatrix(r.a, r.b, r.c, r.d, 0, 0);
  });
  method(ApplicationProto, 'getScaleMatrix', function (scaleX, scaleY) {
    var s = scaling(scaleX, scaleY);
    return makeMatrix(s.a, 0, 0, s.d, 0, 0);
  });
  method(ApplicationProto, 'concatenateMatrix', function (matrix, secondMatrix) {
    return compose(readMatrix(matrix), readMatrix(secondMatrix));
  });
  method(ApplicationProto, 'concatenateTranslationMatrix', function (matrix, deltaX, deltaY) {
    return compose(readMatrix(matrix), translation(deltaX, deltaY));
  });
  method(ApplicationProto, 'concatenateRotationMatrix', function (matrix, angle) {
    return compose(readMatrix(matrix), rotation(angle === undefined ? 0 : angle));
  });
  method(ApplicationProto, 'concatenateScaleMatrix', function (matrix, scaleX, scaleY) {
    return compose(readMatrix(matrix), scaling(scaleX, scaleY));
  });
  method(ApplicationProto, 'invertMatrix', function (matrix) {
    var m = readMatrix(matrix), det = m.a * m.d - m.b * m.c;
    if (det === 0) throw badParameter();
    var a = m.d / det, b = -m.b / det, c = -m.c / det, d = m.a / det;
    return makeMatrix(a, b, c, d, -(a * m.tx + c * m.ty), -(b * m.tx + d * m.ty));
  });
  method(ApplicationProto, 'isEqualMatrix', function (matrix, secondMatrix) {
    var m = readMatrix(matrix), n = readMatrix(secondMatrix);
    return m.a === n.a && m.b === n.b && m.c === n.c && m.d === n.d && m.tx === n.tx && m.ty === n.ty;
  });
  method(ApplicationProto, 'isSingularMatrix', function (matrix) {
    var m = readMatrix(matrix);
    return m.a * m.d - m.b * m.c === 0;
  });
  method(ApplicationProto, 'undo', function () {
    if (state.docs.length === 0) return;
    var doc = state.docs[0];
    if (doc.undo.length === 0) return;
    restoreDocument(doc, doc.undo.pop());
    doc.undoRun = -1;
  });

  var app = pub(appRecord);
