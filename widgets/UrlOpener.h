#pragma once

class QUrl;

// Hands url to the desktop's opener (xdg-open), with its input and output on the null device,
// so that neither the opener nor the browser or mail program it starts writes into the
// program's output; without xdg-open, to Qt's own search for a browser or mail program. Whether
// anything opened is not looked at, and nothing is reported.
void OpenUrlQuietly(const QUrl& url);
