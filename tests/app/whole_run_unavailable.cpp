// Whole runs need Mesa under GLX with per-process overrides, each in a child
// started by fork; where that is not at hand no driver setting is known.
#include "tests/app/whole_run.h"

bool RegisterWholeRunChild(const char*) {
    return false;
}
