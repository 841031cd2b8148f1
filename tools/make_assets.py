#!/usr/bin/python3
"""Generates app/background.jpg and app/program.ico.

Run with Debian's python3 and python3-pil from the repository root (or anywhere):
    /usr/bin/python3 tools/make_assets.py
Every random choice comes from a fixed seed, so each run writes the same bytes.
"""

import io
import math
import os
import random
import struct
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont, PngImagePlugin

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

JPEG_SIZE = 155806
ICO_SIZE = 260172

BG_W, BG_H = 600, 450
SS = 2  # the scene is painted at twice the size and scaled down, for smooth edges

SERIF = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"
SERIF_ITALIC = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf"
CJK = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"


# ---------------------------------------------------------------------------------------------
# Small painting helpers


def lerp(a, b, t):
    return a + (b - a) * t


def mix(c1, c2, t):
    return tuple(int(round(lerp(a, b, t))) for a, b in zip(c1, c2))


def ramp(stops, t):
    """Colour at t along (position, colour) stops sorted by position."""
    if t <= stops[0][0]:
        return stops[0][1]
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            return mix(c0, c1, (t - p0) / (p1 - p0))
    return stops[-1][1]


def vertical_gradient(w, h, stops):
    column = Image.new("RGB", (1, h))
    column.putdata([ramp(stops, y / (h - 1)) for y in range(h)])
    return column.resize((w, h), Image.NEAREST)


def radial_mask(size, centre, radii, gamma=1.0, peak=255):
    """Soft elliptical spot, brightest at the centre and fading to nothing at the radii."""
    rx, ry = radii
    spot = ImageChops.invert(Image.radial_gradient("L"))
    spot = spot.point(lambda v: int(peak * (v / 255.0) ** gamma))
    spot = spot.resize((max(1, int(2 * rx)), max(1, int(2 * ry))), Image.BILINEAR)
    mask = Image.new("L", size, 0)
    mask.paste(spot, (int(centre[0] - rx), int(centre[1] - ry)))
    return mask


def screen_colour(base, mask, colour):
    """Adds light of the given colour where the mask is bright."""
    light = ImageChops.multiply(Image.new("RGB", base.size, colour), mask.convert("RGB"))
    return ImageChops.screen(base, light)


def paint(base, mask, colour_or_image):
    """Normal blend of a flat colour (or an image) through a mask."""
    top = colour_or_image
    if not isinstance(top, Image.Image):
        top = Image.new("RGB", base.size, colour_or_image)
    return Image.composite(top, base, mask)


