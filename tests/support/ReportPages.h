#pragma once

#include "TRPPage.h"
#include "TRPPrinter.h"

#include <QPageSize>
#include <functional>
#include <string>

namespace testsupport {

// A finished printer of `count` pages on `paper` titled `title`, each drawn by `draw` (given
// the page number).
void Fill(reportpack::TRPPrinter& printer, int count, const QPageSize& paper,
          const std::function<void(reportpack::TRPPage&, int)>& draw = {},
          const std::string& title = "Essai");

// Writes `text` in a plain 12-point font with its baseline at (x, y) points.
void Mark(reportpack::TRPPage& page, double x, double y, const std::string& text);

} // namespace testsupport
