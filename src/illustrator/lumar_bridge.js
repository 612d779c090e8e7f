// Lumar's bridge inside Illustrator. The program sends this whole text followed by one call,
// lumarBridge("<action>",<request or null>); the call's value is the reply, a JSON text of one
// object. Written for ExtendScript, which is ECMAScript 3: no JSON object, no ES5 array or
// string helpers, no Object.keys, no bind, no Date.now. Keeps no state between calls.
//
// Units are Illustrator points in document coordinates (y grows upward). Texts are written
// without Turkish letters where Illustrator's own fonts and logs may mangle them; the few with
// Turkish letters use \u escapes so the source stays ASCII.
function lumarBridge(action, request) {
  var toText = Object.prototype.toString;

  function fail(message) {
    throw new Error(message);
  }

  function messageOf(error) {
    if (error !== null && typeof error === 'object' && error.message !== undefined &&
        error.message !== null) {
      return String(error.message);
    }
    return String(error);
  }

  function hex4(code) {
    var digits = code.toString(16);
    while (digits.length < 4) digits = '0' + digits;
    return digits;
  }

  function escapeCharacter(character) {
    if (character === '"') return '\\"';
    if (character === '\\') return '\\\\';
    return '\\u' + hex4(character.charCodeAt(0));
  }

  var needsEscape = /["\\\u0000-\u001f\u007f-\uffff]/;
  var escapeAll = /["\\\u0000-\u001f\u007f-\uffff]/g;

  // A JSON string in printable ASCII: quote and reverse solidus escaped, every other UTF-16
  // code unit outside U+0020..U+007E as a lower-case \u escape, an unpaired surrogate too. The
  // reply then passes every conversion between here and the program (the engine's string type,
  // COM's) unchanged, and the export compares the same text.
  function quote(text) {
    var value = String(text);
    if (!needsEscape.test(value)) return '"' + value + '"';
    return '"' + value.replace(escapeAll, escapeCharacter) + '"';
  }

  // Long texts are joined in runs of at most RUN pieces, and the runs likewise. Engines may
  // join a long array a few thousand pieces at a time, copying everything joined so far each
  // time, which grows with the square of the length; in runs each character is copied a few
  // times only.
  var RUN = 1024;

  function joinAll(pieces, separator) {
    var list = pieces;
    while (list.length > RUN) {
      var runs = [];
      for (var i = 0; i < list.length; i += RUN) runs.push(list.slice(i, i + RUN).join(separator));
      list = runs;
    }
    return list.join(separator);
  }

  // out holds the pieces of the current run, out.runs the runs joined so far.
  function closeRun(out) {
    out.runs.push(out.join(''));
    out.length = 0;
  }

  // A finite number as JSON text (x - x is 0 exactly when x is finite).
  function numberText(value) {
    if (value - value !== 0) fail('Gecersiz sayisal deger.');
    return String(value);
  }

  // The points of a path as readArt lists them: per point the anchor, left and right handle,
  // each a pair of numbers. They make up most of a snapshot, so the writer puts out each point
  // in one step rather than element by element; the text is the same.
  function PathPoints(list) {
    this.list = list;
  }

  function writePathPoints(list, out) {
    out.push('[');
    for (var i = 0; i < list.length; i++) {
      var point = list[i], a = point[0], l = point[1], r = point[2];
      out.push(i > 0 ? ',[[' : '[[', numberText(a[0]), ',', numberText(a[1]), '],[', numberText(l[0]), ',',
               numberText(l[1]), '],[', numberText(r[0]), ',', numberText(r[1]), ']]');
      if (out.length >= RUN) closeRun(out);
    }
    out.push(']');
  }

  // Appends value to out (see closeRun), closing a run once it has RUN pieces at the end of an
  // element or a member. Object members come out in the order they were created.
  function write(value, out) {
    var i, first, key;
    if (value === null || value === undefined) {
      out.push('null');
    } else if (typeof value === 'boolean') {
      out.push(value ? 'true' : 'false');
    } else if (typeof value === 'number') {
      out.push(numberText(value));
    } else if (typeof value === 'string') {
      out.push(quote(value));
    } else if (value instanceof PathPoints) {
      writePathPoints(value.list, out);
    } else if (toText.call(value) === '[object Array]') {
      out.push('[');
      for (i = 0; i < value.length; i++) {
        if (i > 0) out.push(',');
        write(value[i], out);
        if (out.length >= RUN) closeRun(out);
      }
      out.push(']');
    } else {
      out.push('{');
      first = true;
      for (key in value) {
        if (!value.hasOwnProperty(key)) continue;
        if (!first) out.push(',');
        first = false;
        out.push(quote(key), ':');
        write(value[key], out);
        if (out.length >= RUN) closeRun(out);
      }
      out.push('}');
    }
  }

  function json(value) {
    var out = [];
    out.runs = [];
    write(value, out);
    closeRun(out);
    return joinAll(out.runs, '');
  }

  // quote() of a text that json() wrote: every string in it went through quote(), so it holds
  // no control character or line separator and only quotation marks and reverse solidi need
  // escaping. Split and join instead of a regular expression, which some engines run
  // character by character over the whole snapshot.
  function quoteJson(text) {
    return '"' + joinAll(joinAll(text.split('\\'), '\\\\').split('"'), '\\"') + '"';
  }

  // Unary plus is Number() without a call, which counts at thousands of points.
  function pair(point) {
    return [+point[0], +point[1]];
  }

  function quad(rect) {
    return [+rect[0], +rect[1], +rect[2], +rect[3]];
  }

  function isDocument(object) {
    return object.typename === 'Document';
  }

  // The item's unique id as text; '' when it has none (Illustrator before 24).
  function uniqueId(item) {
    var id;
    try {
      id = item.uuid;
    } catch (noId) {
      return '';
    }
    return id === undefined || id === null ? '' : String(id);
  }

  // The item's unique id, or the steps from the item up to its document. A step is
  // [type name, position, name]; a layer's position counts the earlier layers of the same
  // name under the same parent, any other object's is its index among the parent's page items
  // (path items inside a compound path). Never uses zOrderPosition, which fails on selected
  // paths in some Illustrator versions.
  function locator(item, doc) {
    var id = uniqueId(item);
    if (id !== '') return id;

    var steps = [];
    var current = item;
    while (!isDocument(current)) {
      var parent = current.parent;
      if (!parent) fail('Kaynak nesnenin \u00fcst \u00f6\u011fesi bulunamad\u0131.');
      var type = String(current.typename);
      var name = String(current.name);
      var position = -1;
      var k;
      if (type === 'Layer') {
        var layers = parent.layers;
        var same = 0;
        for (k = 0; k < layers.length; k++) {
          var layer = layers[k];
          if (layer === current) {
            position = same;
            break;
          }
          if (String(layer.name) === name) same++;
        }
      } else {
        var siblings = parent.typename === 'CompoundPathItem' ? parent.pathItems : parent.pageItems;
        for (k = 0; k < siblings.length; k++) {
          if (siblings[k] === current) {
            position = k;
            break;
          }
        }
      }
      if (position < 0) fail('Kaynak nesne \u00fcst \u00f6\u011fesinde bulunamad\u0131.');
      steps.push([type, position, name]);
      current = parent;
    }
    if (current !== doc) fail('Nesnenin kaynak belgesi belirlenemedi.');
    return steps;
  }

  // A group's own children: its page items may list deeper items too.
  function directItems(group) {
    var all = group.pageItems;
    var out = [];
    for (var i = 0; i < all.length; i++) {
      var child = all[i];
      if (child.parent === group) out.push(child);
    }
    return out;
  }

  function readPoints(item) {
    var points = item.pathPoints;
    var count = points.length;
    var list = [];
    for (var i = 0; i < count; i++) {
      var point = points[i];
      list.push([pair(point.anchor), pair(point.leftDirection), pair(point.rightDirection)]);
    }
    return new PathPoints(list);
  }

  // Whether the art read from an item encloses an area somewhere (lines alone do not).
  function hasArea(art) {
    if (art.kind === 'path') return true;
    if (art.kind === 'line') return false;
    for (var i = 0; i < art.children.length; i++) if (hasArea(art.children[i])) return true;
    return false;
  }

  // The outline of an item: a closed path, a compound path or a group of such, as a plain
  // object; null for a group inside another that holds nothing to read. With carry, open
  // paths and text inside a selected group travel with the group's copy (engraving marks,
  // labels): an open path is read as a line, which the part keeps clear of its neighbours
  // like its outline, and text travels unread.
  function readArt(item, depth, carry) {
    var i, children, art;
    if (depth > 32) fail('Grup derinligi siniri asildi.');
    if (item.hidden || item.locked) fail('Gizli veya kilitli nesne.');
    var type = String(item.typename);
    var marks = carry && depth > 0;
    if (marks && type === 'TextFrame') return null;
    if (type === 'PathItem') {
      if (marks && !item.closed && !item.clipping) return item.guides ? null : { kind: 'line', points: readPoints(item) };
      if (!item.closed || item.guides || item.clipping) {
        fail('Yol kapali olmali ve kilavuz ya da kirpma yolu olmamali.');
      }
      return { kind: 'path', evenodd: item.evenodd ? true : false, points: readPoints(item) };
    }
    if (type === 'CompoundPathItem') {
      var paths = item.pathItems;
      var lines = [];
      children = [];
      for (i = 0; i < paths.length; i++) {
        // Open sub-paths are marks only where the compound itself lies inside a selected group.
        art = readArt(paths[i], depth + 1, marks);
        if (art === null) continue;
        if (art.kind === 'line') lines.push(art);
        else children.push(art);
      }
      if (children.length === 0 && lines.length === 0) fail('Bilesik yol bos.');
      if (lines.length === 0) return { kind: 'compound', children: children };
      if (children.length > 0) lines.unshift({ kind: 'compound', children: children });
      return { kind: 'group', children: lines };
    }
    if (type === 'GroupItem') {
      if (item.clipped) fail('Kirpma maskeli grup.');
      var members = directItems(item);
      children = [];
      for (i = 0; i < members.length; i++) {
        art = readArt(members[i], depth + 1, carry);
        if (art !== null) children.push(art);
      }
      // A group inside the drawing that holds nothing to read (or only such groups) adds nothing.
      if (children.length === 0 && depth > 0) return null;
      if (children.length === 0 && members.length === 0) fail('Grup bos.');
      if (depth === 0 && (children.length === 0 || !hasArea({ children: children }))) fail('Grupta kapali yol yok.');
      return { kind: 'group', children: children };
    }
    fail('Desteklenmeyen nesne: ' + type);
  }

  // The selected items by unique id, so that looking for a selected ancestor does not compare
  // it with every selected item (which grows with the square of the selection); items without
  // an id are compared one by one.
  function selectionIndex(selection) {
    var index = { ids: {}, others: [] };
    for (var i = 0; i < selection.length; i++) {
      var id = uniqueId(selection[i]);
      if (id === '') index.others.push(selection[i]);
      else index.ids['#' + id] = true;
    }
    return index;
  }

  function isSelected(object, index) {
    var id = uniqueId(object);
    if (id !== '') return index.ids['#' + id] === true;
    for (var i = 0; i < index.others.length; i++) {
      if (index.others[i] === object) return true;
    }
    return false;
  }

  // An item is read as part of a selected ancestor rather than on its own. Layers are never
  // in the selection, so only groups and compound paths on the way up are compared.
  function hasSelectedAncestor(item, index) {
    var current = item.parent;
    while (current && !isDocument(current)) {
      var type = current.typename;
      if (type !== 'Layer' && isSelected(current, index)) return true;
      current = current.parent;
    }
    return false;
  }

  // The selection as a snapshot object, with the selected items in a parallel list.
  function capture(doc, carry) {
    var factor;
    try {
      factor = doc.scaleFactor;
    } catch (noFactor) {
      factor = undefined;
    }
    if (factor !== undefined && factor !== null && Number(factor) !== 1) {
      fail('Buyuk tuval henuz desteklenmiyor.');
    }
    // While text is being edited the selection is a TextRange (with a length, the number of
    // characters), not an array of items.
    var selection = doc.selection;
    if (!selection || typeof selection !== 'object' || selection.typename !== undefined || !selection.length) {
      fail("Illustrator'da kapali vektorleri secin.");
    }

    var parts = [];
    var items = [];
    var selected = selectionIndex(selection);
    for (var i = 0; i < selection.length; i++) {
      var item = selection[i];
      if (hasSelectedAncestor(item, selected)) continue;
      var name = String(item.name);
      if (name === '') name = 'Parca ' + (i + 1);
      var key, geometry;
      try {
        key = locator(item, doc);
        geometry = readArt(item, 0, carry);
      } catch (inner) {
        fail(name + ' - ' + messageOf(inner));
      }
      parts.push({ name: name, key: key, geometry: geometry });
      items.push(item);
    }
    if (parts.length === 0) fail('Secimde islenebilir nesne yok.');

    var board = doc.artboards.getActiveArtboardIndex();
    var rect = quad(doc.artboards[board].artboardRect);
    var path;
    try {
      path = String(doc.fullName.fsName);
    } catch (unsaved) {
      path = '';
    }
    return {
      snapshot: { document: String(doc.name), path: path, board: Number(board), rect: rect, parts: parts },
      items: items
    };
  }

  // The first path point of an item at any depth (a group may begin with text or an empty
  // group), to see where a transformation took it; null when it has none.
  function firstAnchor(item) {
    var type = String(item.typename);
    var i, found, members;
    if (type === 'PathItem') return item.pathPoints.length > 0 ? pair(item.pathPoints[0].anchor) : null;
    if (type === 'CompoundPathItem') members = item.pathItems;
    else if (type === 'GroupItem') members = directItems(item);
    else return null;
    for (i = 0; i < members.length; i++) {
      found = firstAnchor(members[i]);
      if (found !== null) return found;
    }
    return null;
  }

  function referenceAnchor(item) {
    var anchor = firstAnchor(item);
    if (anchor === null) fail('Kopyada yol noktasi yok.');
    return anchor;
  }

  // Selected items stay selected in their copies; a copy left selected would be read as a
  // part of the next job.
  function deselectCopy(copy) {
    var i, inner;
    copy.selected = false;
    if (copy.typename === 'GroupItem') {
      inner = copy.pageItems;
      for (i = 0; i < inner.length; i++) if (inner[i].selected) inner[i].selected = false;
    }
  }

  function exportNest(doc, job) {
    var captured = capture(doc, job.carry === true);
    if (json(captured.snapshot) !== String(job.snapshot)) {
      fail('Kaynak belge, calisma yuzeyi veya secim degisti. Secimi yeniden okuyun.');
    }
    var width = Number(job.width);
    var height = Number(job.height);
    var rect = captured.snapshot.rect;
    var x = rect[2] + 20 * 72 / 25.4;
    var y = rect[1] - height;
    var placements = job.placements;
    var previous = doc.activeLayer;
    var layer = null;
    var reply;
    try {
      layer = doc.layers.add();
      layer.name = String(job.layer);
      // Sheet k lies to the right of sheet k - 1, the spacing between them.
      var sheets = job.sheets === undefined ? 1 : Number(job.sheets);
      var pitch = width + Number(job.spacing === undefined ? 0 : job.spacing);
      for (var k = 0; k < sheets; k++) {
        var frame = layer.pathItems.rectangle(y + height, x + k * pitch, width, height);
        frame.name = 'LEVHA_' + (k + 1);
        frame.filled = false;
        frame.stroked = true;
      }
      for (var i = 0; i < placements.length; i++) {
        var placement = placements[i];
        var sheetX = x + (placement.sheet === undefined ? 0 : Number(placement.sheet)) * pitch;
        var copy = captured.items[placement.index].duplicate(layer, ElementPlacement.PLACEATEND);
        deselectCopy(copy);
        var theta = Number(placement.angle) * Math.PI / 180;
        var c = Math.cos(theta);
        var s = Math.sin(theta);
        var ox = Number(placement.ox);
        var oy = Number(placement.oy);
        var matrix = app.getIdentityMatrix();
        matrix.mValueA = c;
        matrix.mValueB = s;
        matrix.mValueC = -s;
        matrix.mValueD = c;
        matrix.mValueTX = sheetX + Number(placement.x) - (c * ox - s * oy);
        matrix.mValueTY = y + Number(placement.y) - (s * ox + c * oy);
        var before = s !== 0 ? referenceAnchor(copy) : null;
        copy.transform(matrix, true, true, true, true, 100, Transformation.DOCUMENTORIGIN);
        if (before !== null) {
          // DOCUMENTORIGIN is the ruler origin, which the user may have moved away from the
          // origin of the coordinates: where the rotation pivoted shows as a shift, taken back.
          var after = referenceAnchor(copy);
          var dx = c * before[0] - s * before[1] + matrix.mValueTX - after[0];
          var dy = s * before[0] + c * before[1] + matrix.mValueTY - after[1];
          if (Math.abs(dx) > 1e-9 || Math.abs(dy) > 1e-9) copy.translate(dx, dy);
        }
      }
      doc.activeLayer = previous;
      reply = { layer: String(layer.name), count: placements.length };
    } catch (failure) {
      var message = messageOf(failure);
      if (layer !== null) {
        try {
          layer.remove();
        } catch (cleanup) {
          message += ' Temizleme hatasi: ' + messageOf(cleanup);
        }
      }
      try {
        doc.activeLayer = previous;
      } catch (ignored) {
        // The failure text already says what went wrong.
      }
      fail(message);
    }
    return reply;
  }

  var savedSystem;
  var switched = false;
  try {
    if (action === 'probe') {
      return json({ version: String(app.version), build: String(app.buildNumber) });
    }
    if (app.documents.length === 0) fail("Illustrator'da acik belge yok.");
    savedSystem = app.coordinateSystem;
    switched = true;
    app.coordinateSystem = CoordinateSystem.DOCUMENTCOORDINATESYSTEM;
    var doc = app.activeDocument;
    // What json({ snapshot: text }) writes, with the snapshot quoted the fast way.
    if (action === 'read') {
      var carry = request !== null && request !== undefined && request.carry === true;
      return '{"snapshot":' + quoteJson(json(capture(doc, carry).snapshot)) + '}';
    }
    if (action === 'export') return json(exportNest(doc, request));
    fail('Bilinmeyen Illustrator islemi.');
  } catch (error) {
    return json({ error: messageOf(error) });
  } finally {
    if (switched) {
      try {
        app.coordinateSystem = savedSystem;
      } catch (notRestored) {
        // Nothing more can be done from inside the script.
      }
    }
  }
}
