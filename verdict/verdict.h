// The overall answer on the Basic page, from the version flags (and the
// vertex-buffer extension for 1.4) alone: a driver can be told "Just" while
// some feature rows fail.
#pragma once

#include "verdict/capability_flags.h"

enum class EVerdictIcon { Bonus, Pass, Maybe, Fail };

struct SVerdict {
    const char* word;  // the text after "Game will run: "
    EVerdictIcon icon;
};

SVerdict DecideVerdict(const SCapabilityFlags& flags);
