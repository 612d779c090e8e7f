// Part of the simulated Illustrator's object model: coordinates, bounds, areas,
// transformations and matrices. Joined after illustrator_model.js into one script whose parts
// share one closure.

  // ---------------------------------------------------------------- coordinates and numbers

  function origin(doc) {
    if (state.coordinateSystem === CoordinateSystem.ARTBOARDCOORDINATESYSTEM) {
      var rect = doc.artboards[doc.activeArtboard].rect;
      return [rect[0], rect[1]];
    }
    return [0, 0];
  }
  function toUser(doc, p) { var o = origin(doc); return [p[0] - o[0], p[1] - o[1]]; }
  function fromUser(doc, p) { var o = origin(doc); return [p[0] + o[0], p[1] + o[1]]; }

  function readNumber(value, fallback) {
    if (value === undefined && fallback !== undefined) return fallback;
    var number = typeof value === 'number' ? value : Number(value);
    if (value === null || value === '' || !finite(number)) throw badParameter();
    return number;
  }

  function readPoint(value) {
    if (value === null || typeof value !== 'object') throw badParameter();
    return [readNumber(value[0]), readNumber(value[1])];
  }

  function readRect(value) {
    if (value === null || typeof value !== 'object') throw badParameter();
    return [readNumber(value[0]), readNumber(value[1]), readNumber(value[2]), readNumber(value[3])];
  }

  function readBoolean(value) { return !!value; }

  // ---------------------------------------------------------------- geometry

  function emptyBox() { return { left: Infinity, top: -Infinity, right: -Infinity, bottom: Infinity }; }
  function addToBox(box, x, y) {
    if (x < box.left) box.left = x;
    if (x > box.right) box.right = x;
    if (y > box.top) box.top = y;
    if (y < box.bottom) box.bottom = y;
  }
  function boxIsEmpty(box) { return box.left > box.right; }

  function cubicAt(a, b, c, d, t) {
    var u = 1 - t;
    return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
  }

  // Parameters in (0, 1) where one coordinate of a cubic has an extremum.
  function cubicExtrema(a, b, c, d) {
    var qa = -a + 3 * b - 3 * c + d, qb = 2 * (a - 2 * b + c), qc = b - a;
    var roots = [];
    if (abs(qa) < 1e-12) {
      if (abs(qb) > 1e-12) roots.push(-qc / qb);
    } else {
      var disc = qb * qb - 4 * qa * qc;
      if (disc >= 0) {
        var s = sqrt(disc);
        roots.push((-qb + s) / (2 * qa), (-qb - s) / (2 * qa));
      }
    }
    var out = [];
    for (var i = 0; i < roots.length; i++) if (roots[i] > 0 && roots[i] < 1) out.push(roots[i]);
    return out;
  }

  function addSegment(box, p, q) {
    var a = p.anchor, b = p.right, c = q.left, d = q.anchor;
    addToBox(box, d[0], d[1]);
    var ts = cubicExtrema(a[0], b[0], c[0], d[0]).concat(cubicExtrema(a[1], b[1], c[1], d[1]));
    for (var i = 0; i < ts.length; i++)
      addToBox(box, cubicAt(a[0], b[0], c[0], d[0], ts[i]), cubicAt(a[1], b[1], c[1], d[1], ts[i]));
  }

  // kind: 'geometric' (the curve), 'visible' (plus half the stroke), 'control' (plus handles).
  function boundsOf(record, kind, box) {
    var i;
    if (record.kind === 'PathItem') {
      var pts = record.points, n = pts.length;
      if (n === 0) return box;
      var own = emptyBox();
      for (i = 0; i < n; i++) {
        addToBox(own, pts[i].anchor[0], pts[i].anchor[1]);
        if (kind === 'control') {
          addToBox(own, pts[i].left[0], pts[i].left[1]);
          addToBox(own, pts[i].right[0], pts[i].right[1]);
        }
      }
      if (kind !== 'control') {
        for (i = 0; i + 1 < n; i++) addSegment(own, pts[i], pts[i + 1]);
        if (record.closed && n > 1) addSegment(own, pts[n - 1], pts[0]);
      }
      var grow = kind === 'visible' && record.stroked ? record.strokeWidth / 2 : 0;
      addToBox(box, own.left - grow, own.top + grow);
      addToBox(box, own.right + grow, own.bottom - grow);
      return box;
    }
    if (record.box) {
      addToBox(box, record.box[0], record.box[1]);
      addToBox(box, record.box[2], record.box[3]);
      return box;
    }
    if (record.kind === 'GroupItem' && record.clipped) {
      for (i = 0; i < record.children.length; i++)
        if (record.children[i].clipping) return boundsOf(record.children[i], 'geometric', box);
    }
    for (i = 0; i < record.children.length; i++) boundsOf(record.children[i], kind, box);
    return box;
  }

  function userBounds(record, kind) {
    var box = boundsOf(record, kind, emptyBox());
    if (boxIsEmpty(box)) return [0, 0, 0, 0];
    var topLeft = toUser(record.doc, [box.left, box.top]);
    var bottomRight = toUser(record.doc, [box.right, box.bottom]);
    return [topLeft[0], topLeft[1], bottomRight[0], bottomRight[1]];
  }

  // Signed area of a closed chain of cubics (Green's theorem, 3-point Gauss-Legendre: exact
  // for the degree-5 integrand), negated so that counter-clockwise paths are negative.
  var GAUSS_T = [0.5 - 0.3872983346207417, 0.5, 0.5 + 0.3872983346207417];
  var GAUSS_W = [5 / 18, 8 / 18, 5 / 18];
  function pathArea(record) {
    var pts = record.points, n = pts.length, sum = 0;
    if (n < 2) return 0;
    for (var i = 0; i < n; i++) {
      var p = pts[i], q = pts[(i + 1) % n];
      var ax = p.anchor[0], bx = p.right[0], cx = q.left[0], dx = q.anchor[0];
      var ay = p.anchor[1], by = p.right[1], cy = q.left[1], dy = q.anchor[1];
      for (var k = 0; k < 3; k++) {
        var t = GAUSS_T[k], u = 1 - t;
        var x = cubicAt(ax, bx, cx, dx, t), y = cubicAt(ay, by, cy, dy, t);
        var dxdt = 3 * (u * u * (bx - ax) + 2 * u * t * (cx - bx) + t * t * (dx - cx));
        var dydt = 3 * (u * u * (by - ay) + 2 * u * t * (cy - by) + t * t * (dy - cy));
        sum += GAUSS_W[k] * (x * dydt - y * dxdt);
      }
    }
    return -sum / 2;
  }

  function mapPoints(record, map) {
    var i;
    if (record.points) {
      for (i = 0; i < record.points.length; i++) {
        var p = record.points[i];
        p.anchor = map(p.anchor);
        p.left = map(p.left);
        p.right = map(p.right);
      }
    } else if (record.box) {
      var corners = [map([record.box[0], record.box[1]]), map([record.box[2], record.box[1]]),
                     map([record.box[2], record.box[3]]), map([record.box[0], record.box[3]])];
      var box = emptyBox();
      for (i = 0; i < 4; i++) addToBox(box, corners[i][0], corners[i][1]);
      record.box = [box.left, box.top, box.right, box.bottom];
    } else {
      for (i = 0; i < record.children.length; i++) mapPoints(record.children[i], map);
    }
  }

  function scaleStrokes(record, factor) {
    if (record.kind === 'PathItem') record.strokeWidth *= factor;
    if (record.children) for (var i = 0; i < record.children.length; i++) scaleStrokes(record.children[i], factor);
  }

  // The pivot of a transformation, in document coordinates.
  function pivotOf(record, about) {
    if (about === Transformation.DOCUMENTORIGIN) return [record.doc.rulerOrigin[0], record.doc.rulerOrigin[1]];
    var box = boundsOf(record, 'geometric', emptyBox());
    if (boxIsEmpty(box)) return [0, 0];
    var n = about._number;
    var x = (n === 2 || n === 3 || n === 4) ? box.left : (n === 8 || n === 9 || n === 10) ? box.right
      : (box.left + box.right) / 2;
    var y = (n === 2 || n === 5 || n === 8) ? box.top : (n === 4 || n === 7 || n === 10) ? box.bottom
      : (box.top + box.bottom) / 2;
    return [x, y];
  }

  // x' = a x + c y + tx, y' = b x + d y + ty, about the pivot. The item also keeps the
  // product of the transformations applied to it (its matrix), for writers that express a
  // moved copy as its source plus a transformation.
  function applyMatrix(record, m, pivot) {
    transformPoints(record, m.a, m.b, m.c, m.d, m.tx, m.ty, pivot[0], pivot[1]);
    accumulate(record, m.a, m.b, m.c, m.d, m.tx + pivot[0] - (m.a * pivot[0] + m.c * pivot[1]),
               m.ty + pivot[1] - (m.b * pivot[0] + m.d * pivot[1]));
  }

  // applyMatrix's mapping of every point below a record. Paths, the bulk of the work, are
  // mapped in place here with the numbers as arguments: a mapping function would have the
  // engine look each captured number up by name at every use.
  function transformPoints(record, a, b, c, d, tx, ty, px, py) {
    var points = record.points, i, p, q, x, y;
    if (!points && record.box) {
      mapPoints(record, function (point) {
        var u = point[0] - px, v = point[1] - py;
        return [a * u + c * v + tx + px, b * u + d * v + ty + py];
      });
      return;
    }
    if (!points) {
      for (i = 0; i < record.children.length; i++) transformPoints(record.children[i], a, b, c, d, tx, ty, px, py);
      return;
    }
    for (i = 0; i < points.length; i++) {
      p = points[i];
      q = p.anchor; x = q[0] - px; y = q[1] - py;
      p.anchor = [a * x + c * y + tx + px, b * x + d * y + ty + py];
      q = p.left; x = q[0] - px; y = q[1] - py;
      p.left = [a * x + c * y + tx + px, b * x + d * y + ty + py];
      q = p.right; x = q[0] - px; y = q[1] - py;
      p.right = [a * x + c * y + tx + px, b * x + d * y + ty + py];
    }
  }

  function accumulate(record, a, b, c, d, tx, ty) {
    var m = record.matrix || [1, 0, 0, 1, 0, 0];
    record.matrix = [a * m[0] + c * m[1], b * m[0] + d * m[1], a * m[2] + c * m[3], b * m[2] + d * m[3],
                     a * m[4] + c * m[5] + tx, b * m[4] + d * m[5] + ty];
  }

  // ---------------------------------------------------------------- matrices

  prototypes.Matrix = {};
  defineProperty(prototypes.Matrix, 'typename', { value: 'Matrix' });

  function makeMatrix(a, b, c, d, tx, ty) {
    var m = createObject(prototypes.Matrix);
    m.mValueA = a; m.mValueB = b; m.mValueC = c; m.mValueD = d; m.mValueTX = tx; m.mValueTY = ty;
    return m;
  }

  function readMatrix(m) {
    if (m === null || typeof m !== 'object') throw badParameter();
    return { a: readNumber(m.mValueA), b: readNumber(m.mValueB), c: readNumber(m.mValueC),
             d: readNumber(m.mValueD), tx: readNumber(m.mValueTX), ty: readNumber(m.mValueTY) };
  }

  // first, then second.
  function compose(first, second) {
    var m = first, n = second;
    return makeMatrix(n.a * m.a + n.c * m.b, n.b * m.a + n.d * m.b,
                      n.a * m.c + n.c * m.d, n.b * m.c + n.d * m.d,
                      n.a * m.tx + n.c * m.ty + n.tx, n.b * m.tx + n.d * m.ty + n.ty);
  }

  function rotation(degrees) {
    var t = readNumber(degrees) * PI / 180, c = cos(t), s = sin(t);
    return { a: c, b: s, c: -s, d: c, tx: 0, ty: 0 };
  }
  function scaling(sx, sy) {
    var x = readNumber(sx, 100), y = readNumber(sy, x);
    return { a: x / 100, b: 0, c: 0, d: y / 100, tx: 0, ty: 0 };
  }
  function translation(dx, dy) {
    return { a: 1, b: 0, c: 0, d: 1, tx: readNumber(dx, 0), ty: readNumber(dy, 0) };
  }
