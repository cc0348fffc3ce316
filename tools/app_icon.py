"""The desktop icon: a framed landscape photo with a pencil over its corner.

One drawing on a 256 x 256 canvas is the source of every file: it is written out as SVG, and each
PNG size is rendered from it directly (several samples per pixel), so small sizes stay sharp
instead of being shrunk from a big bitmap or blown up from the 16-pixel tool pictures."""
import math
import os
import struct
import zlib

CANVAS = 256
PNG_SIZES = (16, 32, 48, 64, 128, 256)
FILE_NAME = 'tavrin-mirova'  # installed under the program's desktop id


def hex_rgb(colour):
    return tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))


class RoundedRect:
    def __init__(self, x0, y0, x1, y1, radius, fill):
        self.x0, self.y0, self.x1, self.y1, self.r, self.fill = x0, y0, x1, y1, radius, fill
        self.bbox = (x0, y0, x1, y1)

    def contains(self, x, y):
        if not (self.x0 <= x <= self.x1 and self.y0 <= y <= self.y1):
            return False
        cx = min(max(x, self.x0 + self.r), self.x1 - self.r)
        cy = min(max(y, self.y0 + self.r), self.y1 - self.r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= self.r ** 2

    def svg(self, fill_ref):
        return (f'<rect x="{self.x0}" y="{self.y0}" width="{self.x1 - self.x0}" '
                f'height="{self.y1 - self.y0}" rx="{self.r}" fill="{fill_ref}"/>')


class Circle:
    def __init__(self, cx, cy, radius, fill):
        self.cx, self.cy, self.r, self.fill = cx, cy, radius, fill
        self.bbox = (cx - radius, cy - radius, cx + radius, cy + radius)

    def contains(self, x, y):
        return (x - self.cx) ** 2 + (y - self.cy) ** 2 <= self.r ** 2

    def svg(self, fill_ref):
        return f'<circle cx="{self.cx}" cy="{self.cy}" r="{self.r}" fill="{fill_ref}"/>'


class Polygon:
    def __init__(self, points, fill):
        self.points, self.fill = [(round(x, 2), round(y, 2)) for x, y in points], fill
        xs, ys = [p[0] for p in self.points], [p[1] for p in self.points]
        self.bbox = (min(xs), min(ys), max(xs), max(ys))

    def contains(self, x, y):
        inside = False
        pts = self.points
        for i in range(len(pts)):
            (xa, ya), (xb, yb) = pts[i], pts[i - 1]
            if (ya > y) != (yb > y) and x < xa + (y - ya) * (xb - xa) / (yb - ya):
                inside = not inside
        return inside

    def svg(self, fill_ref):
        pts = ' '.join(f'{x:g},{y:g}' for x, y in self.points)
        return f'<polygon points="{pts}" fill="{fill_ref}"/>'


class VerticalGradient:
    """A fill running from one colour at y0 to another at y1."""

    def __init__(self, name, y0, top, y1, bottom):
        self.name, self.y0, self.y1 = name, y0, y1
        self.top, self.bottom = top, bottom

    def at(self, y):
        t = min(max((y - self.y0) / (self.y1 - self.y0), 0.0), 1.0)
        a, b = hex_rgb(self.top), hex_rgb(self.bottom)
        return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))

    def svg(self):
        return (f'<linearGradient id="{self.name}" gradientUnits="userSpaceOnUse" x1="0" '
                f'y1="{self.y0}" x2="0" y2="{self.y1}"><stop offset="0" stop-color="{self.top}"/>'
                f'<stop offset="1" stop-color="{self.bottom}"/></linearGradient>')


