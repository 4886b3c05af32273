// The source tree's `#include "..."` lines as a graph of files, read from the
// sources themselves when the test runs.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

// Each C or C++ source of the tree (its path from the root, with '/') and the
// files of the tree that it includes.
using CIncludeGraph = std::map<std::string, std::set<std::string>>;

// Reads every C and C++ source under `root`, leaving out hidden folders and
// build trees (folders that hold a CMakeCache.txt). A quoted include is
// looked for beside the including file, then under `root`, as the build
// looks for it; one found in neither place is left out. False with a reason
// in `error` when `root` cannot be read.
bool ReadIncludeGraph(const std::string& root, CIncludeGraph& out, std::string& error);

// One cycle of includes: the files along it, the first repeated at the end;
// empty when the graph has none.
std::vector<std::string> FindIncludeCycle(const CIncludeGraph& graph);
