#!/usr/bin/env python3
"""The asset tree as the browser build packs it: the native tree, made smaller without changing
what the game draws or reads.

    pack-assets.py SOURCE DEST

- PNG pictures: the same pixels, deflated again at zlib's best (the asset compiler's encoder
  deflates lightly); every chunk but the image data is kept as it is.
- Fonts, when Python's fontTools is there (Debian's python3-fonttools): cut down to the
  Latin, punctuation and symbol blocks (the game's text is English), each glyph, its hinting
  and its kerning untouched.
- Everything else: copied.

Only files that changed since the last run are redone; files gone from SOURCE go from DEST.
"""
import logging
import os
import shutil
import struct
import sys
import zlib

# Latin (with its extensions), the general punctuation, currency and letter-like signs, arrows,
# mathematical operators, technical and geometric shapes, symbols and dingbats, ligatures.
FONT_UNICODES = "U+0000-024F,U+0250-02FF,U+0300-036F,U+1E00-1EFF,U+2000-2BFF,U+FB00-FB06,U+FFFD"


def png_chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    i = 8
    while i < len(data):
        (n,) = struct.unpack(">I", data[i:i + 4])
        yield data[i + 4:i + 8], data[i + 8:i + 8 + n]
        i += 12 + n


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(
        ">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def smaller_png(data):
    chunks = list(png_chunks(data))
    pixels = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    packer = zlib.compressobj(9, zlib.DEFLATED, 15, 9)
    idat = packer.compress(pixels) + packer.flush()
    out = [data[:8]]
    written = False
    for kind, body in chunks:
        if kind == b"IDAT":
            if not written:
                out.append(chunk(b"IDAT", idat))
                written = True
        else:
            out.append(chunk(kind, body))
    result = b"".join(out)
    return result if len(result) < len(data) else data


def subset_font(source, dest):
    try:
        from fontTools import subset
    except ImportError:
        print(f"pack-assets: no fontTools (python3-fonttools), {source} packed whole",
              file=sys.stderr)
        shutil.copyfile(source, dest)
        return
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.hinting = True
    options.legacy_kern = True
    # Tables the subsetter cannot cut (FontForge's timestamp) are dropped; it says so each time.
    logging.getLogger("fontTools.subset").setLevel(logging.ERROR)
    font = subset.load_font(source, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=subset.parse_unicodes(FONT_UNICODES))
    subsetter.subset(font)
    subset.save_font(font, dest, options)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, dest = sys.argv[1:]
    wanted = set()
    for folder, _, names in os.walk(source):
        for name in names:
            src = os.path.join(folder, name)
            rel = os.path.relpath(src, source)
            dst = os.path.join(dest, rel)
            wanted.add(rel)
            st = os.stat(src)
            if os.path.exists(dst) and os.stat(dst).st_mtime_ns == st.st_mtime_ns:
                continue
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            ext = os.path.splitext(name)[1].lower()
            if ext == ".png":
                with open(src, "rb") as f:
                    data = smaller_png(f.read())
                with open(dst, "wb") as f:
                    f.write(data)
            elif ext in (".ttf", ".otf"):
                subset_font(src, dst)
            else:
                shutil.copyfile(src, dst)
            os.utime(dst, ns=(st.st_atime_ns, st.st_mtime_ns))
    for folder, _, names in os.walk(dest):
        for name in names:
            path = os.path.join(folder, name)
            if os.path.relpath(path, dest) not in wanted:
                os.remove(path)


if __name__ == "__main__":
    main()