def pencil(tip, angle_deg, width, length):
    """The pencil as polygons from its point outwards: lead, sharpened wood, body, band, eraser."""
    d = (math.cos(math.radians(angle_deg)), -math.sin(math.radians(angle_deg)))
    n = (-d[1], d[0])
    half = width / 2

    def at(t, s):
        return (tip[0] + d[0] * t + n[0] * s, tip[1] + d[1] * t + n[1] * s)

    cone = width * 1.1
    lead = cone * 0.3
    band, eraser = width * 0.45, width * 0.55
    body_end = length - band - eraser
    return [
        Polygon([at(0, 0), at(lead, half * 0.3), at(lead, -half * 0.3)], '#2B2B2B'),
        Polygon([at(lead, half * 0.3), at(cone, half), at(cone, -half), at(lead, -half * 0.3)],
                '#E9C9A0'),
        Polygon([at(cone, half), at(body_end, half), at(body_end, -half), at(cone, -half)],
                '#F2B630'),
        Polygon([at(cone, half / 3), at(body_end, half / 3), at(body_end, -half / 3),
                 at(cone, -half / 3)], '#F7CD5C'),
        Polygon([at(body_end, half), at(body_end + band, half), at(body_end + band, -half),
                 at(body_end, -half)], '#9AA3AD'),
        Polygon([at(body_end + band, half), at(length, half), at(length, -half),
                 at(body_end + band, -half)], '#E86C7A'),
    ]


SKY = VerticalGradient('sky', 52, '#3F8FD8', 168, '#BFE3FA')
SHAPES = [
    RoundedRect(14, 30, 242, 226, 20, '#2F3B45'),  # frame outline
    RoundedRect(22, 38, 234, 218, 14, '#FBFAF5'),  # photo paper
    RoundedRect(38, 52, 218, 170, 6, SKY),
    Circle(176, 88, 18, '#E8502E'),
    Polygon([(38, 170), (38, 146), (92, 98), (132, 136), (160, 114), (218, 160), (218, 170)],
            '#2F7A2A'),
    Polygon([(38, 170), (38, 160), (84, 132), (132, 152), (178, 138), (218, 156), (218, 170)],
            '#57A843'),
] + pencil(tip=(122, 232), angle_deg=45, width=30, length=150)


def render(size):
    """RGBA rows of the drawing at `size` pixels, each pixel the mean of sub-pixel samples."""
    scale = CANVAS / size
    steps = 4 if size >= 128 else 8
    offsets = [(i + 0.5) / steps for i in range(steps)]
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            x0, y0 = px * scale, py * scale
            candidates = [s for s in SHAPES
                          if s.bbox[0] <= x0 + scale and x0 <= s.bbox[2]
                          and s.bbox[1] <= y0 + scale and y0 <= s.bbox[3]]
            r = g = b = a = 0.0
            for oy in offsets:
                for ox in offsets:
                    x, y = x0 + ox * scale, y0 + oy * scale
                    for shape in reversed(candidates):
                        if shape.contains(x, y):
                            fill = shape.fill
                            c = fill.at(y) if isinstance(fill, VerticalGradient) else hex_rgb(fill)
                            r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
                            break
            count = steps * steps
            if a == 0:
                row += bytes(4)
            else:
                row += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / count)))
        rows.append(bytes(row))
    return rows


def png_bytes(rows, size):
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))

    raw = b''.join(b'\0' + row for row in rows)
    header = struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9))
            + chunk(b'IEND', b''))


def svg_text():
    gradients = {s.fill.name: s.fill.svg() for s in SHAPES if isinstance(s.fill, VerticalGradient)}
    body = [s.svg(f'url(#{s.fill.name})' if isinstance(s.fill, VerticalGradient) else s.fill)
            for s in SHAPES]
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{CANVAS}" height="{CANVAS}" '
            f'viewBox="0 0 {CANVAS} {CANVAS}">\n<defs>{"".join(gradients.values())}</defs>\n'
            + '\n'.join(body) + '\n</svg>\n')


def write_app_icons(folder):
    scalable = os.path.join(folder, 'hicolor', 'scalable', 'apps')
    os.makedirs(scalable, exist_ok=True)
    with open(os.path.join(scalable, FILE_NAME + '.svg'), 'w') as f:
        f.write(svg_text())
    for size in PNG_SIZES:
        target = os.path.join(folder, 'hicolor', f'{size}x{size}', 'apps')
        os.makedirs(target, exist_ok=True)
        with open(os.path.join(target, FILE_NAME + '.png'), 'wb') as f:
            f.write(png_bytes(render(size), size))
