"""Gives a cut-down font a family name of its own (arguments: input, output, family).

The installer registers its shipped fonts beside the system's: under the original name a cut-down
copy could stand in for the full font the system has, and drop the characters it lacks.
"""
import sys

from fontTools.ttLib import TTFont

source, target, family = sys.argv[1:4]
font = TTFont(source)
names = font["name"]
style = names.getDebugName(2) or "Regular"
postscript = family.replace(" ", "") + "-" + style.replace(" ", "")
for record in names.names:
    if record.nameID in (1, 16):
        record.string = family
    elif record.nameID == 4:
        record.string = family if style == "Regular" else family + " " + style
    elif record.nameID == 3:
        record.string = postscript
    elif record.nameID == 6:
        record.string = postscript
    elif record.nameID == 17:
        record.string = style
font.save(target)
