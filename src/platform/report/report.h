// Banded reports in place of the report packs: page settings, bands and band items, rendered
// to PDF and to a plain-text dump; the preview goes to the UiDriver.
#pragma once

#include <string>

namespace kb::report {

class Report {
 public:
  Report() = default;
  virtual ~Report() = default;
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  std::string Name;  // the report's component name ("F_Relatorio_Log_Remessa_Pagfor")
};

}  // namespace kb::report
