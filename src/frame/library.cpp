// The library's lifecycle: start-up, MostraFormulario and LibExit.
#include "frame/library.h"

#include <utility>

#include "frame/data_module.h"
#include "frame/erro.h"
#include "frame/kemto.h"
#include "frame/pesquisa_global.h"
#include "frame/pesquisa_global5_report.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/ui/ui_driver.h"

namespace kb::frame {

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;
TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;
TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;
TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;
TF_Erro* F_Erro = nullptr;

namespace {

struct UnitEntry {
  std::function<void()> initialization;
  std::function<void()> finalization;
};

std::vector<UnitEntry>& Units() {
  static std::vector<UnitEntry> units;
  return units;
}

Library* g_current = nullptr;

// The library Loaded made, which lives until the process ends (or the shared library is
// unloaded).
std::unique_ptr<Library>& ProcessLibrary() {
  static std::unique_ptr<Library> library;
  return library;
}

// Takes the object out of its variable, then frees it.
template <class T>
void Libera(T*& variavel) {
  T* objeto = std::exchange(variavel, nullptr);
  delete objeto;
}

constexpr int64_t kToleranciaRelogioMs = 3 * 60 * 60 * 1000;  // 0.125 day

}  // namespace

void TdxUnitsLoader::Queue(std::function<void()> initialization,
                           std::function<void()> finalization) {
  Units().push_back({std::move(initialization), std::move(finalization)});
}

void TdxUnitsLoader::Initialize() {
  for (const auto& u : Units())
    if (u.initialization) u.initialization();
}

void TdxUnitsLoader::Finalize() {
  for (auto it = Units().rbegin(); it != Units().rend(); ++it)
    if (it->finalization) it->finalization();
}

// InicializaBiblioteca.
Library::Library() {
  if (g_current) throw Exception("the library is already loaded");
  g_current = this;
  try {
    TdxUnitsLoader::Initialize();
    ui::Application& app = ui::App();
    F_PesquisaGlobal = new TF_PesquisaGlobal(&app);
    F_PesquisaGlobal2 = new TF_PesquisaGlobal2(&app);
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5(&app);
    F_PesquisaGlobal5Report = new TF_PesquisaGlobal5Report(&app);
    F_Erro = new TF_Erro(&app);
    DataModule_Library = new TDataModule_Library(&app);
    // The short date format is "dd/mm/yyyy" for the whole process (platform/datetime.h).
  } catch (...) {
    LibExit();
    Libera(F_PesquisaGlobal5Report);
    g_current = nullptr;
    throw;
  }
}

Library::~Library() {
  LibExit();
  Libera(F_PesquisaGlobal5Report);
  if (g_current == this) g_current = nullptr;
}

Library* Library::Current() {
  return g_current;
}

Library& Library::Loaded() {
  ui::App();  // made first, so that it outlives the process's library
  std::unique_ptr<Library>& process_library = ProcessLibrary();
  if (g_current && (!g_current->Exited() || g_current != process_library.get())) return *g_current;
  // None loaded, or the process's own has exited (LibExit, with the library kept loaded): it
  // starts again, as a new load would.
  process_library.reset();
  process_library = std::make_unique<Library>();
  return *process_library;
}

void Library::UnloadProcessLibrary() { ProcessLibrary().reset(); }

void Library::LibExit() {
  if (exited_) return;
  exited_ = true;
  // Errors from now on go to a plain dialog: the error form is about to go.
  ui::App().OnException = nullptr;
  Libera(F_PesquisaGlobal);
  Libera(F_PesquisaGlobal2);
  Libera(F_PesquisaGlobal5);
  Libera(F_Erro);
  Libera(DataModule_Library);
  TdxUnitsLoader::Finalize();
}

void TrataExcecao(ui::Component* sender, const std::exception& e) {
  if (F_Erro) {
    try {
      F_Erro->Translate(sender, e);
      return;
    } catch (const EAbort&) {
      return;
    } catch (const std::exception& falha) {
      // The translation itself failed (the inconsistencies could not be recorded): the user
      // still sees both messages.
      ui::MessageDlg(std::string(e.what()) + "\r\n\r\n" + falha.what(), ui::MsgDlgType::Error,
                     ui::mbOK);
      return;
    }
  }
  ui::MessageDlg(e.what(), ui::MsgDlgType::Error, ui::mbOK);
}

void MostraFormulario(ui::Form* form, bool modal, const std::function<void()>& esquece) {
  const int64_t servidor = ToMilliseconds(DataHoraServidor());
  const int64_t local = ToMilliseconds(Clock::Now());
  if (!modal) {
    form->Show();
    return;
  }
  struct Libera {
    ui::Form* form;
    const std::function<void()>& esquece;
    ~Libera() {
      delete form;
      if (esquece) esquece();
    }
  } libera{form, esquece};
  if (servidor - kToleranciaRelogioMs > local || servidor + kToleranciaRelogioMs < local) {
    ui::MessageDlg("Data/hora do servidor é muito diferente do computador local.",
                   ui::MsgDlgType::Warning, ui::mbOK);
    return;
  }
  form->ShowModal();
}

}  // namespace kb::frame
