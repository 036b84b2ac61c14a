// The library's lifecycle: start-up (InicializaBiblioteca), the objects it creates, the form
// display rule of the form exports (MostraFormulario) and LibExit. Held as an object so that a
// test or a host can load, use and exit the library more than once in one process.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/forms.h"

namespace kb::frame {

class TF_PesquisaGlobal;
class TF_PesquisaGlobal2;
class TF_PesquisaGlobal5;
class TF_PesquisaGlobal5Report;
class TF_Erro;

// The objects made at start-up, each owned by the library's application object. All but
// F_PesquisaGlobal5Report are freed (and cleared) by LibExit; that one lives until the library
// is unloaded. DataModule_Library is declared in frame/data_module.h.
extern TF_PesquisaGlobal* F_PesquisaGlobal;
extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
extern TF_Erro* F_Erro;

// The unit loader of the component pack: initialisations queued by units run at start-up in
// queue order; their finalisations run at LibExit, the last queued first.
class TdxUnitsLoader {
 public:
  static void Queue(std::function<void()> initialization, std::function<void()> finalization);
  static void Initialize();
  static void Finalize();
};

// One loaded library. Constructing it is the load (InicializaBiblioteca); destroying it is the
// unload. At most one exists at a time.
class Library {
 public:
  Library();
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // The library loaded now, or nullptr.
  static Library* Current();
  // The library loaded now; when none is (a host that loaded the shared library and calls an
  // export), one is loaded for the rest of the process. One loaded so that has exited (LibExit)
  // is loaded again; one a program made itself is its own to make again.
  static Library& Loaded();
  // Unloads the library Loaded made, if any, as unloading the shared library does.
  static void UnloadProcessLibrary();

  // Frees the search dialogs, the error form and the data module, then finalises the unit
  // loader. From here on no error reaches the error form. Calling it twice does nothing more.
  void LibExit();
  bool Exited() const {
    return exited_;
  }

 private:
  bool exited_ = false;
};

// The handler DBSync installs for unhandled exceptions: F_Erro->Translate while the error form
// exists; afterwards the message goes to a plain error dialog.
void TrataExcecao(ui::Component* sender, const std::exception& e);

// The display rule of the form exports. Reads the server's clock (DataHoraServidor) and the
// local clock, in both modes. Not modal: shows the form without waiting; it stays open and
// belongs to the application object. Modal: shows it modally when the clocks differ by no more
// than 0.125 day (compared in whole milliseconds), else warns "Data/hora do servidor é muito
// diferente do computador local."; then frees the form and runs `esquece` (which clears the
// form variable). A failing server-time query travels to the caller with the form not freed.
void MostraFormulario(ui::Form* form, bool modal, const std::function<void()>& esquece);

template <class T>
void MostraFormulario(T*& variavel, bool modal) {
  MostraFormulario(variavel, modal, [&variavel] { variavel = nullptr; });
}

}  // namespace kb::frame
