#pragma once

#include "TRPPage.h"

#include <memory>
#include <string>
#include <vector>

namespace reportpack {

// Sends pages through QPrinter to the system's default printer, each page on its own paper.
class PagePrinter {
public:
    // Throws platform::Exception when no printer is installed, none is the default, or the
    // print system refuses the job. No pages: nothing is printed.
    static void PrintOnDefaultPrinter(const std::string& title,
                                      const std::vector<std::unique_ptr<TRPPage>>& pages);
};

} // namespace reportpack
