#!/usr/bin/python3
"""What the page packs into busgame.data, made smaller than the sources without changing what the game
reads: every JSON file of scenes/ and config/ without its whitespace (the same values, in the same
order), and the UI font cut down to the characters the window's atlas bakes (Latin-1), each glyph's
outline, box and metrics as in the full font. Run by the browser build:

    /usr/bin/python3 web/pack.py OUT SCENES CONFIG FONT

writes OUT/scenes, OUT/config and OUT/ui-font.ttf. The font is cut with fontTools (Debian's
python3-fonttools); a cut font that differs from the full one in any glyph the atlas bakes fails here.
"""
import io
import json
import os
import sys

# What window/ui/FontAtlas bakes: the printable ASCII and Latin-1 characters.
ATLAS_CODEPOINTS = [cp for cp in range(32, 256) if not 127 <= cp < 160]


def minify_tree(source, target):
    kept = set()
    for folder, _, names in os.walk(source):
        out = os.path.join(target, os.path.relpath(folder, source))
        os.makedirs(out, exist_ok=True)
        for name in sorted(names):
            path = os.path.join(folder, name)
            if not name.endswith('.json'):
                raise SystemExit(f'{path}: only JSON files are packed for the page')
            with open(path, encoding='utf-8') as f:
                try:
                    data = json.load(f)
                except json.JSONDecodeError as e:
                    raise SystemExit(f'{path}:{e.lineno}:{e.colno}: {e.msg}')
            text = json.dumps(data, ensure_ascii=False, separators=(',', ':'), allow_nan=False)
            write_if_changed(os.path.join(out, name), text.encode('utf-8'))
            kept.add(os.path.normpath(os.path.join(out, name)))
    # A file gone from the sources goes from the package too.
    for folder, _, names in os.walk(target):
        for name in names:
            if os.path.normpath(os.path.join(folder, name)) not in kept:
                os.remove(os.path.join(folder, name))


def write_if_changed(path, data):
    # An unchanged file keeps its time, so the link that packs it does not run again for nothing.
    try:
        with open(path, 'rb') as f:
            if f.read() == data:
                return
    except FileNotFoundError:
        pass
    with open(path, 'wb') as f:
        f.write(data)


def glyph_of(font, codepoint):
    """What the atlas reads of a character: its outline with composites resolved, its stored box and its
    horizontal metrics; None where the font has no glyph for it."""
    from fontTools.pens.recordingPen import DecomposingRecordingPen

    name = font.getBestCmap().get(codepoint)
    if name is None:
        return None
    glyphs = font.getGlyphSet()
    pen = DecomposingRecordingPen(glyphs)
    glyphs[name].draw(pen)
    glyph = font['glyf'][name]
    box = tuple(getattr(glyph, k, 0) for k in ('xMin', 'yMin', 'xMax', 'yMax'))
    return pen.value, box, font['hmtx'][name]


def cut_font(source, target):
    try:
        from fontTools import subset
        from fontTools.ttLib import TTFont
    except ImportError:
        raise SystemExit('web/pack.py: fontTools is missing (Debian package python3-fonttools; ./dev web installs it)')
    options = subset.Options()
    options.hinting = False  # stb_truetype draws outlines unhinted
    options.layout_features = []  # the atlas lays out glyph by glyph: no kerning, no ligatures
    options.drop_tables += ['GPOS', 'GSUB', 'GDEF', 'kern', 'MATH', 'FFTM']
    options.name_IDs = ['*']
    options.notdef_outline = True
    full = subset.load_font(source, options)
    cutter = subset.Subsetter(options)
    cutter.populate(unicodes=ATLAS_CODEPOINTS)
    cutter.subset(full)
    out = io.BytesIO()
    subset.save_font(full, out, options)
    data = out.getvalue()

    original = TTFont(source, recalcBBoxes=False)
    cut = TTFont(io.BytesIO(data), recalcBBoxes=False)
    for table, fields in (('head', ('unitsPerEm',)),
                          ('hhea', ('ascent', 'descent', 'lineGap'))):
        for field in fields:
            if getattr(original[table], field) != getattr(cut[table], field):
                raise SystemExit(f'{source}: the cut font changes {table}.{field}')
    for cp in ATLAS_CODEPOINTS:
        if glyph_of(original, cp) != glyph_of(cut, cp):
            raise SystemExit(f'{source}: the cut font draws U+{cp:04X} otherwise than the full one')
    write_if_changed(target, data)


def main():
    if len(sys.argv) != 5:
        raise SystemExit('usage: web/pack.py OUT SCENES CONFIG FONT')
    out, scenes, config, font = sys.argv[1:]
    minify_tree(scenes, os.path.join(out, 'scenes'))
    minify_tree(config, os.path.join(out, 'config'))
    cut_font(font, os.path.join(out, 'ui-font.ttf'))


if __name__ == '__main__':
    main()
