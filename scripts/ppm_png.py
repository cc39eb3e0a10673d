#!/usr/bin/env python3
"""The tour's pictures: a binary colour PNM file as PNG, and PNG files compared pixel by pixel.

    ppm_png.py write IN.ppm OUT.png
    ppm_png.py same A.png B.png     (status 0 when their sizes and pixels are equal)

Only what the program writes is read: P6 with a maximum of 255, and 8-bit RGB PNG without
interlace as written here.
"""
import struct
import sys
import zlib


def read_ppm(path):
    data = open(path, 'rb').read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b'#':
            at = data.index(b'\n', at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b'P6' or fields[3] != b'255':
        raise SystemExit('%s: not a P6 picture of 8-bit samples' % path)
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:at + 1 + 3 * width * height]
    return width, height, pixels


def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)


def write_png(path, width, height, pixels):
    rows = b''.join(b'\0' + pixels[3 * width * y:3 * width * (y + 1)] for y in range(height))
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))


def read_png(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise SystemExit('%s: not a PNG file' % path)
    at, idat, width, height = 8, b'', 0, 0
    while at < len(data):
        n, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + n]
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            if depth != 8 or colour != 2 or interlace != 0:
                raise SystemExit('%s: not 8-bit RGB without interlace' % path)
        elif kind == b'IDAT':
            idat += body
        at += 12 + n
    raw, stride, pixels, prev = zlib.decompress(idat), 3 * width, bytearray(), bytearray(3 * width)
    for y in range(height):
        kind, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - 3] if i >= 3 else 0
            b, c = prev[i], prev[i - 3] if i >= 3 else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        pixels += row
        prev = row
    return width, height, bytes(pixels)


if __name__ == '__main__':
    if len(sys.argv) == 4 and sys.argv[1] == 'write':
        write_png(sys.argv[3], *read_ppm(sys.argv[2]))
    elif len(sys.argv) == 4 and sys.argv[1] == 'same':
        sys.exit(0 if read_png(sys.argv[2]) == read_png(sys.argv[3]) else 1)
    else:
        raise SystemExit(__doc__)
