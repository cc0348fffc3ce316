#!/usr/bin/env python3
"""Writes small files that promise huge pictures, to try the header check and both front ends on.

    tools/make_load_bombs.py OUTDIR

jpeg-20000-square.jpg   a baseline JPEG of 20000 x 20000 pixels in about 1.2 KB (its data ends
                        early: libjpeg finishes the picture grey)
gif-24000-square.gif    one frame of 24000 x 24000 pixels of one colour, LZW at its best
jpeg-3000-scans.jpg     a progressive JPEG of 3000 scans that add nothing
gif-40-frames.gif       40 frames of 6000 x 6000 pixels of one colour

Then, e.g.: build/tavrin-mirova-batch -o /tmp/out negative -- OUTDIR/gif-40-frames.gif
Nothing here is committed as a binary: the files are made when needed."""
import os
import struct
import sys


def be16(v):
    return struct.pack('>H', v)


# --- JPEG -------------------------------------------------------------------------------------

def segment(marker, payload):
    return bytes([0xFF, marker]) + be16(len(payload) + 2) + payload


def quant_table():
    return segment(0xDB, b'\x00' + bytes([1] * 64))


def huffman_table(table_class, ident):
    # One code of length 1 for the symbol 0: a DC difference of 0, or an end of block.
    counts = bytes([1] + [0] * 15)
    return segment(0xC4, bytes([table_class << 4 | ident]) + counts + b'\x00')


def jpeg_20000_square():
    width = height = 20000
    out = b'\xFF\xD8' + quant_table() + huffman_table(0, 0) + huffman_table(1, 0)
    out += segment(0xC0, b'\x08' + be16(height) + be16(width) + b'\x01' + b'\x01\x11\x00')
    out += segment(0xDA, b'\x01\x01\x00\x00\x3F\x00')
    # Every block is "DC 0, end of block": two zero bits. A kilobyte covers 4096 of the
    # 6.25 million blocks; the file then simply ends.
    return out + bytes(1000)


def jpeg_3000_scans():
    out = b'\xFF\xD8' + quant_table() + huffman_table(0, 0) + huffman_table(1, 0)
    out += segment(0xC2, b'\x08' + be16(8) + be16(8) + b'\x01' + b'\x01\x11\x00')
    out += segment(0xDA, b'\x01\x01\x00\x00\x00\x00') + b'\x00'  # the DC scan
    for _ in range(2999):
        # An AC scan whose one block ends at once; each comes with its own tables, as such files do.
        out += huffman_table(1, 0) + quant_table()
        out += segment(0xDA, b'\x01\x01\x00\x01\x3F\x00') + b'\x00'
    return out + b'\xFF\xD9'


# --- GIF --------------------------------------------------------------------------------------

class BitWriter:
    def __init__(self):
        self.data = bytearray()
        self.bits = 0
        self.count = 0

    def put(self, code, width):
        self.bits |= code << self.count
        self.count += width
        while self.count >= 8:
            self.data.append(self.bits & 0xFF)
            self.bits >>= 8
            self.count -= 8

    def flush(self):
        if self.count:
            self.data.append(self.bits & 0xFF)
        return bytes(self.data)


def lzw_one_colour(pixels, code_size=8):
    """Codes for `pixels` pixels of colour 0: after each clear a literal, then codes standing for
    2, 3, 4 ... pixels, each the one the decoder defines as it reads it; a clear when the table is
    full. Every code is written in the width the decoder reads it with."""
    clear, end = 1 << code_size, (1 << code_size) + 1
    out = BitWriter()
    left, width = pixels, code_size + 1
    while left > 0:
        out.put(clear, width)
        width, next_code = code_size + 1, clear + 2
        out.put(0, width)
        left, length = left - 1, 1
        while left > 0 and next_code < 4096:
            if left > length:
                length += 1
                out.put(next_code, width)
                left -= length
            else:  # the last few pixels: a code defined before that stands for just as many
                out.put(clear + left if left >= 2 else 0, width)
                left = 0
            next_code += 1
            if next_code == 1 << width and width < 12:
                width += 1
    out.put(end, width)
    data = out.flush()
    blocks = bytearray()
    for at in range(0, len(data), 255):
        chunk = data[at:at + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes([code_size]) + bytes(blocks) + b'\x00'


def gif(screen, frames):
    width, height = screen
    out = b'GIF89a' + struct.pack('<HH', width, height) + b'\xF7\x00\x00' + bytes(768)
    for _ in range(frames):
        out += b'\x2C' + struct.pack('<HHHHB', 0, 0, width, height, 0)
        out += lzw_one_colour(width * height)
    return out + b';'


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    files = {
        'jpeg-20000-square.jpg': jpeg_20000_square(),
        'gif-24000-square.gif': gif((24000, 24000), 1),
        'jpeg-3000-scans.jpg': jpeg_3000_scans(),
        'gif-40-frames.gif': gif((6000, 6000), 40),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)
        print(f'{name}: {len(data)} bytes')


if __name__ == '__main__':
    main()
