#!/usr/bin/env python3
"""Compares two folders of PNG pictures, picture by picture, pixel by pixel.

    scripts/compare_shots.py BEFORE AFTER [DIFF_DIR]

Prints each picture that differs with the number of differing pixels and their bounding box, and
the pictures found in one folder only. With DIFF_DIR, writes for each pair that differs a picture
of the same name there: the AFTER picture faded towards white with every differing pixel in magenta.
Exits 0 when every picture is in both folders with the same pixels, 1 otherwise, 2 on bad input.
Standard library only: the PNG reader below takes 8-bit pictures that are not interlaced, which is
what Qt and pdftoppm write.
"""

import os
import struct
import sys
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


class PngError(Exception):
    pass


def chunks(data):
    if not data.startswith(PNG_SIGNATURE):
        raise PngError("not a PNG file")
    at = len(PNG_SIGNATURE)
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if len(body) != length:
            raise PngError("truncated chunk")
        yield kind, body
        at += 12 + length
        if kind == b"IEND":
            return
    raise PngError("no IEND chunk")


def unfilter(raw, width, height, bpp):
    """The scanlines without their filter bytes, as one bytearray."""
    stride = width * bpp
    out = bytearray(stride * height)
    prior = bytearray(stride)
    at = 0
    for y in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        if len(line) != stride:
            raise PngError("truncated image data")
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 0xFF
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + prior[i]) & 0xFF
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prior[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = prior[i]
                c = prior[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                if pa <= pb and pa <= pc:
                    predictor = a
                elif pb <= pc:
                    predictor = b
                else:
                    predictor = c
                line[i] = (line[i] + predictor) & 0xFF
        elif kind != 0:
            raise PngError("unknown filter %d" % kind)
        out[y * stride:(y + 1) * stride] = line
        prior = line
    return out


def read_png(path):
    """(width, height, RGBA bytes) of the picture at path."""
    with open(path, "rb") as f:
        data = f.read()
    header = None
    palette = b""
    transparency = b""
    idat = []
    for kind, body in chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"tRNS":
            transparency = body
        elif kind == b"IDAT":
            idat.append(body)
    if header is None:
        raise PngError("no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in CHANNELS or interlace != 0:
        raise PngError("only 8-bit pictures without interlacing are read (depth %d, colour type %d, "
                       "interlace %d)" % (depth, colour, interlace))
    channels = CHANNELS[colour]
    pixels = unfilter(zlib.decompress(b"".join(idat)), width, height, channels)
    if colour == 6:
        return width, height, bytes(pixels)
    rgba = bytearray(width * height * 4)
    if colour == 2:
        rgba[0::4] = pixels[0::3]
        rgba[1::4] = pixels[1::3]
        rgba[2::4] = pixels[2::3]
        rgba[3::4] = b"\xff" * (width * height)
    elif colour == 0:
        for k in range(3):
            rgba[k::4] = pixels
        rgba[3::4] = b"\xff" * (width * height)
    elif colour == 4:
        for k in range(3):
            rgba[k::4] = pixels[0::2]
        rgba[3::4] = pixels[1::2]
    else:  # a palette
        table = []
        for i in range(256):
            rgb = palette[3 * i:3 * i + 3] or b"\0\0\0"
            alpha = transparency[i:i + 1] or b"\xff"
            table.append(rgb + alpha)
        rgba = bytearray(b"".join(table[p] for p in pixels))
    return width, height, bytes(rgba)


def write_png(path, width, height, rgba):
    rows = b"".join(b"\0" + rgba[y * width * 4:(y + 1) * width * 4] for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(PNG_SIGNATURE)
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 6)))
        f.write(chunk(b"IEND", b""))


FADE = bytes(176 + c * 79 // 255 for c in range(256))


def compare(before, after):
    """(differing pixels, (left, top, right, bottom) or None, diff picture as (w, h, rgba))."""
    bw, bh, bp = before
    aw, ah, ap = after
    width, height = max(bw, aw), max(bh, ah)
    # The AFTER picture faded towards white, on a canvas as large as both.
    diff = bytearray(b"\xff" * (width * height * 4))
    for y in range(ah):
        row = bytearray(ap[y * aw * 4:(y + 1) * aw * 4].translate(FADE))
        row[3::4] = b"\xff" * aw
        diff[y * width * 4:y * width * 4 + aw * 4] = row
    count = 0
    left, top, right, bottom = width, height, -1, -1
    for y in range(height):
        a_row = ap[y * aw * 4:(y + 1) * aw * 4] if y < ah else b""
        b_row = bp[y * bw * 4:(y + 1) * bw * 4] if y < bh else b""
        if bw == aw and a_row == b_row and y < ah and y < bh:
            continue
        for x in range(width):
            a_pixel = a_row[x * 4:x * 4 + 4] if x < aw else b""
            b_pixel = b_row[x * 4:x * 4 + 4] if x < bw else b""
            if a_pixel and a_pixel == b_pixel:
                continue
            at = (y * width + x) * 4
            diff[at:at + 4] = b"\xff\x00\xff\xff"
            count += 1
            left, top = min(left, x), min(top, y)
            right, bottom = max(right, x), max(bottom, y)
    box = (left, top, right, bottom) if count else None
    return count, box, (width, height, bytes(diff))


def pictures(folder):
    return {name for name in os.listdir(folder) if name.lower().endswith(".png")}


def main(argv):
    if len(argv) not in (3, 4) or not os.path.isdir(argv[1]) or not os.path.isdir(argv[2]):
        print("usage: " + __doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    before_dir, after_dir = argv[1], argv[2]
    diff_dir = argv[3] if len(argv) == 4 else None
    if diff_dir:
        os.makedirs(diff_dir, exist_ok=True)
    before, after = pictures(before_dir), pictures(after_dir)
    differing = 0
    for name in sorted(before & after):
        first, second = os.path.join(before_dir, name), os.path.join(after_dir, name)
        with open(first, "rb") as f1, open(second, "rb") as f2:
            if f1.read() == f2.read():
                continue
        try:
            old, new = read_png(first), read_png(second)
        except (PngError, zlib.error, OSError) as e:
            print("%s: cannot read: %s" % (name, e))
            differing += 1
            continue
        if old == new:
            continue
        count, box, picture = compare(old, new)
        if count == 0:
            continue
        differing += 1
        size = "" if old[:2] == new[:2] else ", size %dx%d -> %dx%d" % (old[0], old[1], new[0], new[1])
        left, top, right, bottom = box
        print("%s: %d pixels differ, box x %d..%d, y %d..%d (%dx%d)%s"
              % (name, count, left, right, top, bottom, right - left + 1, bottom - top + 1, size))
        if diff_dir:
            write_png(os.path.join(diff_dir, name), *picture)
    for name in sorted(before - after):
        print("%s: only in %s" % (name, before_dir))
    for name in sorted(after - before):
        print("%s: only in %s" % (name, after_dir))
    lonely = len(before ^ after)
    print("%d pictures in both, %d differ, %d in one folder only" % (len(before & after), differing, lonely))
    return 1 if differing or lonely else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
