// Part of the simulated Illustrator's object model: collections, placement, page items,
// paths, groups and path points. Joined after illustrator_model_geometry.js into one script
// whose parts share one closure.

  // ---------------------------------------------------------------- collections

  function indexKey(key) {
    if (typeof key === 'number') return key >= 0 && key === floor(key) ? key : -1;
    if (typeof key === 'string' && key.length > 0 && key.length < 12) {
      var c = key.charCodeAt(0);
      if (c >= 48 && c <= 57) {
        var n = Number(key);
        if (n === floor(n) && String(n) === key) return n;
      }
    }
    return -1;
  }

  // A live collection: indexes, length and typename read the current list each time. source
  // returns the list: the owner's own array, or (source.derived) a new one to be kept until
  // the structure changes. The get trap is the hot path of every script that walks a
  // collection, so it does as little as possible.
  function makeCollection(typename, source, methods) {
    var derived = source.derived === true, rev = -1, items = null;
    function list() {
      if (!derived) return source();
      if (rev !== state.rev) {
        items = source();
        rev = state.rev;
      }
      return items;
    }
    var target = methods || {};
    target.index = function (item) {
      var i = indexOfRecord(list(), live(item));
      if (i < 0) throw noSuchElement();
      return i;
    };
    if (!target.getByName) {
      target.getByName = function (name) {
        var current = list(), text = String(name);
        for (var i = 0; i < current.length; i++) if (current[i].name === text) return pub(current[i]);
        throw noSuchElement();
      };
    }
    target.toString = function () { return '[' + typename + ']'; };
    return new ProxyType(target, {
      get: function (t, key) {
        if (typeof key === 'number' && key >= 0) {
          var all = derived ? (rev === state.rev ? items : list()) : source();
          if (key >= all.length || key % 1 !== 0) throw noSuchElement();
          var record = all[key];
          return record.pub || pub(record);
        }
        if (key === 'length') return (derived ? (rev === state.rev ? items : list()) : source()).length;
        var n = indexKey(key);
        if (n >= 0) {
          var current = list();
          if (n >= current.length) throw noSuchElement();
          return pub(current[n]);
        }
        if (key === 'typename') return typename;
        return t[key];
      },
      set: function (t, key, value) {
        if (indexKey(key) >= 0 || key === 'length' || key === 'typename') throw readOnly(String(key));
        t[key] = value;
        return true;
      },
      has: function (t, key) {
        var n = indexKey(key);
        if (n >= 0) return n < list().length;
        return key === 'length' || key === 'typename' || key in t;
      }
    });
  }

  // The collection object of an owner, made once (make(owner)) so that it stays ===.
  function collection(owner, key, make) {
    var all = owner.collections;
    if (all === undefined) all = owner.collections = {};
    var found = all[key];
    return found !== undefined ? found : (all[key] = make(owner));
  }

  // The container new art of a collection goes into.
  function artContainer(owner) {
    return owner.kind === 'Document' ? owner.activeLayer : owner;
  }

  function addArt(owner, record) {
    var container = artContainer(owner);
    if (container.kind === 'CompoundPathItem' && record.kind !== 'PathItem') throw badParameter();
    insertChild(container, record, 0);
    return pub(record);
  }

  function beginArt(owner, operation) {
    var container = artContainer(owner);
    if (container.dead) throw invalidObject();
    requireEditable(container);
    change(container.doc, operation);
    return container.doc;
  }

  function makePathItems(owner) {
    var list;
    if (owner.kind === 'Document') list = allOfKind(owner, 'PathItem', true);
    else if (owner.kind === 'CompoundPathItem') list = function () { return owner.children; };
    else list = directOfKind(owner, 'PathItem');
    return makeCollection('PathItems', list, {
      add: function () {
        var doc = beginArt(owner, 'pathItems.add');
        return addArt(owner, newItem('PathItem', doc));
      },
      rectangle: function (top, left, width, height, reversed) {
        var t = readNumber(top), l = readNumber(left), w = readNumber(width), h = readNumber(height);
        var doc = beginArt(owner, 'rectangle');
        var tl = fromUser(doc, [l, t]);
        var corners = [[tl[0], tl[1]], [tl[0] + w, tl[1]], [tl[0] + w, tl[1] - h], [tl[0], tl[1] - h]];
        if (reversed) corners = [corners[0], corners[3], corners[2], corners[1]];
        var path = newItem('PathItem', doc);
        for (var i = 0; i < 4; i++)
          path.points.push(newPoint(path, corners[i], corners[i].slice(0), corners[i].slice(0), 2));
        path.closed = true;
        return addArt(owner, path);
      },
      ellipse: function (top, left, width, height, reversed) {
        var t = readNumber(top, 100), l = readNumber(left, 100);
        var w = readNumber(width, 50), h = readNumber(height, 100);
        var doc = beginArt(owner, 'ellipse');
        var tl = fromUser(doc, [l, t]);
        var rx = w / 2, ry = h / 2, cx = tl[0] + rx, cy = tl[1] - ry, kx = KAPPA * rx, ky = KAPPA * ry;
        // Clockwise (y up): right, bottom, left, top; each entry anchor, in handle, out handle.
        var blueprint = [
          [[cx + rx, cy], [cx + rx, cy + ky], [cx + rx, cy - ky]],
          [[cx, cy - ry], [cx + kx, cy - ry], [cx - kx, cy - ry]],
          [[cx - rx, cy], [cx - rx, cy - ky], [cx - rx, cy + ky]],
          [[cx, cy + ry], [cx - kx, cy + ry], [cx + kx, cy + ry]]
        ];
        var path = newItem('PathItem', doc);
        for (var i = 0; i < 4; i++) {
          var s = reversed ? blueprint[(4 - i) % 4] : blueprint[i];
          var inHandle = reversed ? s[2] : s[1], outHandle = reversed ? s[1] : s[2];
          path.points.push(newPoint(path, s[0], inHandle, outHandle, 1));
        }
        path.closed = true;
        return addArt(owner, path);
      }
    });
  }

  // groupItems and compoundPathItems: the owner's items of one kind, with add() for an empty one.
  function makeKindItems(owner, kind, collectionName, operation) {
    var list = owner.kind === 'Document' ? allOfKind(owner, kind, false) : directOfKind(owner, kind);
    return makeCollection(collectionName, list, {
      add: function () {
        var doc = beginArt(owner, operation);
        return addArt(owner, newItem(kind, doc));
      }
    });
  }

  function makeGroupItems(owner) {
    return makeKindItems(owner, 'GroupItem', 'GroupItems', 'groupItems.add');
  }

  function makeCompoundPathItems(owner) {
    return makeKindItems(owner, 'CompoundPathItem', 'CompoundPathItems', 'compoundPathItems.add');
  }

  function makePageItems(owner) {
    var list = owner.kind === 'Layer' ? directOfKind(owner, null)
      : allOfKind(owner, null, false);
    return makeCollection('PageItems', list);
  }

  function makeLayers(owner) {
    var list = owner.kind === 'Document' ? function () { return owner.children; }
      : directOfKind(owner, 'Layer');
    return makeCollection('Layers', list, {
      add: function () {
        if (owner.dead) throw invalidObject();
        var doc = owner.kind === 'Document' ? owner : owner.doc;
        change(doc, 'layers.add');
        var layer = newLayer(doc, owner);
        insertChild(owner, layer, 0);
        doc.activeLayer = layer;
        return pub(layer);
      }
    });
  }

  function pathItemsOf(owner) { return collection(owner, 'pathItems', makePathItems); }
  function groupItemsOf(owner) { return collection(owner, 'groupItems', makeGroupItems); }
  function compoundPathItemsOf(owner) { return collection(owner, 'compoundPathItems', makeCompoundPathItems); }
  function pageItemsOf(owner) { return collection(owner, 'pageItems', makePageItems); }
  function layersOf(owner) { return collection(owner, 'layers', makeLayers); }

  // ---------------------------------------------------------------- property helpers

  function accessor(proto, name, get, set) {
    defineProperty(proto, name, {
      get: get,
      set: set || function () { throw readOnly(name); },
      enumerable: true
    });
  }
  function method(proto, name, fn) { defineProperty(proto, name, { value: fn }); }

  function flag(proto, name, field, operation) {
    accessor(proto, name, function () { return live(this)[field]; }, function (value) {
      var r = live(this);
      if (isArt(r)) requireEditable(r.parent);
      change(r.doc, operation || name);
      touch(r);
      r[field] = readBoolean(value);
    });
  }

  // ---------------------------------------------------------------- placement

  function isContainerFor(container, record) {
    if (container.kind === 'Layer' || container.kind === 'GroupItem') return true;
    return container.kind === 'CompoundPathItem' && record.kind === 'PathItem';
  }

  // Where duplicate/move puts an item: { container, index }.
  function placementTarget(record, relative, placement) {
    if (relative === undefined || relative === null) {
      if (placement !== undefined && placement !== null) throw badParameter();
      return { container: record.parent, index: indexOfRecord(record.parent.children, record) };
    }
    var rel = live(relative);
    var containerLike = rel.kind === 'Document' || rel.kind === 'Layer' || rel.kind === 'GroupItem' ||
      rel.kind === 'CompoundPathItem';
    var where = readEnum(ElementPlacement, placement,
      containerLike ? ElementPlacement.PLACEATBEGINNING : ElementPlacement.PLACEBEFORE);
    if (where === ElementPlacement.PLACEATBEGINNING || where === ElementPlacement.PLACEATEND ||
        where === ElementPlacement.INSIDE) {
      if (!containerLike) throw badParameter();
      var container = rel.kind === 'Document' ? rel.activeLayer : rel;
      if (!isContainerFor(container, record)) throw badParameter();
      return { container: container, index: where === ElementPlacement.PLACEATEND ? container.children.length : 0 };
    }
    if (!isArt(rel) && rel.kind !== 'Layer') throw badParameter();
    var parent = rel.parent;
    if (!parent || parent.kind === 'Document' || !isContainerFor(parent, record)) throw badParameter();
    var at = indexOfRecord(parent.children, rel);
    return { container: parent, index: where === ElementPlacement.PLACEBEFORE ? at : at + 1 };
  }

  // ---------------------------------------------------------------- page items

  var PageItemBase = {};
  prototypes.PageItem = createObject(PageItemBase);
  prototypes.PathItem = createObject(PageItemBase);
  prototypes.GroupItem = createObject(PageItemBase);
  prototypes.CompoundPathItem = createObject(PageItemBase);

  accessor(PageItemBase, 'typename', function () { return live(this).kind; });
  accessor(PageItemBase, 'parent', function () { return pub(live(this).parent); });
  accessor(PageItemBase, 'layer', function () { return pub(layerOf(live(this))); });
  accessor(PageItemBase, 'name', function () { return live(this).name; }, function (value) {
    var r = live(this);
    change(r.doc, 'name');
    touch(r);
    r.name = String(value);
  });
  accessor(PageItemBase, 'uuid', function () {
    var r = live(this);
    return state.uuids ? r.uuid : undefined;
  });
  flag(PageItemBase, 'hidden', 'hidden');
  flag(PageItemBase, 'locked', 'locked');
  accessor(PageItemBase, 'selected', function () { return live(this).selected; }, function (value) {
    var r = live(this);
    if (r.parent && r.parent.kind === 'CompoundPathItem') r = r.parent;
    r.selected = readBoolean(value);
  });
  accessor(PageItemBase, 'geometricBounds', function () { return userBounds(live(this), 'geometric'); });
  accessor(PageItemBase, 'visibleBounds', function () { return userBounds(live(this), 'visible'); });
  accessor(PageItemBase, 'controlBounds', function () { return userBounds(live(this), 'control'); });

  function moveBy(record, dx, dy, operation) {
    requireEditable(record.parent);
    change(record.doc, operation);
    touchTree(record);
    mapPoints(record, function (p) { return [p[0] + dx, p[1] + dy]; });
    accumulate(record, 1, 0, 0, 1, dx, dy);
  }

  accessor(PageItemBase, 'position', function () {
    var b = userBounds(live(this), 'geometric');
    return [b[0], b[1]];
  }, function (value) {
    var r = live(this), to = readPoint(value), b = userBounds(r, 'geometric');
    moveBy(r, to[0] - b[0], to[1] - b[1], 'translate');
  });
  accessor(PageItemBase, 'left', function () { return userBounds(live(this), 'visible')[0]; }, function (value) {
    var r = live(this);
    moveBy(r, readNumber(value) - userBounds(r, 'visible')[0], 0, 'translate');
  });
  accessor(PageItemBase, 'top', function () { return userBounds(live(this), 'visible')[1]; }, function (value) {
    var r = live(this);
    moveBy(r, 0, readNumber(value) - userBounds(r, 'visible')[1], 'translate');
  });
  accessor(PageItemBase, 'width', function () {
    var b = userBounds(live(this), 'geometric');
    return b[2] - b[0];
  });
  accessor(PageItemBase, 'height', function () {
    var b = userBounds(live(this), 'geometric');
    return b[1] - b[3];
  });
  accessor(PageItemBase, 'zOrderPosition', function () {
    var r = live(this);
    if (r.selected) throw aiError(1200, "an Illustrator error occurred: 1346458189 ('PARM')");
    return indexOfRecord(r.parent.children, r) + 1;
  });

  method(PageItemBase, 'duplicate', function (relativeObject, insertionLocation) {
    var r = live(this);
    var target = placementTarget(r, relativeObject, insertionLocation);
    var doc = target.container.doc;
    if (target.container.kind === 'GroupItem' && doc !== r.doc) throw badParameter();
    requireEditable(target.container);
    change(doc, 'duplicate');
    var copy = cloneRecord(r, doc, target.container);
    insertChild(target.container, copy, target.index);
    return pub(copy);
  });

  method(PageItemBase, 'move', function (relativeObject, insertionLocation) {
    var r = live(this);
    if (relativeObject === undefined || relativeObject === null) throw badParameter();
    var target = placementTarget(r, relativeObject, insertionLocation);
    if (isInside(target.container, r)) throw badParameter();
    requireEditable(r.parent);
    requireEditable(target.container);
    var doc = target.container.doc;
    change(r.doc, 'move');
    if (doc !== r.doc) change(doc, 'move');
    var index = target.index;
    if (r.parent === target.container && indexOfRecord(r.parent.children, r) < index) index--;
    detach(r);
    if (doc !== r.doc) setDocument(r, doc);
    insertChild(target.container, r, index);
    return pub(r);
  });

  method(PageItemBase, 'remove', function () {
    var r = live(this);
    requireEditable(r.parent);
    change(r.doc, 'remove');
    detach(r);
    markDead(r);
  });

  // transform() and resize(): the matrix about the chosen pivot, line widths scaled by percent.
  function transformItem(r, m, about, changePositions, changeLineWidths) {
    var pivot = readEnum(Transformation, about, Transformation.CENTER);
    var widths = changeLineWidths === undefined ? 0 : readNumber(changeLineWidths);
    requireEditable(r.parent);
    change(r.doc, 'transform');
    touchTree(r);
    if (changePositions !== false) applyMatrix(r, m, pivotOf(r, pivot));
    if (widths > 0 && widths !== 100) scaleStrokes(r, widths / 100);
  }

  method(PageItemBase, 'transform', function (transformationMatrix, changePositions, changeFillPatterns,
                                              changeFillGradients, changeStrokePattern, changeLineWidths,
                                              transformAbout) {
    transformItem(live(this), readMatrix(transformationMatrix), transformAbout, changePositions, changeLineWidths);
  });

  method(PageItemBase, 'translate', function (deltaX, deltaY) {
    var r = live(this);
    moveBy(r, readNumber(deltaX, 0), readNumber(deltaY, 0), 'translate');
  });

  method(PageItemBase, 'rotate', function (angle, changePositions, changeFillPatterns, changeFillGradients,
                                           changeStrokePattern, rotateAbout) {
    var r = live(this);
    var m = rotation(angle);
    var about = readEnum(Transformation, rotateAbout, Transformation.CENTER);
    requireEditable(r.parent);
    change(r.doc, 'transform');
    touchTree(r);
    if (changePositions !== false) applyMatrix(r, m, pivotOf(r, about));
  });

  method(PageItemBase, 'resize', function (scaleX, scaleY, changePositions, changeFillPatterns,
                                           changeFillGradients, changeStrokePattern, changeLineWidths,
                                           scaleAbout) {
    transformItem(live(this), scaling(scaleX, scaleY), scaleAbout, changePositions, changeLineWidths);
  });

  method(PageItemBase, 'zOrder', function (zOrderCmd) {
    var r = live(this);
    var how = readEnum(ZOrderMethod, zOrderCmd)._number;
    requireEditable(r.parent);
    change(r.doc, 'move');
    touch(r.parent);
    var list = r.parent.children, at = indexOfRecord(list, r);
    var to = how === 1 ? 0 : how === 4 ? list.length - 1 : how === 2 ? at - 1 : at + 1;
    if (to < 0) to = 0;
    if (to > list.length - 1) to = list.length - 1;
    list.splice(at, 1);
    list.splice(to, 0, r);
    state.rev++;
  });

  // Path items.
  var PathProto = prototypes.PathItem;
  flag(PathProto, 'closed', 'closed');
  flag(PathProto, 'guides', 'guides');
  flag(PathProto, 'clipping', 'clipping');
  flag(PathProto, 'filled', 'filled');
  flag(PathProto, 'stroked', 'stroked');
  accessor(PathProto, 'evenodd', function () { return live(this).evenodd; }, function (value) {
    var r = live(this);
    requireEditable(r.parent);
    change(r.doc, 'evenodd');
    var on = readBoolean(value);
    // The paths of a compound path share their fill rule.
    if (r.parent && r.parent.kind === 'CompoundPathItem') {
      for (var i = 0; i < r.parent.children.length; i++) {
        touch(r.parent.children[i]);
        r.parent.children[i].evenodd = on;
      }
    } else {
      touch(r);
      r.evenodd = on;
    }
  });
  accessor(PathProto, 'strokeWidth', function () { return live(this).strokeWidth; }, function (value) {
    var r = live(this);
    var width = readNumber(value);
    requireEditable(r.parent);
    change(r.doc, 'strokeWidth');
    touch(r);
    r.strokeWidth = width;
  });
  accessor(PathProto, 'area', function () { return pathArea(live(this)); });
  accessor(PathProto, 'pathPoints', function () {
    var owner = live(this);
    return collection(owner, 'pathPoints', function () {
      return makeCollection('PathPoints', function () { return owner.points; }, {
        add: function () {
          if (owner.dead) throw invalidObject();
          requireEditable(owner.parent);
          change(owner.doc, 'pathPoints.add');
          touch(owner);
          var zero = fromUser(owner.doc, [0, 0]);
          var point = newPoint(owner, zero, zero.slice(0), zero.slice(0), 2);
          owner.points.push(point);
          return pub(point);
        },
        removeAll: function () {
          if (owner.dead) throw invalidObject();
          requireEditable(owner.parent);
          change(owner.doc, 'pathPoints.remove');
          touch(owner);
          for (var i = 0; i < owner.points.length; i++) owner.points[i].dead = true;
          owner.points = [];
        },
        getByName: function () { throw noSuchElement(); }
      });
    });
  });
  method(PathProto, 'setEntirePath', function (pathPoints) {
    var r = live(this);
    if (pathPoints === null || typeof pathPoints !== 'object') throw badParameter();
    var anchors = [];
    for (var i = 0; i < pathPoints.length; i++) anchors.push(fromUser(r.doc, readPoint(pathPoints[i])));
    requireEditable(r.parent);
    change(r.doc, 'setEntirePath');
    touch(r);
    for (var j = 0; j < r.points.length; j++) r.points[j].dead = true;
    r.points = [];
    for (var k = 0; k < anchors.length; k++)
      r.points.push(newPoint(r, anchors[k], anchors[k].slice(0), anchors[k].slice(0), 2));
  });

  // Groups and compound paths.
  accessor(prototypes.GroupItem, 'pageItems', function () { return pageItemsOf(live(this)); });
  accessor(prototypes.GroupItem, 'pathItems', function () { return pathItemsOf(live(this)); });
  accessor(prototypes.GroupItem, 'groupItems', function () { return groupItemsOf(live(this)); });
  accessor(prototypes.GroupItem, 'compoundPathItems', function () { return compoundPathItemsOf(live(this)); });
  flag(prototypes.GroupItem, 'clipped', 'clipped');
  accessor(prototypes.CompoundPathItem, 'pathItems', function () { return pathItemsOf(live(this)); });

  // ---------------------------------------------------------------- path points

  var PointProto = prototypes.PathPoint = {};
  accessor(PointProto, 'typename', function () { live(this); return 'PathPoint'; });
  accessor(PointProto, 'parent', function () { return pub(live(this).owner); });

  function pointCoordinate(name, field) {
    accessor(PointProto, name, function () {
      var p = live(this), at = p[field];
      // Document coordinates, the usual case, without a call per coordinate.
      if (state.coordinateSystem === CoordinateSystem.DOCUMENTCOORDINATESYSTEM) return [at[0], at[1]];
      return toUser(p.owner.doc, at);
    }, function (value) {
      var p = live(this);
      var at = fromUser(p.owner.doc, readPoint(value));
      requireEditable(p.owner.parent);
      change(p.owner.doc, 'pathPoint');
      touch(p);
      p[field] = at;
    });
  }
  pointCoordinate('anchor', 'anchor');
  pointCoordinate('leftDirection', 'left');
  pointCoordinate('rightDirection', 'right');
  accessor(PointProto, 'pointType', function () {
    return PointType._byNumber[live(this).type];
  }, function (value) {
    var p = live(this);
    var type = readEnum(PointType, value);
    requireEditable(p.owner.parent);
    change(p.owner.doc, 'pathPoint');
    touch(p);
    p.type = type._number;
  });
  accessor(PointProto, 'selected', function () {
    return PathPointSelection._byNumber[live(this).selection];
  }, function (value) {
    live(this).selection = readEnum(PathPointSelection, value)._number;
  });
  method(PointProto, 'remove', function () {
    var p = live(this), owner = p.owner;
    requireEditable(owner.parent);
    change(owner.doc, 'pathPoints.remove');
    touch(owner);
    owner.points.splice(indexOfRecord(owner.points, p), 1);
    p.dead = true;
  });
