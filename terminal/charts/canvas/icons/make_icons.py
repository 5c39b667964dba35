#!/usr/bin/env python3
"""Draws the chart icons IC1 .. IC21 (16 x 16, 256-colour PNG) used by the formula drawing.

Run from this folder: python3 make_icons.py. The bottom-left pixel of every icon is the colour
drawn as transparent: white in IC1 .. IC20, black in IC21.
"""
import math
import struct
import zlib

PALETTE = {
    '.': (255, 255, 255), 'K': (0, 0, 0), 'R': (230, 0, 0), 'r': (150, 0, 0),
    'G': (0, 170, 0), 'D': (0, 100, 0), 'B': (0, 60, 230), 'b': (120, 170, 255),
    'Y': (255, 220, 0), 'O': (255, 140, 0), 'P': (150, 40, 170), 'N': (140, 80, 20),
    'n': (200, 150, 60), 'g': (128, 128, 128), 'l': (200, 200, 200), 'S': (250, 200, 150),
    'c': (0, 200, 220), 'w': (254, 254, 254),
}
KEYS = list(PALETTE)


def blank(fill='.'):
    return [[fill] * 16 for _ in range(16)]


def art(rows):
    assert len(rows) == 16 and all(len(r) == 16 for r in rows), rows
    return [list(r) for r in rows]


def disc(g, cx, cy, r, c, ring=None):
    for y in range(16):
        for x in range(16):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if d <= r:
                g[y][x] = ring if ring and d > r - 1 else c


def put(g, pts, c):
    for x, y in pts:
        g[y][x] = c


def face(body, ring, mouth):
    g = blank()
    disc(g, 8, 8, 7.5, body, ring)
    put(g, [(5, 5), (5, 6), (10, 5), (10, 6)], 'K')
    put(g, mouth, 'K')
    return g


def flip(g):
    return [row[:] for row in reversed(g)]


ICONS = {}
ICONS[1] = art([
    "................",
    ".......RR.......",
    "......RRRR......",
    ".....RRRRRR.....",
    "....RRRRRRRR....",
    "...RRRRRRRRRR...",
    "..RRRRRRRRRRRR..",
    "......RRRR......",
    "......RRRR......",
    "......RRRR......",
    "......RRRR......",
    "......RRRR......",
    "......RRRR......",
    "......RRRR......",
    "......RRRR......",
    "................",
])
ICONS[2] = [[('G' if ch == 'R' else ch) for ch in row] for row in flip(ICONS[1])]
ICONS[3] = face('Y', 'O', [(7, 10), (8, 10), (6, 11), (9, 11), (6, 12), (9, 12), (7, 13), (8, 13)])
ICONS[4] = face('Y', 'O', [(5, 12), (6, 11), (7, 11), (8, 11), (9, 11), (10, 12)])
ICONS[5] = face('Y', 'O', [(4, 10), (5, 11), (6, 12), (7, 12), (8, 12), (9, 12), (10, 11), (11, 10)])
ICONS[6] = face('P', 'r', [(4, 12), (5, 11), (6, 10), (7, 10), (8, 10), (9, 10), (10, 11), (11, 12),
                           (4, 4), (6, 4), (9, 4), (11, 4)])
