#!/usr/bin/env python3
"""Writes the table of icon names and their characters of a ligature icon font, as C++.

The icon font draws an icon for its name ("bolt") through a ligature. Shaping a name through the font's
ligature table costs far more than drawing one character, and the first frame of the window draws a dozen
icons, so the program looks the character up in this table and draws that instead. The table is read from
the font's own ligature substitutions (GSUB lookup type 4, also inside extension lookups) and its
character map, so it always matches the embedded font.

usage: icon_font_codes.py FONT OUT.inc
The output holds lines `{u"name", 0xe000},` sorted by name, for an array initialiser.
"""
import struct
import sys


class Font:
    def __init__(self, data):
        self.data = data
        count = struct.unpack(">H", data[4:6])[0]
        self.tables = {}
        for i in range(count):
            tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
            self.tables[tag] = (offset, length)

    def u16(self, at):
        return struct.unpack(">H", self.data[at:at + 2])[0]

    def u32(self, at):
        return struct.unpack(">I", self.data[at:at + 4])[0]


def glyph_to_char(font):
    """Glyph id -> the lowest character mapped to it, from the Unicode subtables of the cmap."""
    base = font.tables[b"cmap"][0]
    mapping = {}
    for i in range(font.u16(base + 2)):
        platform, encoding, offset = struct.unpack(">HHI", font.data[base + 4 + 8 * i:base + 12 + 8 * i])
        if not (platform == 0 or (platform == 3 and encoding in (1, 10))):
            continue
        table = base + offset
        fmt = font.u16(table)
        if fmt == 4:
            segments = font.u16(table + 6) // 2
            ends = table + 14
            starts = ends + 2 * segments + 2
            deltas = starts + 2 * segments
            ranges = deltas + 2 * segments
            for s in range(segments):
                end, start = font.u16(ends + 2 * s), font.u16(starts + 2 * s)
                delta, range_offset = font.u16(deltas + 2 * s), font.u16(ranges + 2 * s)
                for char in range(start, end + 1):
                    if char == 0xFFFF:
                        continue
                    if range_offset == 0:
                        glyph = (char + delta) & 0xFFFF
                    else:
                        glyph = font.u16(ranges + 2 * s + range_offset + 2 * (char - start))
                        glyph = (glyph + delta) & 0xFFFF if glyph else 0
                    if glyph:
                        mapping.setdefault(glyph, char)
        elif fmt == 12:
            for g in range(font.u32(table + 12)):
                start, end, first = struct.unpack(">III", font.data[table + 16 + 12 * g:table + 28 + 12 * g])
                for char in range(start, end + 1):
                    mapping.setdefault(first + char - start, char)
    return mapping


def coverage(font, at):
    fmt = font.u16(at)
    if fmt == 1:
        return [font.u16(at + 4 + 2 * i) for i in range(font.u16(at + 2))]
    glyphs = []
    for r in range(font.u16(at + 2)):
        start, end, _ = struct.unpack(">HHH", font.data[at + 4 + 6 * r:at + 10 + 6 * r])
        glyphs.extend(range(start, end + 1))
    return glyphs


def ligatures(font):
    """(component glyphs, ligature glyph) of every ligature substitution of the GSUB table."""
    base = font.tables[b"GSUB"][0]
    lookups = base + font.u16(base + 8)
    found = []
    for i in range(font.u16(lookups)):
        lookup = lookups + font.u16(lookups + 2 + 2 * i)
        kind = font.u16(lookup)
        for j in range(font.u16(lookup + 4)):
            sub = lookup + font.u16(lookup + 6 + 2 * j)
            sub_kind = kind
            if kind == 7:  # extension: the real subtable sits at a 32-bit offset
                sub_kind = font.u16(sub + 2)
                sub = sub + font.u32(sub + 4)
            if sub_kind != 4:
                continue
            firsts = coverage(font, sub + font.u16(sub + 2))
            for n, first in enumerate(firsts):
                ligature_set = sub + font.u16(sub + 6 + 2 * n)
                for k in range(font.u16(ligature_set)):
                    ligature = ligature_set + font.u16(ligature_set + 2 + 2 * k)
                    glyph, count = font.u16(ligature), font.u16(ligature + 2)
                    rest = [font.u16(ligature + 4 + 2 * c) for c in range(count - 1)]
                    found.append(([first] + rest, glyph))
    return found


def main():
    source, target = sys.argv[1:3]
    font = Font(open(source, "rb").read())
    if b"GSUB" not in font.tables or b"cmap" not in font.tables:
        sys.exit("icon_font_codes: the font has no ligature or character table")
    chars = glyph_to_char(font)
    table = {}
    for components, glyph in ligatures(font):
        if glyph not in chars or any(c not in chars for c in components):
            continue
        name = "".join(chr(chars[c]) for c in components)
        if name.isascii() and all(ch.isalnum() or ch == "_" for ch in name):
            table.setdefault(name, chars[glyph])
    if not table:
        sys.exit("icon_font_codes: no icon names found in the font")
    with open(target, "w", encoding="ascii") as out:
        for name in sorted(table):
            out.write('{u"%s", 0x%x},\n' % (name, table[name]))


if __name__ == "__main__":
    main()
