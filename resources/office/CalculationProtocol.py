"""What the calculation script and the program say to each other: the script's arguments, the name
it saves its result under, its exit codes and the bound on what it writes.

The program holds the same table (src/platform/libreoffice/CalculationProtocol.h) and a test reads this
file to hold the two together. The script says why it ends by its exit code alone: the program
words the shop's message from its own table, so nothing written inside the sandbox reaches the shop
as words. Standard output carries only the cells of a refusal, one a line: the sheet's index, the
row and the column, from 0, separated by tabs, at most MOST_NAMED of a sheet, then the sheet's
index and the number of its cells, separated by a tab, where it has more. The program reads at most
MOST_SAID bytes of each stream and ends the sandbox past it.
"""

import os

# The script's arguments after the script itself, in this order; then, from the tests alone, KEEP_LINKS.
ARGUMENTS = ("program", "profile", "folder", "outdir")
KEEP_LINKS = "keep-links"


def result_name(handed):
    """The name the calculated copy of the workbook handed in as `handed` is saved under."""
    return os.path.splitext(os.path.basename(handed))[0] + ".xlsx"


# 1 is Python's own for an exception no one caught, and bubblewrap's for its refusal: never said on
# purpose.
SAVED = 0
ENDED = 2  # LibreOffice ended under the script or ran out of memory
LINKS = 3  # formulas reach other files or addresses: the cells on standard output
CANNOT_OPEN = 4  # LibreOffice could not open the file
NOT_A_SPREADSHEET = 5
NO_START = 6  # LibreOffice did not start, or not in time
NO_BRIDGE = 7  # no python3-uno
NOT_CALCULATED = 8  # LibreOffice opened the file but could not calculate or save it
REACHING_FUNCTIONS = 9  # functions that reach the network or run programs: the cells on standard output

MOST_SAID = 4096
MOST_NAMED = 10
