#!/usr/bin/env python3
"""Check the animated pictures against what the windows rely on.

Run:  python3 resources/tools/check_gifs.py   (exit status 0 when all hold)

The GIF blocks are parsed here by hand, so the colour tables (global or
local, and their sizes) are checked exactly; PIL then reads each file
back to confirm frame count, delays and the loop flag as a decoder sees
them.
"""

import os
import sys

from PIL import Image

# name: (size, frames, delays in ms or None, loops, global table size or
#        None, local table size per frame or None)
EXPECTED = {
    "RxGIFAnimator2.gif": ((160, 100), 12, [100] * 11 + [1000], True, 16, None),
    "RxGIFAnimator1.gif": ((88, 31), 1, None, False, 256, None),
    "coluna.gif": ((38, 38), 14, [70] * 14, True, None, 64),
}

ABOUT_GREYS = [(17 * k, 17 * k, 17 * k) for k in range(12)]


def parse(data):
    """Return a description of the GIF's blocks."""
    assert data[:6] == b"GIF89a", "not a GIF89a file"
    w, h = data[6] | data[7] << 8, data[8] | data[9] << 8
    packed = data[10]
    pos = 13
    info = {"size": (w, h), "global": None, "loop": None, "frames": []}
    if packed & 0x80:
        n = 2 << (packed & 7)
        info["global"] = [tuple(data[pos + 3 * i:pos + 3 * i + 3]) for i in range(n)]
        pos += 3 * n
    gce = None
    while True:
        b = data[pos]
        if b == 0x3B:
            break
        if b == 0x21:
            label = data[pos + 1]
            pos += 2
            blocks = []
            while data[pos]:
                blocks.append(data[pos + 1:pos + 1 + data[pos]])
                pos += 1 + data[pos]
            pos += 1
            if label == 0xF9:
                g = blocks[0]
                gce = {"disposal": (g[0] >> 2) & 7, "transparent": bool(g[0] & 1),
                       "delay": (g[1] | g[2] << 8) * 10}
            elif label == 0xFF and blocks[0] == b"NETSCAPE2.0":
                info["loop"] = blocks[1][1] | blocks[1][2] << 8
            continue
        assert b == 0x2C, "unexpected block 0x%02X at %d" % (b, pos)
        x, y, fw, fh = (data[pos + 1 + 2 * i] | data[pos + 2 + 2 * i] << 8 for i in range(4))
        p = data[pos + 9]
        pos += 10
        local = None
        if p & 0x80:
            n = 2 << (p & 7)
            local = [tuple(data[pos + 3 * i:pos + 3 * i + 3]) for i in range(n)]
            pos += 3 * n
        pos += 1  # LZW minimum code size
        while data[pos]:
            pos += 1 + data[pos]
        pos += 1
        info["frames"].append({"rect": (x, y, fw, fh), "local": local, "gce": gce})
        gce = None
    return info


def check(path, expected):
    size, nframes, delays, loops, gsize, lsize = expected
    problems = []
    with open(path, "rb") as f:
        info = parse(f.read())

    def want(cond, text):
        if not cond:
            problems.append(text)

    want(info["size"] == size, "canvas %r" % (info["size"],))
    want(len(info["frames"]) == nframes, "%d frames" % len(info["frames"]))
    if gsize is None:
        want(info["global"] is None, "has a global colour table")
    else:
        want(info["global"] is not None and len(info["global"]) == gsize, "global table size")
    want((info["loop"] == 0) if loops else info["loop"] is None, "loop block %r" % info["loop"])
    for k, fr in enumerate(info["frames"]):
        want(fr["rect"] == (0, 0) + size, "frame %d is not full size" % k)
        if lsize is None:
            want(fr["local"] is None, "frame %d has a local table" % k)
        else:
            want(fr["local"] is not None and len(fr["local"]) == lsize, "frame %d local table" % k)
        g = fr["gce"]
        if delays is None:
            want(g is None, "frame %d has timing" % k)
        else:
            want(g is not None and g["delay"] == delays[k], "frame %d delay" % k)
            want(g is not None and not g["transparent"], "frame %d transparent" % k)
    if os.path.basename(path) == "RxGIFAnimator2.gif" and info["global"]:
        t = info["global"]
        want(t[:12] == ABOUT_GREYS, "the twelve greys")
        want(t[12][2] > max(t[12][:2]) and max(t[12]) <= 64, "near-black blue")
        want(t[13:] == [(0, 0, 0)] * 3, "three blacks")

    # and as a decoder sees it
    with Image.open(path) as im:
        want(im.size == size, "PIL size")
        want(getattr(im, "n_frames", 1) == nframes, "PIL n_frames")
        got = []
        for k in range(getattr(im, "n_frames", 1)):
            im.seek(k)
            im.convert("RGB")  # decodes the frame
            got.append(im.info.get("duration"))
        if delays is not None:
            want(got == delays, "PIL durations %r" % got)
        want(("loop" in im.info and im.info["loop"] == 0) if loops else "loop" not in im.info,
             "PIL loop %r" % im.info.get("loop"))
    return info, problems


def main(res_dir):
    ok = True
    for name, expected in EXPECTED.items():
        path = os.path.join(res_dir, "animations", name)
        info, problems = check(path, expected)
        g = info["global"]
        locs = sorted({len(f["local"]) for f in info["frames"] if f["local"]})
        delays = [f["gce"]["delay"] if f["gce"] else None for f in info["frames"]]
        print("%s: %dx%d, %d frames, global table %s, local tables %s, delays %s, loop %s"
              % (name, info["size"][0], info["size"][1], len(info["frames"]),
                 len(g) if g else "none", locs or "none", delays, info["loop"]))
        for p in problems:
            print("  WRONG:", p)
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    sys.exit(main(os.path.dirname(here)))
