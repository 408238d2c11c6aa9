#!/usr/bin/env python3
"""Reads a tmux screen captured with its colours (tmux capture-pane -e -N -p) on standard
input and tells the text or the colours of cells, rows and columns counted from 1.

  screen_cells.py text ROW COL LEN      the LEN characters from ROW, COL
  screen_cells.py colours ROW COL LEN   the colours of those cells that are not blank, each
                                        distinct one once in order of appearance,
                                        blank-separated (a blank shows no foreground: the
                                        terminal may erase it rather than write it)
  screen_cells.py backgrounds ROW COL LEN   the same for their backgrounds alone

ROW may be a range FIRST-LAST: the same columns of each of those rows, one after the other.

A cell's colours read FG/BG in the numbers of the 16-colour text palette (0 black, 1 blue,
2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 white, 8 to 15 their bright forms), "d" for the
terminal's default. A suffix "b" marks bold and "r" reverse video, so that a terminal of 8
colours, where bold brightens the foreground, reads "7/1b" for bright white on blue.

tmux leaves out the blanks at the end of a line that were cleared rather than written; cells
past the end of a captured line read as blanks in the default colours "d/d". That is what the
screen shows on a terminal without back colour erase (bce), where every coloured blank is
written; on one with bce, cleared blanks may show in another background."""
import re
import sys

# ANSI colour index (0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white)
# to the text palette's number.
ANSI_TO_PALETTE = [0, 4, 2, 6, 1, 5, 3, 7]


def palette(ansi):
    return ANSI_TO_PALETTE[ansi & 7] + (8 if ansi >= 8 else 0)


class Attributes:
    def __init__(self):
        self.reset()

    def reset(self):
        self.fg = None
        self.bg = None
        self.bold = False
        self.reverse = False

    def apply(self, params):
        values = [int(p) if p else 0 for p in params.split(";")] if params else [0]
        i = 0
        while i < len(values):
            v = values[i]
            if v == 0:
                self.reset()
            elif v == 1:
                self.bold = True
            elif v == 22:
                self.bold = False
            elif v == 7:
                self.reverse = True
            elif v == 27:
                self.reverse = False
            elif 30 <= v <= 37:
                self.fg = palette(v - 30)
            elif 90 <= v <= 97:
                self.fg = palette(v - 90 + 8)
            elif v == 39:
                self.fg = None
            elif 40 <= v <= 47:
                self.bg = palette(v - 40)
            elif 100 <= v <= 107:
                self.bg = palette(v - 100 + 8)
            elif v == 49:
                self.bg = None
            elif v in (38, 48) and i + 1 < len(values):
                if values[i + 1] == 5 and i + 2 < len(values):
                    n = values[i + 2]
                    colour = palette(n) if n < 16 else 100 + n  # beyond the palette: 100+n
                    if v == 38:
                        self.fg = colour
                    else:
                        self.bg = colour
                    i += 2
                elif values[i + 1] == 2:
                    colour = "rgb"
                    if v == 38:
                        self.fg = colour
                    else:
                        self.bg = colour
                    i += 4
            i += 1

    def describe(self):
        fg = "d" if self.fg is None else str(self.fg)
        bg = "d" if self.bg is None else str(self.bg)
        return fg + "/" + bg + ("b" if self.bold else "") + ("r" if self.reverse else "")


def parse(capture):
    """Rows of cells (character, colours); the attributes carry over from line to line, as
    tmux writes only their changes."""
    rows = []
    attributes = Attributes()
    token = re.compile(r"\x1b\[([0-9;]*)m|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)|\x1b.|(.)", re.S)
    for line in capture.split("\n"):
        cells = []
        for match in token.finditer(line):
            if match.group(1) is not None:
                attributes.apply(match.group(1))
            elif match.group(2) is not None:
                cells.append((match.group(2), attributes.describe()))
        rows.append(cells)
    return rows


def main():
    what, rows_asked, col, length = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    first, _, last = rows_asked.partition("-")
    rows = parse(sys.stdin.read())
    chosen = []
    for row in range(int(first), int(last or first) + 1):
        cells = rows[row - 1] if row - 1 < len(rows) else []
        part = cells[col - 1:col - 1 + length]
        chosen += part + [(" ", "d/d")] * (length - len(part))
    if what == "text":
        print("".join(c for c, _ in chosen))
    elif what in ("colours", "backgrounds"):
        seen = []
        for character, colours in chosen:
            if what == "backgrounds":
                colours = colours.split("/")[1].rstrip("br")
            elif character == " ":
                continue
            if colours not in seen:
                seen.append(colours)
        print(" ".join(seen))
    else:
        sys.exit("unknown request " + what)


if __name__ == "__main__":
    main()
