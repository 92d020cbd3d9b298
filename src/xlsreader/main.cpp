// quorvella-xls FILE: writes the cells of a legacy .xls workbook to standard output (see
// XlsCells.h). The program starts it for every .xls it opens; the limits set here keep a damaged
// file from taking the machine's memory or time, and a crash from leaving a core file behind.

#include "XlsCells.h"

#include <cstdio>
#include <sys/resource.h>

namespace {

void limit(int resource, rlim_t value)
{
    const rlimit bounds { value, value };
    setrlimit(resource, &bounds);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return xlsreader::Damaged;
    // A real .xls (65,536 rows of 256 columns at most) is read in a few hundred MB and seconds.
    limit(RLIMIT_AS, rlim_t(768) << 20);
    limit(RLIMIT_CPU, 20);
    limit(RLIMIT_CORE, 0);
    limit(RLIMIT_FSIZE, 0);
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    return xlsreader::writeXlsCells(argv[1], stdout);
}
