// The title list and the collection object: what the collection does before and after it
// hands the file to the bank's plug-in, and how it recognises a return's layout and bank.
#include "boleto/cobranca.h"

#include "boleto/registro.h"
#include "boleto/texto.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "platform/textfile.h"

namespace kb::boleto {

// ---------------------------------------------------------------------------------------------
// TkbTituloList.

void TkbTituloList::Verificar(int Index, int limite) const {
  if (Index < 0 || Index >= limite)
    throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
}

int TkbTituloList::Add(const TkbTitulo& ATitulo) {
  auto copia = std::make_unique<TkbTitulo>();
  copia->Assign(ATitulo);
  itens_.push_back(std::move(copia));
  return Count() - 1;
}

int TkbTituloList::IndexOf(const TkbTitulo* ATitulo) const {
  for (size_t i = 0; i < itens_.size(); ++i)
    if (itens_[i].get() == ATitulo) return static_cast<int>(i);
  return -1;
}

int TkbTituloList::Remove(const TkbTitulo* ATitulo) {
  const int i = IndexOf(ATitulo);
  if (i >= 0) Delete(i);
  return i;
}

void TkbTituloList::Insert(int Index, std::unique_ptr<TkbTitulo> ATitulo) {
  Verificar(Index, Count() + 1);
  if (ATitulo) ATitulo->SetOwner(nullptr);  // the list alone frees it
  itens_.insert(itens_.begin() + Index, std::move(ATitulo));
}

TkbTitulo& TkbTituloList::GetItem(int Index) const {
  Verificar(Index, Count());
  return *itens_[static_cast<size_t>(Index)];
}

void TkbTituloList::SetItem(int Index, std::unique_ptr<TkbTitulo> ATitulo) {
  Verificar(Index, Count());
  auto& item = itens_[static_cast<size_t>(Index)];
  if (item.get() == ATitulo.get()) {
    (void)ATitulo.release();  // the same object: it stays where it is, owned once
    return;
  }
  if (ATitulo) ATitulo->SetOwner(nullptr);
  item = std::move(ATitulo);
}

void TkbTituloList::Delete(int Index) {
  Verificar(Index, Count());
  itens_.erase(itens_.begin() + Index);
}

// ---------------------------------------------------------------------------------------------
// TkbCobranca.

bool TkbCobranca::GerarRemessa() {
  if (Titulos.Count() == 0)
    throw Exception("Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia");
  StringList linhas;
  if (TipoMovimento != tmRemessa && TipoMovimento != tmRemessaTeste) TipoMovimento = tmRemessa;
  std::string codigo;
  ZerosEsquerdaEm(codigo, Titulos[0].Cedente.ContaBancaria.Banco.Codigo(), 3);
  const PluginBanco& plugin = PluginOuErro(codigo, mensagens::kArquivosIndisponiveis);
  if (!plugin.GerarRemessa) throw Exception(Mensagem(mensagens::kRemessaIndisponivel, {codigo}));
  const bool gerou = plugin.GerarRemessa(plugin, *this, linhas);
  if (gerou) WriteLinesReplacing(NomeArquivo, linhas.lines());
  return gerou;
}

bool TkbCobranca::LerRetorno() {
  Titulos.Clear();
  if (KindOfPath(NomeArquivo) == PathKind::None)
    throw Exception(Mensagem("O arquivo %s não foi localizado", {NomeArquivo}));
  StringList linhas;
  for (std::string& linha : LoadTextLines(NomeArquivo)) {
    // A NUL byte is damage, not text: no title is read from such a file.
    if (linha.find('\0') != std::string::npos)
      throw Exception("O arquivo " + NomeArquivo + " está danificado: a linha " +
                      std::to_string(linhas.Count() + 1) + " contém bytes nulos (0x00)");
    linhas.Add(std::move(linha));
  }
  if (linhas.Count() < 3) return false;

  const std::string& primeira = linhas[0];
  const size_t tamanho = Utf8Length(primeira);
  std::string codigo;
  if (tamanho == 240) {
    LayoutArquivo = laCNAB240;
    if (Utf8Copy(primeira, 143, 1) != "2")
      throw Exception(NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240");
    codigo = Utf8Copy(primeira, 1, 3);
  } else if (tamanho == 400) {
    LayoutArquivo = laCNAB400;
    if (Utf8Copy(primeira, 1, 19) != "02RETORNO01COBRANCA")
      throw Exception(NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB400");
    codigo = Utf8Copy(primeira, 77, 3);
  } else {
    LayoutArquivo = laOutro;
    throw Exception(NomeArquivo +
                    " não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400");
  }
  TipoMovimento = tmRetorno;
  const PluginBanco& plugin = PluginOuErro(codigo, mensagens::kArquivosIndisponiveis);
  if (!plugin.LerRetorno) throw Exception(Mensagem(mensagens::kRetornoIndisponivel, {codigo}));
  plugin.LerRetorno(plugin, *this, linhas);
  return true;
}

}  // namespace kb::boleto
