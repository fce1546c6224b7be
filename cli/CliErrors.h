#pragma once

#include "batch/BatchErrors.h"
#include "platform/Exceptions.h"

// The command line's own failures, beside the system's: bad usage (exit status 2, nothing
// walked or written) and a batch that ended early (exit status 1). Messages are complete
// texts for stderr, paths already shown as ShellQuote.h writes them.
class EUsage : public Exception {
public:
    using Exception::Exception;
};

class EBatchEnded : public Exception {
public:
    using Exception::Exception;
};
