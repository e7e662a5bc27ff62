#pragma once

// A log output that collects every line while it exists, so that tests can read what the
// engine logged. While a capture is active nothing reaches standard error. One capture at a
// time.

#include <string>

namespace Ekr
{
class tLogCapture
{
public:
    tLogCapture();
    ~tLogCapture();
    tLogCapture(const tLogCapture&) = delete;
    tLogCapture& operator=(const tLogCapture&) = delete;

    // Everything logged since the capture began or was last cleared.
    std::string fText() const;
    void fClear();
};
} // namespace Ekr
