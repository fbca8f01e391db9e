#!/usr/bin/env python3
"""Writes the small synthetic seed files of the identification fuzzer into testdata/.

Each file is a minimal header of one format, built from the field layout the
readers use, so that the fuzzer starts inside every reader's paths.
"""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "testdata")


def put(buf, at, data):
    if len(buf) < at + len(data):
        buf.extend(bytes(at + len(data) - len(buf)))
    buf[at:at + len(data)] = data


def mod15():
    b = bytearray(600)
    put(b, 0, b"old module")
    put(b, 42, struct.pack(">H", 16))
    b[470] = 2
    put(b, 472, bytes([0, 1]))
    return bytes(b) + bytes(2048 + 32)


def mod31(tag):
    b = bytearray(1084)
    put(b, 0, b"tagged module")
    put(b, 42, struct.pack(">H", 8))
    put(b, 72, struct.pack(">H", 4))
    b[950] = 3
    put(b, 1080, tag)
    return bytes(b) + bytes(1024)


def s669():
    b = bytearray(497)
    put(b, 0, b"if")
    put(b, 2, b"a 669 song message")
    b[0x6E] = 3
    put(b, 0x71, bytes([0, 1, 0xFF]) + bytes([0xFF] * 125))
    for k, length in enumerate([100, 0, 7]):
        put(b, 497 + 25 * k + 13, struct.pack("<I", length))
    return bytes(b)


def title_at_4(magic):
    b = bytearray(64)
    put(b, 0, magic)
    put(b, 4, b"title at four")
    return bytes(b)


def s3m():
    b = bytearray(0x60)
    put(b, 0, b"s3m song")
    put(b, 0x20, struct.pack("<HH", 4, 3))
    put(b, 44, b"SCRM")
    put(b, 0x40, bytes(range(8)) + bytes([0xFF] * 24))
    put(b, 0x60, bytes([0, 0xFE, 1, 0xFF]))
    for k, pp in enumerate([0x10, 0x15, 0x1A]):
        put(b, 0x64 + 2 * k, struct.pack("<H", pp))
    for pp, tag in [(0x10, b"SCRS"), (0x15, b"SCRI"), (0x1A, b"SCRS")]:
        put(b, pp * 16 + 76, tag)
    return bytes(b)


def stm():
    b = bytearray(48 + 31 * 32)
    put(b, 0, b"stm song")
    put(b, 20, b"!Scream!")
    b[33] = 2
    put(b, 48 + 16, struct.pack("<H", 10))
    return bytes(b)


def iff_8svx():
    body = b"8SVX" + b"VHDR" + struct.pack(">I", 20) + bytes(20)
    body += b"NAME" + struct.pack(">I", 9) + b"Abcdefgh\0"
    body += b"BODY" + struct.pack(">I", 3) + b"xyz"
    return b"FORM" + struct.pack(">I", len(body)) + body


def wave():
    fmt = struct.pack("<HHIIHH", 1, 2, 44100, 44100 * 4, 4, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"data" + struct.pack("<I", 4) + bytes(4)
    body += b"name" + struct.pack("<I", 6) + b"A wave"
    return b"RIFF" + struct.pack("<I", len(body)) + body


def rol():
    b = bytearray(200)
    put(b, 4, b"\\roll\\default")
    put(b, 182, b"Tempo")
    return bytes(b)


SEEDS = {
    "mod15.mod": mod15(),
    "mk.mod": mod31(b"M.K."),
    "flt8.mod": mod31(b"FLT8"),
    "32hn.mod": mod31(b"32HN"),
    "song.669": s669(),
    "song.amf": title_at_4(b"AMF\x0e"),
    "song.far": title_at_4(b"FAR\xfe"),
    "song.med": title_at_4(b"MMD0"),
    "song.mtm": title_at_4(b"MTM\x10"),
    "song.psm": title_at_4(b"PSM\xfe"),
    "song.s3m": s3m(),
    "song.stm": stm(),
    "sound.voc": b"Creative Voice File\x1a\x1a\x00\x0a\x01\x29\x11",
    "sound.8svx": iff_8svx(),
    "sound.wav": wave(),
    "music.cmf": b"CTMF" + bytes(16),
    "song.mid": b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96),
    "song.rol": rol(),
}

if __name__ == "__main__":
    for name, data in SEEDS.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)