ICONS[7] = art([
    "................",
    "...RRRRRRRR.....",
    "...RRRRRRRRR....",
    "...RR.....RRR...",
    "...RR......RR...",
    "...RR......RR...",
    "...RR.....RRR...",
    "...RRRRRRRRR....",
    "...RRRRRRRRRR...",
    "...RR......RRR..",
    "...RR.......RR..",
    "...RR.......RR..",
    "...RR......RRR..",
    "...RRRRRRRRRR...",
    "...RRRRRRRRR....",
    "................",
])
ICONS[8] = art([
    "................",
    ".....GGGGGGG....",
    "....GGGGGGGGG...",
    "...GGG.....GG...",
    "...GG...........",
    "...GGG..........",
    "....GGGGGG......",
    ".....GGGGGGG....",
    "..........GGG...",
    "...........GG...",
    "...........GG...",
    "...GG.....GGG...",
    "...GGGGGGGGG....",
    "....GGGGGGG.....",
    "................",
    "................",
])
ICONS[9] = art([
    "................",
    "......NNNN......",
    ".......NN.......",
    "......nnnn......",
    ".....nNNNNn.....",
    "....nnnnnnnn....",
    "...nnnnYnnnnn...",
    "..nnnnYYYYnnnn..",
    "..nnnnYnnnnnnn..",
    "..nnnnnYYnnnnn..",
    "..nnnnnnnYnnnn..",
    "..nnnnYYYYnnnn..",
    "..nnnnnnYnnnnn..",
    "...nnnnnnnnnn...",
    "....NNNNNNNN....",
    "................",
])
ICONS[10] = art([
    "................",
    ".......NN.......",
    "..GGGGGGGGGGG...",
    "..GwwwwwwwwwGG..",
    "..GGGGGGGGGGGGG.",
    "..GwwwwwwwwwGG..",
    "..GGGGGGGGGGG...",
    ".......NN.......",
    ".......NN.......",
    ".......NN.......",
    ".......NN.......",
    ".......NN.......",
    ".......NN.......",
    ".......NN.......",
    ".....DDDDDD.....",
    "................",
])
ICONS[11] = art([
    "................",
    "......KK........",
    ".....KSSK.......",
    ".....KSSK.......",
    ".....KSSK.......",
    ".....KSSKKKKK...",
    ".....KSSKSSKSKK.",
    "..KK.KSSKSSKSKSK",
    "..KSKKSSSSSSSSSK",
    "..KSSKSSSSSSSSSK",
    "...KSSSSSSSSSSSK",
    "...KSSSSSSSSSSK.",
    "....KSSSSSSSSSK.",
    ".....KSSSSSSSK..",
    ".....KKKKKKKKK..",
    "................",
])
ICONS[12] = flip(ICONS[11])
ICONS[13] = blank()
disc(ICONS[13], 8, 8, 7, 'R', 'r')
put(ICONS[13], [(5, 4), (6, 4), (4, 5), (5, 5)], 'w')
ICONS[14] = blank()
disc(ICONS[14], 8, 8, 7, 'B', 'K')
put(ICONS[14], [(5, 4), (6, 4), (4, 5), (5, 5)], 'b')
ICONS[15] = art([
    "................",
    "........KKK.....",
    "........KKK.....",
    "........KKK.....",
    "......KKKK......",
    ".....K.KKKKK....",
    "....K..KK...K...",
    "......KKK.......",
    "......KK........",
    ".....KK.KK......",
    "....KK...KK.....",
    "...KK.....K.....",
    "..KK......K.....",
    "..........KK....",
    "................",
    "................",
])
ICONS[16] = blank()
disc(ICONS[16], 8, 9.5, 6.5, 'G', 'D')
put(ICONS[16], [(8, 1), (8, 2), (8, 3)], 'N')
put(ICONS[16], [(9, 1), (10, 1), (10, 2), (11, 2)], 'D')
ICONS[17] = blank()
disc(ICONS[17], 8, 9, 6.8, 'O', 'N')
put(ICONS[17], [(8, 1), (8, 2), (7, 1), (9, 1), (10, 2)], 'G')
put(ICONS[17], [(6, 6), (5, 7)], 'Y')
ICONS[18] = blank()
disc(ICONS[18], 8, 4.5, 3.6, 'R')
disc(ICONS[18], 4.3, 11, 3.6, 'G')
disc(ICONS[18], 11.7, 11, 3.6, 'B')
ICONS[19] = art([
    "................",
    "................",
    "....g.g.g.......",
    ".....g.g.g......",
    "................",
    "..KKKKKKKKKK....",
    "..KllllllllKKK..",
    "..KllllllllK.K..",
    "..KllllllllK.K..",
    "..KllllllllKKK..",
    "...KllllllK.....",
    "...KllllllK.....",
    "....KKKKKK......",
    ".KKKKKKKKKKKK...",
    "..KKKKKKKKKK....",
    "................",
])
ICONS[20] = art([
    "................",
    "...cccccccccc...",
    "...c........c...",
    "...c........c...",
    "...cRRRRRRRRc...",
    "....cRRRRRRc....",
    ".....cRRRRc.....",
    "......cccc......",
    ".......cc.......",
    ".......cc.......",
    ".......cc.......",
    ".......cc.......",
    ".......cc.......",
    ".....cccccc.....",
    "....cccccccc....",
    "................",
])
ICONS[21] = art([
    "KKKKKKKKKKKKKKKK",
    "KKKKKKRRKKKKKKKK",
    "KKKKKRRRRKKKKKKK",
    "KKKKRRRRRRKKKKKK",
    "KKKKKKRRKKKKKKKK",
    "KKKKRRRRRRKKKKKK",
    "KKKRRKRRKRRKKKKK",
    "KKKRRKRRKKKKKKKK",
    "KKKKRRRRRKKKKKKK",
    "KKKKKKRRRRKKKKKK",
    "KKKKKKRRKRRKKKKK",
    "KKKRRKRRKRRKKKKK",
    "KKKKRRRRRRKKKKKK",
    "KKKKKKRRKKKKKKKK",
    "KKKKKKRRKKKKKKKK",
    "KKKKKKKKKKKKKKKK",
])


def png(grid):
    used = []
    for row in grid:
        for ch in row:
            if ch not in used:
                used.append(ch)
    used.sort(key=KEYS.index)
    plte = b''.join(bytes(PALETTE[ch]) for ch in used)
    plte += bytes(3 * (256 - len(used)))  # a full 256-colour palette
    raw = b''.join(b'\0' + bytes(used.index(ch) for ch in row) for row in grid)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 16, 16, 8, 3, 0, 0, 0))
            + chunk(b'PLTE', plte) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


for n, grid in ICONS.items():
    assert grid[15][0] == ('K' if n == 21 else '.'), n
    with open('IC%d.png' % n, 'wb') as f:
        f.write(png(grid))