def value_noise_line(rng, width, scales):
    """Fractal 1-D noise: sum of smoothly interpolated random values, one list per scale."""
    heights = [0.0] * width
    for period, amplitude in scales:
        knots = [rng.uniform(-1.0, 1.0) for _ in range(width // period + 3)]
        for x in range(width):
            i, f = divmod(x / period, 1.0)
            i = int(i)
            s = (1 - math.cos(f * math.pi)) / 2
            heights[x] += amplitude * lerp(knots[i], knots[i + 1], s)
    return heights


def scale_mask(mask, factor):
    return mask.point(lambda v: int(v * factor))


def spot(cx, cy, rx, ry):
    """Bounding box, in painting pixels, of an ellipse given in final pixels."""
    return [(cx - rx) * SS, (cy - ry) * SS, (cx + rx) * SS, (cy + ry) * SS]


def sun_glow(size, radii, gamma, peak=255, drop=0):
    return radial_mask(size, (SUN[0] * SS, (SUN[1] + drop) * SS), (radii[0] * SS, radii[1] * SS),
                       gamma, peak)


# ---------------------------------------------------------------------------------------------
# The title picture: dusk over the moor, a manor on the far ridge, standing stones against the
# afterglow, a peat pool, heather in the foreground. Coordinates are in final pixels (600 x 450)
# and multiplied by SS while painting.

SUN = (430, 262)  # where the sun has just gone down, behind the stones
HORIZON = 262


def sky_layer(w, h):
    sky = vertical_gradient(w, h, [
        (0.00, (14, 16, 42)), (0.20, (34, 32, 76)), (0.36, (84, 58, 114)), (0.47, (164, 92, 124)),
        (0.55, (232, 142, 110)), (0.61, (252, 196, 132)), (1.00, (252, 214, 160)),
    ])
    sky = screen_colour(sky, sun_glow(sky.size, (330, 150), 1.6), (150, 84, 40))
    return screen_colour(sky, sun_glow(sky.size, (120, 46), 1.4), (255, 214, 150))


def stars_layer(sky, rng):
    s = SS
    mask = Image.new("L", sky.size, 0)
    draw = ImageDraw.Draw(mask)
    for _ in range(150):
        x = rng.uniform(0, BG_W)
        y = rng.triangular(0, 150, 0)
        r = rng.choice([0.6, 0.6, 0.8, 1.0, 1.3])
        v = int(rng.uniform(90, 255) * (1 - y / 170))
        draw.ellipse(spot(x, y, r, r), fill=v)
    mask = mask.filter(ImageFilter.GaussianBlur(0.6 * s))
    return screen_colour(sky, mask, (255, 246, 226))


def moon_layer(sky):
    s = SS
    cx, cy, r = 92, 74, 13
    halo = radial_mask(sky.size, (cx * s, cy * s), (70 * s, 70 * s), 2.6)
    sky = screen_colour(sky, halo, (70, 70, 110))
    disc = Image.new("L", sky.size, 0)
    draw = ImageDraw.Draw(disc)
    draw.ellipse(spot(cx, cy, r, r), fill=255)
    draw.ellipse([(cx - r + 6) * s, (cy - r - 4) * s, (cx + r + 7) * s, (cy + r - 3) * s], fill=0)
    disc = disc.filter(ImageFilter.GaussianBlur(0.5 * s))
    sky = screen_colour(sky, disc.filter(ImageFilter.GaussianBlur(5 * s)), (120, 110, 100))
    return paint(sky, disc, (250, 240, 214))


def cloud_layer(sky, rng):
    """Long streaks of cloud, dark violet on top and lit rose and gold from below."""
    s = SS
    w, h = sky.size
    body = Image.new("L", sky.size, 0)
    draw = ImageDraw.Draw(body)
    bands = [(150, 0.8, 30), (188, 1.0, 40), (214, 1.0, 34), (236, 0.7, 24), (118, 0.5, 18)]
    for y0, density, count in bands:
        x = rng.uniform(-80, 40)
        for _ in range(count):
            x += rng.uniform(10, 40)
            if x > BG_W + 60:
                break
            length = rng.uniform(30, 110)
            thick = rng.uniform(2.0, 6.0) * (0.6 + y0 / 300)
            y = y0 + rng.uniform(-9, 9)
            v = int(255 * density * rng.uniform(0.5, 1.0))
            draw.ellipse(spot(x, y, length, thick), fill=v)
    body = body.filter(ImageFilter.GaussianBlur(3.5 * s))
    lower = ImageChops.offset(body, 0, -3 * s)
    rim = ImageChops.subtract(body, lower).filter(ImageFilter.GaussianBlur(1.2 * s))
    rim = scale_mask(rim, 2.2)
    tint = vertical_gradient(w, h, [
        (0.0, (60, 46, 88)), (0.32, (92, 62, 104)), (0.48, (168, 96, 120)), (0.6, (214, 130, 112)),
    ])
    sky = paint(sky, scale_mask(body, 0.85), tint)
    glow = sun_glow(sky.size, (360, 190), 1.0)
    rim = ImageChops.multiply(rim, ImageChops.add(glow, Image.new("L", sky.size, 70)))
    return screen_colour(sky, rim, (255, 190, 140))


def ridge_polygon(heights, base_y):
    s = SS
    points = [(x * s, (base_y + heights[x]) * s) for x in range(len(heights))]
    return points + [((len(heights) - 1) * s, BG_H * s), (0, BG_H * s)]


def land_mask(heights, base_y, blur=0.6):
    mask = Image.new("L", (BG_W * SS, BG_H * SS), 0)
    ImageDraw.Draw(mask).polygon(ridge_polygon(heights, base_y), fill=255)
    return mask.filter(ImageFilter.GaussianBlur(blur * SS))


def mist_band(y_top, y_bottom, strength, rng):
    s = SS
    mask = Image.new("L", (BG_W * s, BG_H * s), 0)
    draw = ImageDraw.Draw(mask)
    for _ in range(40):
        x = rng.uniform(-50, BG_W + 50)
        y = rng.uniform(y_top, y_bottom)
        rx = rng.uniform(40, 120)
        ry = rng.uniform(3, 8)
        draw.ellipse(spot(x, y, rx, ry), fill=int(255 * strength))
    return mask.filter(ImageFilter.GaussianBlur(7 * s))


def manor_mask(x0, ground):
    """Silhouette of a lonely manor: a hall, a cross wing, a square tower, chimneys."""
    s = SS
    mask = Image.new("L", (BG_W * s, BG_H * s), 0)
    draw = ImageDraw.Draw(mask)

    def poly(points):
        draw.polygon([((x0 + x) * s, (ground - y) * s) for x, y in points], fill=255)

    poly([(0, 0), (0, 9), (3, 13), (26, 13), (29, 9), (29, 0)])  # hall with hipped roof
    poly([(27, 0), (27, 12), (32, 18), (37, 12), (37, 0)])  # gabled wing
    poly([(-8, 0), (-8, 10), (-4, 14), (0, 10), (0, 0)])  # low west wing
    poly([(10, 12), (10, 24), (11, 24), (14, 28), (17, 24), (18, 24), (18, 12)])  # tower
    for cx in (4, 23, 34):
        poly([(cx, 11), (cx, 17), (cx + 2, 17), (cx + 2, 11)])
    poly([(-20, 0), (-20, 3), (-14, 5), (-10, 3), (-10, 0)])  # garden wall and shrubs
    for tx, th, tw in ((-26, 12, 6), (45, 14, 7), (52, 10, 5)):  # wind-bent trees
        crown = [x0 + tx - tw, ground - th, x0 + tx + tw + 3, ground - th / 2]
        draw.ellipse([v * s for v in crown], fill=255)
        poly([(tx, 0), (tx + 1, th * 0.6), (tx + 2, th * 0.6), (tx + 2, 0)])
    return mask.filter(ImageFilter.GaussianBlur(0.35 * s))


def manor_windows(x0, ground):
    return [(x0 + x, ground - y) for x, y in ((6, 5), (12, 5), (20, 5), (14, 19), (31, 6))]


def stone_masks(ground_at):
    """Standing stones on the rise: (mask of the stones, mask of their sunward rims)."""
    s = SS
    mask = Image.new("L", (BG_W * s, BG_H * s), 0)
    draw = ImageDraw.Draw(mask)
    stones = [
        (372, 10, 24, 0.10), (396, 9, 19, -0.05), (418, 13, 40, 0.03), (447, 10, 27, -0.10),
        (470, 14, 44, 0.05), (496, 9, 22, 0.16), (516, 11, 30, -0.04), (540, 7, 15, 0.1),
    ]
    for x, width, height, lean in stones:
        g = ground_at(x) + 3
        top_l = (x - width * 0.38 + lean * height, g - height)
        top_r = (x + width * 0.30 + lean * height, g - height * 0.9)
        peak = (top_l[0] + width * 0.3, g - height * 1.04)
        points = [(x - width / 2, g), top_l, peak, top_r, (x + width / 2, g)]
        draw.polygon([(px * s, py * s) for px, py in points], fill=255)
    # a fallen stone, half sunk in the heather
    g = ground_at(436) + 4
    fallen = [(424, g), (428, g - 6), (450, g - 7), (455, g)]
    draw.polygon([(px * s, py * s) for px, py in fallen], fill=255)
    mask = mask.filter(ImageFilter.GaussianBlur(0.35 * s))
    # backlit edges: the top and both sides, not the foot in the heather
    rim = ImageChops.lighter(
        ImageChops.subtract(mask, ImageChops.offset(mask, 0, s)),
        ImageChops.lighter(
            ImageChops.subtract(mask, ImageChops.offset(mask, s, 0)),
            ImageChops.subtract(mask, ImageChops.offset(mask, -s, 0)),
        ),
    )
    return mask, rim.filter(ImageFilter.GaussianBlur(0.3 * s))


def heather_clumps(img, rng, region_mask, y_top, count, palette, size_range, calm=None):
    """Clumps of heather: a shadowed base with small upright sprigs, lit from the sky above."""
    s = SS
    sprigs = Image.new("RGB", img.size, (0, 0, 0))
    alpha = Image.new("L", img.size, 0)
    dd = ImageDraw.Draw(sprigs)
    da = ImageDraw.Draw(alpha)
    limit_x, limit_y = BG_W * s - 1, BG_H * s - 1
    for _ in range(count):
        cx = rng.uniform(-10, BG_W + 10)
        cy = rng.uniform(y_top, BG_H + 8)
        at = (min(max(0, int(cx * s)), limit_x), min(int(cy * s), limit_y))
        if region_mask.getpixel(at) < 128:
            continue
        depth = (cy - y_top) / (BG_H - y_top)
        quiet = calm(cx, cy) if calm else 1.0
        r = lerp(size_range[0], size_range[1], depth**1.4) * rng.uniform(0.7, 1.3)
        base = rng.choice(palette)
        shade = tuple(int(c * 0.35) for c in base)
        box = [(cx - r * 1.5) * s, (cy - r * 0.5) * s, (cx + r * 1.5) * s, (cy + r * 0.5) * s]
        dd.ellipse(box, fill=shade)
        da.ellipse(box, fill=int(150 * quiet))
        for _ in range(int(lerp(4, 9, depth))):
            u = rng.uniform(-1, 1)
            x = cx + u * r * 1.3
            top = cy - r * (1.0 - 0.6 * u * u) * rng.uniform(0.7, 1.2)
            light = lerp(0.6, 1.15, rng.random()) * lerp(1.0, 0.6, depth)
            colour = tuple(min(255, int(c * light)) for c in base)
            width = max(0.4, r * 0.28)
            sprig = [(x - width) * s, top * s, (x + width) * s, (cy + r * 0.2) * s]
            dd.ellipse(sprig, fill=colour)
            da.ellipse(sprig, fill=int(rng.uniform(150, 235) * quiet))
    alpha = alpha.filter(ImageFilter.GaussianBlur(0.35 * s))
    return Image.composite(sprigs, img, alpha)


def peat_pool(img, rng, cx, cy, rx, ry):
    """A dark pool on the moor that mirrors the afterglow and the stones."""
    s = SS
    left, right = cx - rx - 40, cx + rx + 10
    top, bottom = cy - ry - 4, cy + ry + 4
    source = img.crop(
        (int(left * s), int((HORIZON - 34) * s), int(right * s), int((HORIZON + 34) * s))
    )
    mirror = source.transpose(Image.FLIP_TOP_BOTTOM).resize(
        (int((right - left) * s), int((bottom - top) * s)), Image.BILINEAR
    )
    # water smears a reflection sideways
    mirror = mirror.resize((mirror.size[0] // 6, mirror.size[1]), Image.BILINEAR)
    mirror = mirror.resize((int((right - left) * s), int((bottom - top) * s)), Image.BILINEAR)
    depth = vertical_gradient(
        *mirror.size, [(0.0, (150, 130, 150)), (0.4, (120, 96, 126)), (1.0, (60, 44, 70))]
    )
    mirror = ImageChops.multiply(mirror, depth)
    ripples = ImageDraw.Draw(mirror)
    for _ in range(24):
        y = rng.uniform(0.2, 0.9) * mirror.size[1]
        x = rng.uniform(0, mirror.size[0])
        ripples.line([(x, y), (x + rng.uniform(8, 30) * s, y)], fill=(255, 210, 160), width=1)
    mask = Image.new("L", img.size, 0)
    draw = ImageDraw.Draw(mask)
    for _ in range(9):
        ex = cx + rng.uniform(-rx, rx) * 0.75
        ew = rx * rng.uniform(0.25, 0.5)
        eh = ry * rng.uniform(0.4, 0.9) * (1 - abs(ex - cx) / rx * 0.6)
        draw.ellipse(spot(ex, cy, ew, eh), fill=255)
    mask = mask.filter(ImageFilter.GaussianBlur(0.8 * s))
    layer = img.copy()
    layer.paste(mirror, (int(left * s), int(top * s)))
    img = Image.composite(layer, img, mask)
    # the peat bank overhangs the far edge
    edge = ImageChops.subtract(mask, ImageChops.offset(mask, 0, 2 * s))
    return paint(img, edge.filter(ImageFilter.GaussianBlur(0.5 * s)), (26, 16, 28))


def dip(x, centre, width, depth):
    return depth * math.exp(-(((x - centre) / width) ** 2))


def scene(rng):
    s = SS
    w, h = BG_W * s, BG_H * s
    img = sky_layer(w, h)
    img = stars_layer(img, rng)
    img = moon_layer(img)
    img = cloud_layer(img, rng)

    # far hills, hazy and pale with distance, parting where the sun went down
    far = value_noise_line(rng, BG_W, [(140, 9), (50, 4), (14, 1.2)])
    far = [v + dip(x, SUN[0], 110, 16) for x, v in enumerate(far)]
    img = paint(img, land_mask(far, 246, 0.8), (150, 100, 136))
    img = paint(img, mist_band(248, 264, 0.6, rng), (240, 176, 150))

    # the manor's ridge, flattened under the house
    manor_x = 196
    ridge = value_noise_line(rng, BG_W, [(120, 10), (40, 3), (10, 0.8)])
    ridge = [v + dip(x, SUN[0] + 10, 90, 12) for x, v in enumerate(ridge)]
    plateau = ridge[manor_x + 10]
    for x in range(BG_W):
        d = abs(x - (manor_x + 12))
        if d < 60:
            ridge[x] = lerp(plateau, ridge[x], max(0.0, (d - 30) / 30))
    ridge_y = 266
    img = paint(img, land_mask(ridge, ridge_y), (92, 62, 104))
    ground = ridge_y + plateau + 1
    img = paint(img, manor_mask(manor_x, ground), (60, 42, 76))
    for wx, wy in manor_windows(manor_x, ground):
        lamp = radial_mask(img.size, (wx * s, wy * s), (5 * s, 5 * s), 2.0, 150)
        img = screen_colour(img, lamp, (255, 170, 70))
        pane = [(wx - 0.7) * s, (wy - 1) * s, (wx + 0.7) * s, (wy + 0.8) * s]
        ImageDraw.Draw(img).rectangle(pane, fill=(255, 214, 130))
    img = paint(img, mist_band(272, 290, 0.5, rng), (214, 150, 150))

    # the rise with the standing stones, silhouetted against the afterglow
    rise = value_noise_line(rng, BG_W, [(160, 7), (36, 2), (9, 0.7)])
    rise = [v - dip(x, 455, 95, 12) - dip(x, 110, 140, 8) for x, v in enumerate(rise)]
    rise_y = 302
    rise_mask = land_mask(rise, rise_y)
    land = vertical_gradient(w, h, [(0.6, (64, 40, 68)), (0.8, (44, 28, 50))])
    img = paint(img, rise_mask, land)
    stones, rims = stone_masks(lambda x: rise_y + rise[int(x)])
    img = paint(img, stones, (30, 22, 40))
    img = screen_colour(img, rims, (250, 176, 120))
    img = paint(img, scale_mask(mist_band(304, 318, 0.35, rng), 0.8), (170, 120, 140))
    img = heather_clumps(
        img, rng, land_mask(rise, rise_y + 3, 1.0), 292, 2600,
        [(128, 70, 116), (150, 84, 126), (104, 58, 92), (86, 78, 66), (164, 100, 100)], (0.7, 2.6),
    )

    img = peat_pool(img, rng, 392, 356, 70, 10)

    # the foreground bank, in shadow, where the buttons sit
    bank = value_noise_line(rng, BG_W, [(220, 8), (60, 3), (12, 1)])
    bank = [v - dip(x, 40, 210, 44) + 4 * x / BG_W for x, v in enumerate(bank)]
    bank_y = 380
    bank_mask = land_mask(bank, bank_y, 1.0)
    shade = vertical_gradient(
        w, h, [(0.0, (46, 30, 50)), (0.75, (34, 22, 38)), (1.0, (20, 14, 24))]
    )
    img = paint(img, bank_mask, shade)

    def calm(x, y):
        # softer heather behind the buttons
        inside = 1.0 - min(1.0, max(0.0, (x - 160) / 70))
        return lerp(1.0, 0.45, inside)

    img = heather_clumps(
        img, rng, bank_mask, 332, 2400,
        [(104, 52, 96), (124, 64, 110), (82, 46, 74), (58, 56, 48), (96, 60, 66)], (2.0, 9.0),
        calm,
    )
    img = heather_clumps(
        img, rng, bank_mask, 350, 500,
        [(188, 100, 158), (206, 118, 168), (164, 84, 140)], (1.0, 3.0),
        lambda x, y: 1.0 if x > 210 else 0.2,
    )

    # evening light on the moor and a gentle vignette
    img = screen_colour(img, sun_glow(img.size, (300, 90), 2.0, 110, drop=30), (120, 60, 40))
    vignette = radial_mask(img.size, (w / 2, h * 0.42), (w * 0.78, h * 0.86), 0.6)
    vignette = ImageChops.add(vignette, Image.new("L", img.size, 40))
    return ImageChops.multiply(img, vignette.convert("RGB"))


# ---------------------------------------------------------------------------------------------
# Title lettering


def text_mask(size, runs, origin, spacing=0.0):
    """Draws (text, font) runs on one baseline, letter by letter with extra spacing."""
    mask = Image.new("L", size, 0)
    draw = ImageDraw.Draw(mask)
    x, y = origin
    for text, font in runs:
        for ch in text:
            draw.text((x, y), ch, font=font, fill=255, anchor="ls")
            x += font.getlength(ch) + spacing
    return mask


def runs_width(runs, spacing):
    return sum(font.getlength(ch) + spacing for text, font in runs for ch in text) - spacing


def halo_text(img, mask, fill, halo, radius, strength):
    """Letters over a soft dark halo, so they hold on a busy sky."""
    blur = scale_mask(mask.filter(ImageFilter.GaussianBlur(radius)), strength)
    return paint(paint(img, blur, halo), mask, fill)


def centred_text(size, runs, centre_x, baseline, spacing):
    x0 = centre_x - runs_width(runs, spacing) / 2
    return text_mask(size, runs, (x0, baseline), spacing)


def lettering(img):
    s = SS
    w, h = img.size
    cx = 346 * s

    title = [("Brindlemoor", ImageFont.truetype(SERIF, 58 * s))]
    mask = centred_text(img.size, title, cx, 104 * s, 1.5 * s)
    shadow = ImageChops.offset(mask, 2 * s, 3 * s).filter(ImageFilter.GaussianBlur(3 * s))
    img = paint(img, scale_mask(shadow, 0.8), (16, 10, 30))
    warm = scale_mask(mask.filter(ImageFilter.GaussianBlur(9 * s)), 0.55)
    img = screen_colour(img, warm, (200, 120, 90))
    gold = vertical_gradient(
        w, h, [(0.0, (255, 248, 226)), (0.17, (250, 226, 170)), (0.24, (226, 176, 110))]
    )
    img = paint(img, mask, gold)

    # the subtitle between two rules ending in small diamonds; DejaVu has no full-width tilde
    tilde = ImageFont.truetype(CJK, 21 * s)
    italic = ImageFont.truetype(SERIF_ITALIC, 21 * s)
    subtitle = [("～", tilde), ("Velloran", italic), ("～", tilde)]
    mask = centred_text(img.size, subtitle, cx, 136 * s, 2.5 * s)
    img = halo_text(img, mask, (246, 224, 196), (20, 14, 36), 3 * s, 0.9)
    rule = Image.new("L", img.size, 0)
    draw = ImageDraw.Draw(rule)
    half = runs_width(subtitle, 2.5 * s) / 2
    y = 129 * s
    for direction in (-1, 1):
        inner = cx + direction * (half + 12 * s)
        outer = cx + direction * (half + 92 * s)
        draw.line([(inner, y), (outer, y)], fill=200, width=s)
        d = inner + direction * 4 * s
        draw.polygon([(d - 3 * s, y), (d, y - 3 * s), (d + 3 * s, y), (d, y + 3 * s)], fill=230)
    img = paint(img, rule, (236, 196, 140))

    edition = [("简体中文汉化版", ImageFont.truetype(CJK, 16 * s))]
    mask = centred_text(img.size, edition, cx, 166 * s, 5 * s)
    img = halo_text(img, mask, (252, 240, 224), (24, 16, 40), 2.5 * s, 1.0)

    group = [("Corvale汉化组", ImageFont.truetype(CJK, 13 * s))]
    right = w - 14 * s - runs_width(group, s)
    mask = text_mask(img.size, group, (right, h - 12 * s), s)
    return halo_text(img, scale_mask(mask, 0.88), (232, 212, 220), (14, 8, 18), 2 * s, 0.9)


def grain(img, rng, amount):
    """Fine film grain, which also keeps the gradients from banding."""
    w, h = img.size
    noise = Image.frombytes("L", (w, h), rng.randbytes(w * h))
    noise = noise.filter(ImageFilter.GaussianBlur(0.45)).point(lambda v: int(128 + (v - 128) * 3.2))
    noise = noise.point(lambda v: max(0, min(255, v)) * 2 * amount // 255)
    return ImageChops.add(img, Image.merge("RGB", (noise, noise, noise)), 1.0, -amount)


def background():
    rng = random.Random(1879)
    img = scene(rng)
    img = lettering(img)
    img = img.resize((BG_W, BG_H), Image.LANCZOS)
    return grain(img, rng, 7)


# ---------------------------------------------------------------------------------------------
# JPEG output at an exact size


def jpeg_bytes(img, quality):
    out = io.BytesIO()
    img.save(out, "JPEG", quality=quality, subsampling=0, progressive=False, optimize=True)
    return out.getvalue()


def exact_size_jpeg(img, size):
    """Best quality that fits, then COM segments after the JFIF header make up the difference.

    A COM segment is FF FE, a 2-byte length counting itself, then up to 65533 bytes of text that
    decoders skip, so the file stays a valid baseline JPEG whatever the padding.
    """
    best = None
    for quality in range(60, 99):
        data = jpeg_bytes(img, quality)
        if len(data) <= size - 4:
            best = data
    if best is None:
        sys.exit("background.jpg: even quality 60 is larger than %d bytes" % size)
    gap = size - len(best)
    segments = []
    text = b"Brindlemoor - Velloran / Corvale. "
    while gap:
        n = min(gap, 65537)
        if gap - n in (1, 2, 3):
            n -= 4  # leave room for one more whole segment
        body = (text * (n // len(text) + 1))[: n - 4]
        segments.append(b"\xff\xfe" + struct.pack(">H", n - 2) + body)
        gap -= n
    at = 2  # after SOI, or after JFIF's APP0, which must come first
    if best[2:4] == b"\xff\xe0":
        at = 4 + struct.unpack(">H", best[4:6])[0]
    return best[:at] + b"".join(segments) + best[at:]


# ---------------------------------------------------------------------------------------------
# The emblem: a standing stone under a crescent moon, on a dusk disc ringed in gold


def emblem(size):
    """RGBA emblem drawn large and scaled down; small sizes get a bolder moon and ring."""
    k = max(4, -(-1024 // size))
    r_px = size * k
    small = size <= 24

    def box(cx, cy, rx, ry=None):
        ry = rx if ry is None else ry
        return [(cx - rx) * r_px, (cy - ry) * r_px, (cx + rx) * r_px, (cy + ry) * r_px]

    def poly(points):
        return [(x * r_px, y * r_px) for x, y in points]

    radius = 0.5 - 0.7 / size  # no lone pixel pokes out where the circle meets the edge
    ring = max(1.1 / size, 0.05)
    outline = max(0.6 / size, 0.012)

    disc = Image.new("L", (r_px, r_px), 0)
    ImageDraw.Draw(disc).ellipse(box(0.5, 0.5, radius), fill=255)
    inner = Image.new("L", (r_px, r_px), 0)
    ImageDraw.Draw(inner).ellipse(box(0.5, 0.5, radius - ring), fill=255)

    img = vertical_gradient(r_px, r_px, [
        (0.1, (20, 22, 60)), (0.38, (64, 46, 110)), (0.58, (168, 88, 128)), (0.7, (240, 150, 112)),
        (0.78, (252, 204, 140)),
    ])
    draw = ImageDraw.Draw(img)
    if size >= 48:
        rng = random.Random(size)
        for _ in range(size // 8):
            x, y = rng.uniform(0.15, 0.85), rng.uniform(0.12, 0.45)
            draw.ellipse(box(x, y, rng.uniform(0.004, 0.009)), fill=(250, 240, 220))

    # crescent moon, opening to the upper right
    mx, my, mr = (0.70, 0.30, 0.17) if small else (0.69, 0.29, 0.14)
    cut = (0.075, -0.06, 0.85) if small else (0.06, -0.05, 0.86)
    moon = Image.new("L", (r_px, r_px), 0)
    md = ImageDraw.Draw(moon)
    md.ellipse(box(mx, my, mr), fill=255)
    md.ellipse(box(mx + cut[0], my + cut[1], mr * cut[2]), fill=0)
    if not small:
        img = screen_colour(img, moon.filter(ImageFilter.GaussianBlur(r_px * 0.04)), (90, 80, 90))
    img = paint(img, moon, (252, 242, 212))

    # heather-covered hill
    hill = Image.new("L", (r_px, r_px), 0)
    ImageDraw.Draw(hill).ellipse(box(0.5, 1.18, 0.8, 0.46), fill=255)
    hill_colour = vertical_gradient(r_px, r_px, [(0.72, (112, 52, 112)), (0.95, (46, 22, 56))])
    img = paint(img, hill, hill_colour)
    if size >= 32:
        # sprigs of heather along the crest, thinning out down the slope
        rng = random.Random(size + 1)
        draw = ImageDraw.Draw(img)
        stroke = max(1, int(r_px * 0.009))
        for _ in range(size * 3):
            x = rng.uniform(0.05, 0.95)
            y = rng.triangular(0.72, 1.0, 0.74)
            if hill.getpixel((int(x * r_px), min(r_px - 1, int(y * r_px)))) < 255:
                continue
            tall = rng.uniform(0.025, 0.05)
            colour = rng.choice([(200, 108, 172), (226, 136, 190), (156, 76, 142), (120, 58, 118)])
            shade = 1.0 - (y - 0.74) * 2.2
            colour = tuple(int(c * shade) for c in colour)
            lean = rng.uniform(-0.012, 0.012)
            draw.line(poly([(x, y), (x + lean, y - tall)]), fill=colour, width=stroke)

    # the standing stone: a dark body with its moonward face lit
    base, top = 0.84, 0.195
    stone = poly([(0.31, base), (0.33, 0.36), (0.355, 0.25), (0.39, 0.205), (0.44, top),
                  (0.49, 0.235), (0.51, 0.32), (0.53, base)])
    face = poly([(0.455, base), (0.47, 0.34), (0.46, 0.25), (0.44, top), (0.49, 0.235),
                 (0.51, 0.32), (0.53, base)])
    draw = ImageDraw.Draw(img)
    draw.polygon(stone, fill=(40, 34, 62))
    draw.polygon(face, fill=(112, 104, 148) if small else (98, 90, 136))
    if not small:
        for y, x0, x1 in ((0.45, 0.36, 0.42), (0.6, 0.35, 0.41), (0.7, 0.38, 0.43)):
            draw.line(poly([(x0, y), (x1, y + 0.02)]), fill=(62, 54, 88), width=max(1, r_px // 200))

    # gold ring with a dark edge so it holds on light and dark desktops
    rim = vertical_gradient(
        r_px, r_px, [(0.0, (250, 222, 150)), (0.5, (214, 160, 86)), (1.0, (160, 104, 56))]
    )
    img = Image.composite(img, rim, inner)
    edge = Image.new("L", (r_px, r_px), 0)
    ImageDraw.Draw(edge).ellipse(box(0.5, 0.5, radius), fill=255)
    ImageDraw.Draw(edge).ellipse(box(0.5, 0.5, radius - outline), fill=0)
    img = paint(img, edge, (58, 30, 40))

    out = img.convert("RGBA")
    out.putalpha(disc)
    return out.resize((size, size), Image.LANCZOS if size >= 48 else Image.BOX)


# ---------------------------------------------------------------------------------------------
# Icon file

ALPHA_CUT = 128  # pixels less opaque than this are transparent in the 1-bit masks and palettes


def palette_image(rgba, colours, dither):
    """Palette image: index 0 is black (the transparent pixels), the rest fit the opaque ones."""
    size = rgba.size
    alpha = rgba.getchannel("A")
    rgb = rgba.convert("RGB")
    opaque = [p for p, a in zip(rgb.getdata(), alpha.getdata()) if a >= ALPHA_CUT]
    sample = Image.new("RGB", (len(opaque), 1))
    sample.putdata(opaque)
    fitted = sample.quantize(colours - 1, Image.Quantize.MEDIANCUT)
    palette = fitted.getpalette()[: 3 * (colours - 1)]
    palette += [0, 0, 0] * (colours - 1 - len(palette) // 3)
    ref = Image.new("P", (1, 1))
    ref.putpalette(palette)
    mapped = rgb.quantize(palette=ref, dither=dither).tobytes()
    if max(mapped) >= colours - 1:
        sys.exit("palette mapping used an index outside the palette")
    shifted = Image.frombytes("L", size, mapped.translate(bytes(range(1, 256)) + b"\0"))
    solid = alpha.point(lambda a: 255 if a >= ALPHA_CUT else 0)
    indices = Image.composite(shifted, Image.new("L", size, 0), solid)
    out = Image.frombytes("P", size, indices.tobytes())
    out.putpalette([0, 0, 0] + palette)
    return out


def png_bytes(img, text=None, **options):
    info = None
    if text is not None:
        info = PngImagePlugin.PngInfo()
        info.add_text("Comment", text)
    out = io.BytesIO()
    img.save(out, "PNG", compress_level=9, pnginfo=info, **options)
    return out.getvalue()


def and_mask(rgba):
    """1-bit mask rows, bottom-up, each padded to 32 bits; a set bit lets the desktop through."""
    w, h = rgba.size
    clear = rgba.getchannel("A").point(lambda a: 255 if a < ALPHA_CUT else 0).convert("1")
    return padded_rows(clear.tobytes("raw", "1"), (w + 7) // 8, h)


def padded_rows(data, row_bytes, height):
    stride = (row_bytes + 3) & ~3
    rows = [data[y * row_bytes : (y + 1) * row_bytes].ljust(stride, b"\0") for y in range(height)]
    return b"".join(reversed(rows))


def dib_bytes(rgba, bpp):
    """Icon DIB: BITMAPINFOHEADER (height doubled for the mask), palette, colour rows, mask."""
    w, h = rgba.size
    if bpp == 32:
        clear = rgba.getchannel("A").point(lambda a: 0 if a < ALPHA_CUT else 255)
        pixels = Image.composite(rgba, Image.new("RGBA", rgba.size, 0), clear)
        colour = padded_rows(pixels.tobytes("raw", "BGRA"), 4 * w, h)
        palette = b""
    else:
        img = palette_image(rgba, 1 << bpp, Image.Dither.NONE)
        rgb = img.getpalette()
        palette = b"".join(
            bytes((rgb[i + 2], rgb[i + 1], rgb[i], 0)) for i in range(0, 3 << bpp, 3)
        )
        raw = img.tobytes("raw", "P;4" if bpp == 4 else "P")
        colour = padded_rows(raw, (w * bpp + 7) // 8, h)
    mask = and_mask(rgba)
    header = struct.pack(
        "<IiiHHIIiiII", 40, w, 2 * h, 1, bpp, 0, len(colour) + len(mask), 0, 0, 0, 0
    )
    return header + palette + colour + mask


# (size, bits per pixel, stored as PNG) in directory order
ICON_IMAGES = [
    (256, 4, True), (256, 8, True), (256, 32, True),
    (16, 4, False), (32, 4, False), (48, 4, False),
    (16, 8, False), (32, 8, False), (48, 8, False),
    (16, 32, False), (24, 32, False), (32, 32, False), (48, 32, False),
    (64, 32, False), (72, 32, False), (96, 32, False), (128, 32, False),
]
PAD_IMAGE = 2  # the RGBA PNG carries the text chunk that brings the file to its size


def icon_image(art, size, bpp, as_png, text=None):
    rgba = art[size]
    if not as_png:
        return dib_bytes(rgba, bpp)
    if bpp == 32:
        return png_bytes(rgba, text)
    img = palette_image(rgba, 1 << bpp, Image.Dither.FLOYDSTEINBERG)
    return png_bytes(img, text, bits=bpp, transparency=0)


def ico_bytes(images):
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, blobs = [], []
    for (size, bpp, _), data in images:
        dim = size if size < 256 else 0
        colours = 16 if bpp == 4 else 0
        entries.append(struct.pack("<BBBBHHII", dim, dim, colours, 0, 1, bpp, len(data), offset))
        blobs.append(data)
        offset += len(data)
    return header + b"".join(entries) + b"".join(blobs)


def exact_size_icon(size):
    """Builds the icon, then a tEXt chunk in one PNG image makes up the difference.

    PNG readers skip ancillary chunks they do not need, so the image stays valid; the chunk costs
    12 bytes of framing plus the keyword and its terminating NUL.
    """
    art = {s: emblem(s) for s in sorted({spec[0] for spec in ICON_IMAGES})}
    images = [(spec, icon_image(art, *spec)) for spec in ICON_IMAGES]
    keyword_cost = 12 + len("Comment") + 1
    gap = size - len(ico_bytes(images)) - keyword_cost
    if gap < 0:
        sys.exit("program.ico: %d bytes over its %d-byte budget" % (-gap, size))
    line = "Brindlemoor ~Velloran~ icon, Corvale. "
    text = (line * (gap // len(line) + 1))[:gap]
    images[PAD_IMAGE] = (ICON_IMAGES[PAD_IMAGE], icon_image(art, *ICON_IMAGES[PAD_IMAGE], text))
    data = ico_bytes(images)
    if len(data) != size:
        sys.exit("program.ico: came to %d bytes, %d wanted" % (len(data), size))
    return data


# ---------------------------------------------------------------------------------------------
# Entry point


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    print("%s: %d bytes" % (os.path.relpath(path, ROOT), len(data)))


def main():
    write(os.path.join(ROOT, "app", "background.jpg"), exact_size_jpeg(background(), JPEG_SIZE))
    write(os.path.join(ROOT, "app", "program.ico"), exact_size_icon(ICO_SIZE))


if __name__ == "__main__":
    main()
