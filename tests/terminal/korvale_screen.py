"""What the KORVALE screen must show, built from its texts and rows, and the
worked distance examples; shared by the terminal and session tests."""

from dataclasses import dataclass

COLUMNS, ROWS = 80, 25
PROMPT_ROW = 22

TITLE_1 = " KORVALE      +++ Distance Between Two GPS Geographic Locations +++"
TITLE_2 = " <Based on DIVEZE of the FCC LPFM demo/example programs.  KORVALE 2026>"
INSTRUCTION = "   ***  ENTER Location Data in DDD MM SS.S or DDDMMSS.S format ***"
MENU_PROMPT = "ENTER <1>FROM lat, <2>FROM lng, <3>TO lat <4>TO lng or <Q> to Quit: "


def window_too_small(columns, rows):
    """The one line written instead of the screen in a smaller window."""
    return (f"Window {columns}x{rows}, KORVALE needs 79x25 or more: "
            "enlarge it, press Enter; q quits: ")


HELP_BOX_COLUMN = 35
HELP_BOX_FIRST_ROW = 5
HELP_BOX = (
    "+-------------------------------------------+",
    "| GPS receivers can now provide Estimated   |",
    "| Positional Errors of 3-4 m. But the lat   |",
    "| and lng positions are given to the 0.1    |",
    "| degree, which is a location error of less |",
    "| than 3 meterrs.  Confirm this by actual   |",
    "| measurements of short distances. This GPS |",
    "| utility can be used to estimate, or con-  |",
    "| firm short distances and bearings on the  |",
    "| ground -- surveyor like.  KORVALE.EXE cal-|",
    "| such short distances and bearings by using|",
    "| lat and lng data entered to the 0.1 of a  |",
    "| degree.                                   |",
    "|" + " " * 43 + "|",
    "| Flat-earth distance of 47 CFR 73.208(c);  |",
    "| bearing in degrees clockwise from north.  |",
    "| KORVALE, the text-console edition, 2026.  |",
    "+-------------------------------------------+",
)


@dataclass(frozen=True)
class Field:
    menu_answer: str
    label: str  # as shown from column 1
    row: int
    prompt: str


FIELDS = {
    1: Field("1", "<1> FROM lat =  ", 6, "Enter FROM Latitude <ddmmss.s>: "),
    2: Field("2", "<2> FROM lng =  ", 8, "Enter FROM Longitude <ddmmss.s>: "),
    3: Field("3", "<3> TO   lat =  ", 11, "Enter TO Latitude <ddmmss.s>: "),
    4: Field("4", "<4> TO   lng =  ", 13, "Enter TO Longitude <ddmmss.s>: "),
}

# Row, label shown from column 1 and field width of the five result figures:
# km, m, mi, ft, bearing.
RESULT_LINES = (
    (16, " Distance km =  ", 8),
    (17, "          m  =  ", 15),
    (18, "          mi =  ", 8),
    (19, "          ft =  ", 15),
    (21, " Bearing deg =  ", 8),
)
ZERO_FIGURES = ("0.00",) * 5


def coordinate_text(dms):
    """Degrees, minutes and seconds as the coordinate line shows them."""
    degrees, minutes, seconds = dms
    return f"{degrees:3d}.{minutes:2d}.{seconds:4.1f}"


def typed_answer(dms):
    """The answer typed for a position: ddmmss.s, or dddmmss.s from 100 on."""
    degrees, minutes, seconds = dms
    width = 3 if degrees >= 100 else 2
    return f"{degrees:0{width}d}{minutes:02d}{seconds:04.1f}"


def expected_rows(positions=None, figures=ZERO_FIGURES, prompt=MENU_PROMPT):
    """The 25 rows, right-trimmed, while the program waits at `prompt`.

    `positions` maps a field number to its (degrees, minutes, seconds);
    fields not in it show zeros. The prompt row holds the prompt alone,
    because the row is blanked before every prompt."""
    positions = positions or {}
    grid = [[" "] * COLUMNS for _ in range(ROWS)]

    def put(row, column, text):
        grid[row - 1][column - 1:column - 1 + len(text)] = list(text)

    put(2, 1, TITLE_1)
    put(3, 1, TITLE_2)
    for offset, line in enumerate(HELP_BOX):
        put(HELP_BOX_FIRST_ROW + offset, HELP_BOX_COLUMN, line)
    for number, field in FIELDS.items():
        put(field.row, 1, field.label + coordinate_text(positions.get(number, (0, 0, 0.0))))
    for (row, label, width), figure in zip(RESULT_LINES, figures):
        put(row, 1, label + figure.rjust(width))
    grid[PROMPT_ROW - 1] = [" "] * COLUMNS
    put(PROMPT_ROW, 1, prompt)
    put(25, 1, INSTRUCTION)
    return ["".join(row).rstrip() for row in grid]


