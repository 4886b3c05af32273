#include "platform/console.h"

void AttachParentConsole() {
    // A POSIX program always has its parent's standard streams.
}
