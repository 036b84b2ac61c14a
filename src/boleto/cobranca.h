// Collection files: the titles a beneficiary exchanges with its bank about registered boletos.
// A remittance asks the bank to register, write off or change titles; a return says what the
// bank did with them. The collection object keeps the file's name, number, date, layout and
// direction and its titles; the plug-in of the bank writes and reads the file itself (banks 341
// and 653: CNAB 400; bank 104: CNAB 240 and CNAB 400).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "boleto/tipos.h"
#include "boleto/titulo.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/stringlist.h"
#include "platform/ui/forms.h"

namespace kb::boleto {

// An ordered list of titles that owns them: deleting, replacing or clearing an entry, and
// destroying the list, frees the titles concerned. An index outside 0 to Count() - 1 raises
// kb::Exception "List index out of bounds (%d)".
class TkbTituloList {
 public:
  TkbTituloList() = default;
  TkbTituloList(const TkbTituloList&) = delete;
  TkbTituloList& operator=(const TkbTituloList&) = delete;

  // Appends a copy of the title (a new title without owner, filled by Assign); the caller
  // keeps its own. Returns the new entry's index.
  int Add(const TkbTitulo& ATitulo);
  // The index of the entry that is this very object (not one of equal contents), or -1.
  int IndexOf(const TkbTitulo* ATitulo) const;
  // Removes and frees the entry that is this very object; its former index, or -1.
  int Remove(const TkbTitulo* ATitulo);
  // The first index from AStartAt on whose entry is of class T itself (AExact) or of T or a
  // class derived from it; -1 when AStartAt is past the last entry or none matches.
  template <class T>
  int FindInstanceOf(bool AExact = true, int AStartAt = 0) const;
  // Inserts the title itself (no copy) at Index (0 to Count()), moving the entries from there
  // one place up. The list owns it from then on: it leaves the owner it had.
  void Insert(int Index, std::unique_ptr<TkbTitulo> ATitulo);
  TkbTitulo& GetItem(int Index) const;
  TkbTitulo& operator[](int Index) const { return GetItem(Index); }
  // Puts the title itself at Index; the title that was there is freed.
  void SetItem(int Index, std::unique_ptr<TkbTitulo> ATitulo);
  void Delete(int Index);
  void Clear() { itens_.clear(); }
  int Count() const { return static_cast<int>(itens_.size()); }

 private:
  void Verificar(int Index, int limite) const;
  std::vector<std::unique_ptr<TkbTitulo>> itens_;
};

// A title a remittance refuses (another bank's, an occurrence its layout has no code for, a
// field that cannot hold its value), with the system's message: `indice` is its place among the
// titles given, from 0, for a caller that knows where each title came from.
class TituloRecusado : public Exception {
 public:
  TituloRecusado(const std::string& mensagem, int indice) : Exception(mensagem), indice(indice) {}
  int indice;
};

// One collection file. For a remittance the caller sets NomeArquivo, NumeroArquivo,
// DataArquivo, LayoutArquivo (bank 104 only) and TipoMovimento (tmRemessaTeste for a test
// file), adds titles of one bank and calls GerarRemessa. For a return it sets NomeArquivo and
// calls LerRetorno; the collection then holds the file's layout, date, number and titles.
class TkbCobranca : public ui::Component {
 public:
  explicit TkbCobranca(ui::Component* AOwner = nullptr) : ui::Component(AOwner) {}
  std::string ClassName() const override { return "TkbCobranca"; }

  std::string NomeArquivo;  // the full path of the file to write or read
  int NumeroArquivo = 0;
  TDateTime DataArquivo = 0;  // date and time (bank 104's CNAB 240 header writes the time)
  TLayoutArquivo LayoutArquivo = laCNAB400;
  TTipoMovimento TipoMovimento = tmRetorno;
  TkbTituloList Titulos;
  // What the last LerRetorno read with a reservation, in the user's words: a file that does not
  // end with its trailer (read to its end, but perhaps cut).
  StringList Avisos;

