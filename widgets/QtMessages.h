#pragma once

// Keeps Qt's own messages (its debug lines and warnings: "QStandardPaths: XDG_RUNTIME_DIR not
// set", "Unable to detect a web browser") off the program's output: the window program writes
// nothing to its output while it runs. A fatal message, which ends the program, is still
// written to stderr.
void SilenceQtMessages();
