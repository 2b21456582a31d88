#!/usr/bin/env python3
"""Copies a TrueType font under another family name of the same length.

The icon font is embedded in the app; a system that has the same font installed under the same family
(often only as WOFF2, which must be decompressed on every start) would otherwise be chosen instead of the
embedded copy. The names are replaced in place (same length, so no offset moves) and the checksums of the
name table and of the whole font are set again.

usage: rename_font_family.py IN OUT OLD NEW     (OLD and NEW of the same length, ASCII)
"""
import struct
import sys


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def main():
    source, target, old, new = sys.argv[1:5]
    if len(old) != len(new):
        sys.exit("rename_font_family: the names must be of the same length")
    font = bytearray(open(source, "rb").read())
    count = struct.unpack(">H", font[4:6])[0]
    tables = {}
    for i in range(count):
        entry = 12 + 16 * i
        tag, _, offset, length = struct.unpack(">4sIII", font[entry:entry + 16])
        tables[tag] = (entry, offset, length)
    if b"name" not in tables or b"head" not in tables:
        sys.exit("rename_font_family: no name or head table")
    _, name_offset, name_length = tables[b"name"]
    records, storage = struct.unpack(">HH", font[name_offset + 2:name_offset + 6])
    replaced = 0
    for i in range(records):
        record = name_offset + 6 + 12 * i
        platform, _, _, _, length, offset = struct.unpack(">HHHHHH", font[record:record + 12])
        start = name_offset + storage + offset
        encoding = "utf-16-be" if platform in (0, 3) else "latin-1"
        for was, becomes in ((old, new), (old.replace(" ", ""), new.replace(" ", ""))):
            before, after = was.encode(encoding), becomes.encode(encoding)
            text = bytes(font[start:start + length])
            if before in text:
                font[start:start + length] = text.replace(before, after)
                replaced += 1
    if replaced == 0:
        sys.exit("rename_font_family: %r not found in the name table" % old)
    # The table's checksum, then the font's (head.checkSumAdjustment counted as zero).
    entry = tables[b"name"][0]
    struct.pack_into(">I", font, entry + 4, checksum(bytes(font[name_offset:name_offset + name_length])))
    head_offset = tables[b"head"][1]
    struct.pack_into(">I", font, head_offset + 8, 0)
    struct.pack_into(">I", font, head_offset + 8, (0xB1B0AFBA - checksum(bytes(font))) & 0xFFFFFFFF)
    with open(target, "wb") as out:
        out.write(font)


if __name__ == "__main__":
    main()