  // Writes the remittance of the titles to NomeArquivo through the plug-in of the first title's
  // bank; a movement other than tmRemessa and tmRemessaTeste becomes tmRemessa. The file is
  // written under a temporary name beside NomeArquivo, checked when complete (every record of
  // the layout's width, as many as were written) and takes its name only then. Returns the
  // plug-in's answer: False writes nothing. Raises kb::Exception with the system's messages (no
  // titles, no plug-in or operation, the plug-in's refusals of a title as TituloRecusado: a
  // title of another bank, an occurrence the layout has no code for, a field that cannot hold
  // its value; a file that fails the check) and EInOutError when the file cannot be written; no
  // file is left under NomeArquivo by a failure.
  bool GerarRemessa();
  // The same for titles that come one at a time (a title file read title by title): `proximo`
  // gives each (nullptr after the last; a title stays valid until the next call), `escrito` is
  // told of each once its records are written, and `antes_do_nome` runs when the file is
  // complete and checked, before it takes its name (what fails there leaves no file). Titulos
  // is not used.
  bool GerarRemessa(const std::function<const TkbTitulo*()>& proximo,
                    const std::function<void(const TkbTitulo&)>& escrito,
                    const std::function<void()>& antes_do_nome);
  // Reads the return file NomeArquivo: clears the titles, recognises the layout (CNAB 240 or
  // CNAB 400, from the first line's length) and the bank, and lets the bank's plug-in add one
  // title per detail. False, with nothing else changed, for a file of fewer than three lines;
  // True otherwise, whatever the plug-in answered. A file that does not end with its trailer
  // is read to its end and said so in Avisos. Raises kb::Exception with the system's messages
  // (a field that does not convert as EConvertError naming the file, the line, the field and
  // its positions); the titles read before a failure stay.
  bool LerRetorno();
  // The same with each title handed to `lido` as it is read (the file read a line at a time),
  // not kept in Titulos: `lido` takes the title (moves it out) to keep it; a title it leaves,
  // unchanged, may be filled again for a later record.
  bool LerRetorno(const std::function<void(std::unique_ptr<TkbTitulo>&)>& lido);
  // The text report of the collection: the file's block, then one block per title. Raises
  // only where it asks a plug-in (a nosso-número digit, a bank name).
  StringList GerarRelatorio() const;
  StringList Relatorio() const { return GerarRelatorio(); }
};

// The layout the plug-in of the bank `codigo` ("341") writes a remittance in when a collection
// asks for `pedido`: that one when the plug-in writes it (bank 104 writes either), else the one
// it writes whatever is asked (banks 341 and 653: CNAB 400); laOutro for a bank without a
// plug-in or without collection files of its own.
TLayoutArquivo LayoutDaRemessa(std::string_view codigo, TLayoutArquivo pedido);

// The report of a collection in pieces, for a collection whose titles are not kept: the file's
// block (of the collection's file fields) and the block of each title, appended to `texto` as
// the console shows the report: each line followed by "\n" (the instructions' lines too, then
// an empty line, as their entry's CR LF ends are shown). The beneficiary's lines, the same for
// the titles of one beneficiary, are made once for a run of them.
inline constexpr size_t kCamposCedente = 16;
class RelatorioEmTexto {
 public:
  void Arquivo(const TkbCobranca& cobranca, std::string& texto);
  void Titulo(const TkbTitulo& titulo, std::string& texto);

 private:
  std::array<std::string, kCamposCedente> cedente_;  // what its beneficiary's lines were made of
  bool tem_cedente_ = false;
  std::string linhas_cedente_;
};

template <class T>
int TkbTituloList::FindInstanceOf(bool AExact, int AStartAt) const {
  if (AStartAt < 0) Verificar(AStartAt, Count());
  for (int i = AStartAt; i < Count(); ++i) {
    const TkbTitulo* t = itens_[static_cast<size_t>(i)].get();
    if (AExact ? typeid(*t) == typeid(T) : dynamic_cast<const T*>(t) != nullptr) return i;
  }
  return -1;
}

}  // namespace kb::boleto