def prompt_cursor(prompt):
    """Zero-based (x, y) of the cursor right after a prompt."""
    return (len(prompt), PROMPT_ROW - 1)


def describe_difference(expected, actual):
    """The rows that differ, for a failure message."""
    lines = []
    for number, (want, got) in enumerate(zip(expected, actual), start=1):
        if want != got:
            lines.append(f"    row {number:2d} expected {want!r}\n"
                         f"           actual   {got!r}")
    if len(expected) != len(actual):
        lines.append(f"    {len(actual)} rows instead of {len(expected)}")
    return "\n".join(lines)


@dataclass(frozen=True)
class Example:
    number: int
    from_lat: tuple
    from_lng: tuple
    to_lat: tuple
    to_lng: tuple
    figures: tuple  # km, m, mi, ft, bearing as shown

    def positions(self):
        return {1: self.from_lat, 2: self.from_lng, 3: self.to_lat, 4: self.to_lng}


EXAMPLES = (
    Example(1, (45, 0, 0.0), (100, 0, 0.0), (45, 0, 10.0), (99, 59, 50.0),
            ("0.38", "378.50", "0.24", "1242.07", "35.36")),
    Example(2, (52, 12, 30.5), (121, 40, 10.2), (52, 12, 12.3), (121, 40, 40.7),
            ("0.81", "807.42", "0.50", "2649.58", "225.84")),
    Example(3, (45, 0, 0.0), (100, 0, 0.0), (45, 0, 0.0), (100, 0, 0.0),
            ("0.00", "0.00", "0.00", "0.00", "0.00")),
    Example(4, (45, 0, 0.0), (100, 0, 0.0), (45, 0, 0.0), (99, 0, 0.0),
            ("78.85", "78849.17", "49.01", "258746.80", "90.00")),
    Example(5, (45, 0, 0.0), (100, 0, 0.0), (45, 0, 0.0), (101, 0, 0.0),
            ("78.85", "78849.17", "49.01", "258746.80", "270.00")),
    Example(6, (45, 0, 0.0), (100, 0, 0.0), (46, 0, 0.0), (100, 0, 0.0),
            ("111.14", "111140.77", "69.07", "364713.04", "360.00")),
    Example(7, (45, 0, 0.0), (100, 0, 0.0), (44, 0, 0.0), (100, 0, 0.0),
            ("111.12", "111121.01", "69.06", "364648.20", "180.00")),
    Example(8, (45, 0, 0.0), (100, 0, 0.0), (46, 0, 0.0), (99, 0, 0.0),
            ("135.87", "135872.44", "84.45", "445871.02", "35.12")),
    Example(9, (45, 0, 0.0), (100, 0, 0.0), (44, 0, 0.0), (99, 0, 0.0),
            ("136.65", "136649.92", "84.93", "448422.37", "144.41")),
    Example(10, (45, 0, 0.0), (100, 0, 0.0), (44, 0, 0.0), (101, 0, 0.0),
            ("136.65", "136649.92", "84.93", "448422.37", "215.59")),
    Example(11, (45, 0, 0.0), (100, 0, 0.0), (46, 0, 0.0), (101, 0, 0.0),
            ("135.87", "135872.44", "84.45", "445871.02", "324.88")),
    Example(12, (10, 0, 0.0), (10, 0, 0.0), (10, 0, 0.0), (10, 0, 0.1),
            ("0.00", "3.05", "0.00", "9.99", "270.00")),
    Example(13, (30, 0, 0.0), (80, 0, 0.0), (50, 0, 0.0), (120, 0, 0.0),
            ("4074.22", "4074222.94", "2532.15", "13369731.25", "303.03")),
)

# Inputs whose last digit depends on every double being rounded to 53 bits:
# with the x87's 80-bit intermediates (32-bit x86 without SSE2 arithmetic)
# they print ft 20137876.95 and m 3343333.68.
ROUNDING_EXAMPLES = (
    Example(14, (84, 43, 25.9), (62, 12, 12.4), (36, 14, 14.3), (115, 8, 2.7),
            ("6136.71", "6136712.76", "3813.99", "20137876.96", "208.31")),
    Example(15, (36, 23, 5.8), (19, 5, 29.4), (11, 8, 16.9), (37, 4, 20.3),
            ("3343.33", "3343333.67", "2077.90", "10971287.86", "213.25")),
)
