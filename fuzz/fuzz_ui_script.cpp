// UI scripts on the two forms (the cheque form and the instruction form): lines of the
// README's table (set, leave, focus, click, check, select, date, key, type, answer, ok, cancel,
// close, list, show) naming the controls of the form, of the dialogs it made and is not
// showing, and fuzzed names, with fuzzed texts. The demo database is made once for the process;
// each input runs inside a transaction that is rolled back afterwards. Nothing may come of a
// script but the form's own work, its messages and the script's faults: no crash, memory error,
// endless recursion, exception escaping the form, or work committed.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "frame/data_module.h"
#include "frame/library.h"
#include "instructions/instructions.h"
#include "platform/db/db.h"
#include "platform/errors.h"
#include "platform/settings.h"
#include "platform/ui/console_ui.h"
#include "platform/ui/forms.h"
#include "printing/printing.h"

namespace {

namespace fs = std::filesystem;

struct FormKind {
  kb::ui::Form* (*make)(kb::ui::Component* owner);  // into its form variable
  void (*forget)();                                 // clears the form variable
  std::vector<std::string> names;  // every component of the form and of the forms it made
};

void Names(const kb::ui::Component& c, std::vector<std::string>& out) {
  for (const kb::ui::Component* child : c.Components()) {
    if (!child->Name.empty()) out.push_back(child->Name);
    Names(*child, out);
  }
}

// The library loaded on the demo database in memory; printer files and reports go to a
// folder of the process's own, removed at its end.
struct Host {
  fs::path folder = fs::temp_directory_path() / ("kb_fuzz_ui_" + std::to_string(::getpid()));
  std::unique_ptr<kb::db::Connection> connection = kb::db::Connection::OpenMemory();
  kb::frame::Library library;
  std::vector<FormKind> forms;

  Host() {
    fs::create_directories(folder);
    kb::Settings::Instance().Set("printer", "output_dir", folder.string());
    kb::Settings::Instance().Set("printer", "target", "file");
    connection->CreateSchema();
    connection->LoadDemoData();
    kb::ui::App().HandleNeeded();
    kb::ui::App().OnException = kb::frame::TrataExcecao;
    kb::frame::DataModule_Library->Sync(connection.get());
    forms.push_back({&kb::printing::CriaImpressaoChequePradone,
                     [] { kb::printing::F_Impressao_Cheque_Pradone = nullptr; }, {}});
    forms.push_back({&kb::instructions::CriaInstrucaoTitulo,
                     [] { kb::instructions::F_Instrucao_Titulo = nullptr; }, {}});
    // The names a script may meet: the forms' own, their dialogs', the search dialogs'.
    std::istringstream none;
    std::ostringstream out;
    kb::ui::ConsoleUi console(none, out, {});
    kb::ui::ScopedUi scope(console);
    for (FormKind& kind : forms) {
      connection->StartTransaction();
      {
        std::unique_ptr<kb::ui::Form> form(kind.make(&kb::ui::App()));
        Names(*form, kind.names);
      }
      kind.forget();
      connection->Rollback();
      Names(kb::ui::App(), kind.names);
    }
  }
};

// The process's host; its folder goes when the process ends.
Host& TheHost() {
  static Host* host = [] {
    auto* h = new Host();
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(TheHost().folder, ec);
    });
    return h;
  }();
  return *host;
}

const char* const kVerbs[] = {"set",   "leave",  "focus", "click", "check", "uncheck",
                              "select", "date",  "key",   "type",  "answer", "ok",
                              "cancel", "close", "list",  "show",  "#",      ""};
const char* const kKeys[] = {"Enter", "Esc", "Tab", "Backspace", "F1",  "F3",     "F12",
                             "Ins",   "Del", "Ctrl+A", "Ctrl+Del", "F13", "Ctrl+1"};
const char* const kButtons[] = {"OK", "Cancel", "Yes", "No", "Abort", "Retry", "Ignore", "All"};
const char* const kTexts[] = {"", "0", "1", "-1", "6", "341", "999999", "1e300", "01/01/2024",
                              "31/02/2024", "%", "'", "\\n", "A", "São João", "  "};

template <size_t N>
std::string Pick(FuzzedDataProvider& in, const char* const (&words)[N]) {
  return words[in.ConsumeIntegralInRange<size_t>(0, N - 1)];
}

std::string Text(FuzzedDataProvider& in) {
  return in.ConsumeBool() ? Pick(in, kTexts) : in.ConsumeRandomLengthString(24);
}

std::string Control(FuzzedDataProvider& in, const std::vector<std::string>& names) {
  if (in.ConsumeIntegralInRange<int>(0, 7) == 0) return in.ConsumeRandomLengthString(12);
  std::string name = names[in.ConsumeIntegralInRange<size_t>(0, names.size() - 1)];
  if (in.ConsumeIntegralInRange<int>(0, 7) == 0) {
    // Names match without regard to case.
    for (char& c : name)
      c = static_cast<char>(std::islower(static_cast<unsigned char>(c)) ? std::toupper(c)
                                                                         : std::tolower(c));
  }
  return name;
}

std::string Line(FuzzedDataProvider& in, const std::vector<std::string>& names) {
  const std::string verb = Pick(in, kVerbs);
  if (verb.empty() || verb == "#" || verb == "ok" || verb == "cancel" || verb == "close" ||
      verb == "list")
    return verb;
  if (verb == "key") return "key " + Pick(in, kKeys);
  if (verb == "type") return "type " + Text(in);
  if (verb == "answer")
    return "answer " + Pick(in, kButtons) + (in.ConsumeBool() ? " " + Text(in) : "");
  std::string line = verb + " " + Control(in, names);
  if (verb == "set" || verb == "date") line += " " + Text(in);
  if (verb == "select") {
    const int n = in.ConsumeIntegralInRange<int>(1, 3);
    for (int i = 0; i < n; ++i) line += " " + std::to_string(in.ConsumeIntegralInRange<int>(-1, 5));
  }
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Host* host = &TheHost();
  FuzzedDataProvider in(data, size);
  const FormKind& kind = host->forms[in.ConsumeIntegralInRange<size_t>(0, host->forms.size() - 1)];
  std::string script;
  for (int n = 0; n < 40 && in.remaining_bytes() > 0; ++n) {
    std::string line = Line(in, kind.names);
    for (char& c : line)
      if (c == '\n' || c == '\r') c = ' ';
    script += line + "\n";
  }

  std::istringstream lines(script), none;
  std::ostringstream out;
  kb::ui::ConsoleOptions options;
  options.script = &lines;
  options.output_dir = host->folder.string();
  kb::ui::ConsoleUi console(none, out, options);
  console.OnModal("F_Erro", [](kb::ui::Form&) { return kb::ui::ModalResult::Ok; });
  kb::ui::ScopedUi scope(console);

  bool committed = false;
  host->connection->StartTransaction();
  host->connection->AtTransactionEnd({{}, [&committed](bool c) { committed = c; }});
  try {
    kb::frame::MostraFormulario(kind.make(&kb::ui::App()), true, kind.forget);
  } catch (const kb::Exception&) {
    // The system's own refusal before the form ran.
  }
  if (!host->connection->InTransaction() || committed) {
    // The script's work reached the database for good: the next inputs would not start from
    // the demo's data.
    std::fprintf(stderr, "a script committed its work:\n%s", script.c_str());
    std::abort();
  }
  host->connection->Rollback();
  return 0;
}
