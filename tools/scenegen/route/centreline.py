"""A road's centreline from its control points: a centripetal Catmull-Rom curve through them (it never
loops or overshoots between close points, as the uniform one does), sampled every few metres along
its length, its heights smoothed so that grades change gently, and banked in its bends.

Plan coordinates are the level's: +z forward at the start, +x to the right, y up. A heading is the
yaw (degrees) that turns an object's +z along the road: forward is (sin yaw, 0, cos yaw)."""
import bisect
import math

STEP = 3.0            # metres between samples
HEIGHT_SMOOTHING = 18.0  # half the stretch (m) a sample's height is averaged over
BANK_PER_CURVATURE = 110.0  # degrees of bank per 1/m of curvature: 5.5 degrees in a 20 m bend
MAX_BANK = 6.0        # degrees
CURVE_BASE = 3        # samples either side the bend radius is measured over


def _catmull_rom(p0, p1, p2, p3, count):
    """`count` points from p1 (included) towards p2 (left out) of the centripetal curve, in plan."""
    def knot(t, a, b):
        return t + max(math.dist(a, b), 1e-6) ** 0.5

    t0 = 0.0
    t1 = knot(t0, p0, p1)
    t2 = knot(t1, p1, p2)
    t3 = knot(t2, p2, p3)

    def lerp(a, b, ta, tb, t):
        w = (t - ta) / (tb - ta)
        return tuple(x + (y - x) * w for x, y in zip(a, b))

    out = []
    for i in range(count):
        t = t1 + (t2 - t1) * i / count
        a1, a2, a3 = lerp(p0, p1, t0, t1, t), lerp(p1, p2, t1, t2, t), lerp(p2, p3, t2, t3, t)
        b1, b2 = lerp(a1, a2, t0, t2, t), lerp(a2, a3, t1, t3, t)
        out.append(lerp(b1, b2, t1, t2, t))
    return out


def dense_curve(plan, loop=False):
    """Points every half metre or so along the curve through `plan` [(x, z)], and for each control
    point the index of its point in the result."""
    pts = [tuple(p) for p in plan]
    if loop:
        ext = [pts[-1]] + pts + [pts[0], pts[1]]
        spans = len(pts)
    else:
        # Mirrored end points: the curve leaves the first point heading for the second.
        ext = [tuple(2 * a - b for a, b in zip(pts[0], pts[1]))] + pts + \
              [tuple(2 * a - b for a, b in zip(pts[-1], pts[-2]))]
        spans = len(pts) - 1
    out, marks = [], []
    for i in range(spans):
        p0, p1, p2, p3 = ext[i], ext[i + 1], ext[i + 2], ext[i + 3]
        marks.append(len(out))
        out += _catmull_rom(p0, p1, p2, p3, max(4, math.ceil(math.dist(p1, p2) / 0.5)))
    marks.append(len(out))
    out.append(pts[0] if loop else pts[-1])
    return out, marks


def _lengths(points):
    acc = [0.0]
    for a, b in zip(points, points[1:]):
        acc.append(acc[-1] + math.dist(a, b))
    return acc


def _interp(xs, ys, x):
    """Piecewise linear ys over increasing xs at x, held at the ends."""
    if x <= xs[0]:
        return ys[0]
    if x >= xs[-1]:
        return ys[-1]
    i = bisect.bisect_right(xs, x) - 1
    w = (x - xs[i]) / (xs[i + 1] - xs[i]) if xs[i + 1] > xs[i] else 0.0
    return ys[i] + (ys[i + 1] - ys[i]) * w


def heading(a, b):
    """The yaw (degrees) from plan point a towards b."""
    return math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))


def turn(a, b):
    """The change of heading from a to b, degrees within -180..180 (positive: to the right)."""
    return (b - a + 180.0) % 360.0 - 180.0


