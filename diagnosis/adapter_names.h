// An adapter's names: in full for the log, and short for a sentence.
#pragma once

#include <string>

#include "diagnosis/diagnosis.h"

// The system's vendor and device names and the PCI IDs:
// "NVIDIA Corporation TU117M [GeForce GTX 1650 Mobile / Max-Q] (10de:1f99)";
// the IDs alone ("10de:1f99") when the names are unknown.
std::string AdapterLogName(const SAdapterFacts& adapter);

// The name a player knows the adapter by: the marketing name in the
// database's brackets, led by the maker's name ("NVIDIA GeForce GTX 1650
// Mobile / Max-Q"), or the system's own name as it is.
std::string AdapterPlayerName(const SAdapterFacts& adapter);