class Centreline:
    """The samples of a road: `points` [(x, y, z)], `distance` along the road of each, `yaw` (degrees)
    of the road there, `curvature` (1/m, positive bending right), `bank` (degrees, positive lowering
    the right side) and `control` (the distance of each control point)."""

    def __init__(self, control, step=STEP, loop=False, smoothing=HEIGHT_SMOOTHING):
        plan = [(p[0], p[1]) for p in control]
        heights = [p[2] for p in control]
        dense, marks = dense_curve(plan, loop)
        acc = _lengths(dense)
        self.control = [acc[m] for m in marks[:len(control)]]
        if loop:
            heights = heights + heights[:1]
            self.control.append(acc[-1])
        total = acc[-1]
        count = max(1, round(total / step))
        dist = [total * i / count for i in range(count + 1)]
        flat = []
        for d in dist:
            i = min(bisect.bisect_right(acc, d) - 1, len(dense) - 2)
            w = (d - acc[i]) / (acc[i + 1] - acc[i]) if acc[i + 1] > acc[i] else 0.0
            flat.append(tuple(a + (b - a) * w for a, b in zip(dense[i], dense[i + 1])))
        # Heights straight between the control points by distance, then averaged over a stretch, so a
        # change of grade is rounded off over some 36 m; a level stretch wider than that stays level.
        raw = [_interp(self.control, heights, d) for d in dist]
        self.distance = dist
        self.step = total / count
        self.points = [(x, y, z) for (x, z), y in zip(flat, self._smooth(raw, smoothing))]
        self.loop = loop
        n = len(self.points)
        self.yaw = [heading(self._plan(max(i - 1, 0)), self._plan(min(i + 1, n - 1))) for i in range(n)]
        self.curvature = [self._curvature(i) for i in range(n)]
        bank = [max(-MAX_BANK, min(MAX_BANK, BANK_PER_CURVATURE * k)) for k in self.curvature]
        self.bank = self._smooth(bank, 9.0)

    def _plan(self, i):
        p = self.points[i]
        return p[0], p[2]

    def _smooth(self, values, half):
        """Each value averaged with those within `half` metres along the road (fewer at the ends)."""
        k = int(half / self.step)
        if k <= 0:
            return list(values)
        prefix = [0.0]
        for v in values:
            prefix.append(prefix[-1] + v)
        n = len(values)
        out = []
        for i in range(n):
            a, b = max(0, i - k), min(n, i + k + 1)
            # Symmetric near the ends, so the first and last heights stay where the table puts them.
            r = min(i - a, b - 1 - i)
            a, b = i - r, i + r + 1
            out.append((prefix[b] - prefix[a]) / (b - a))
        return out

    def _curvature(self, i):
        """1 / the radius of the circle through the samples CURVE_BASE either side of i (signed)."""
        n = len(self.points)
        a, b = i - CURVE_BASE, i + CURVE_BASE
        if self.loop:
            a, b = a % (n - 1), b % (n - 1)
        elif a < 0 or b >= n:
            return 0.0
        p, q, r = self._plan(a), self._plan(i), self._plan(b)
        cross = (q[0] - p[0]) * (r[1] - q[1]) - (q[1] - p[1]) * (r[0] - q[0])
        den = math.dist(p, q) * math.dist(q, r) * math.dist(p, r)
        # Plan (x, z) with +x right: a positive cross product here turns left, seen from above.
        return -2 * cross / den if den > 1e-9 else 0.0

    @property
    def length(self):
        return self.distance[-1]

    def index(self, d):
        return min(max(bisect.bisect_right(self.distance, d) - 1, 0), len(self.distance) - 2)

    def at(self, d):
        """(x, y, z) of the centreline `d` metres along it."""
        i = self.index(d)
        w = (d - self.distance[i]) / (self.distance[i + 1] - self.distance[i])
        w = min(max(w, 0.0), 1.0)
        return tuple(a + (b - a) * w for a, b in zip(self.points[i], self.points[i + 1]))

    def yaw_at(self, d):
        i = self.index(d)
        return heading(self._plan(i), self._plan(i + 1))

    def grade_at(self, d):
        """Rise over run of the road there."""
        i = self.index(d)
        return (self.points[i + 1][1] - self.points[i][1]) / (self.distance[i + 1] - self.distance[i])

    def beside(self, d, right, up=0.0, along=0.0):
        """The point `right` metres to the right of the centreline `d` metres along it (and `along` on
        along its heading from there), `up` above the road's height there."""
        x, y, z = self.at(d)
        a = math.radians(self.yaw_at(d))
        fx, fz = math.sin(a), math.cos(a)
        return (x + right * fz + along * fx, y + up, z - right * fx + along * fz)

    def total_turning(self):
        """Degrees the road turns, left and right added up."""
        return sum(abs(turn(a, b)) for a, b in zip(self.yaw, self.yaw[1:]))

    def tightest_radius(self, skip=(0.0, 0.0)):
        """The smallest bend radius (m) along the road, and where (m along it)."""
        best = (math.inf, 0.0)
        for d, k in zip(self.distance, self.curvature):
            if abs(k) > 1e-9 and 1 / abs(k) < best[0]:
                best = (1 / abs(k), d)
        return best

    def distance_of(self, x, z):
        """The distance along the road of the sample nearest to (x, z) in plan."""
        i = min(range(len(self.points)), key=lambda j: (self.points[j][0] - x) ** 2 + (self.points[j][2] - z) ** 2)
        return self.distance[i]

    def heights(self):
        return [p[1] for p in self.points]


def to_frame(origin, yaw, point):
    """`point` (world) in the frame of an object at `origin` turned by `yaw` degrees."""
    a = math.radians(yaw)
    dx, dy, dz = (p - o for p, o in zip(point, origin))
    return (dx * math.cos(a) - dz * math.sin(a), dy, dx * math.sin(a) + dz * math.cos(a))


def from_frame(origin, yaw, local):
    """`local` (in the frame of an object at `origin` turned by `yaw` degrees) in world coordinates."""
    a = math.radians(yaw)
    x, y, z = local
    return (origin[0] + x * math.cos(a) + z * math.sin(a), origin[1] + y, origin[2] - x * math.sin(a) + z * math.cos(a))
