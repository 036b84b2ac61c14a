// The title list and the collection object: what the collection does before and after it
// hands the file to the bank's plug-in, and how it recognises a return's layout and bank.
#include "boleto/cobranca.h"

#include <algorithm>
#include <cstring>

#include "boleto/arquivo_cobranca.h"
#include "boleto/registro.h"
#include "boleto/texto.h"
#include "platform/errors.h"
#include "platform/files.h"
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

namespace {

// The records as lines of the file (Windows-1252, each ended with CR LF), counted.
class ParaArquivo : public record::LineSink {
 public:
  explicit ParaArquivo(OutputFile& arquivo) : arquivo_(arquivo) { bloco_.reserve(kBloco + 1024); }
  void Line(const std::string& record) override {
    AppendCp1252(record, bloco_);
    bloco_ += "\r\n";
    ++linhas;
    if (bloco_.size() >= kBloco) Escrever();
  }
  // Hands what is left to the file.
  void Escrever() {
    arquivo_.Write(bloco_);
    bloco_.clear();
  }
  size_t linhas = 0;

 private:
  static constexpr size_t kBloco = 64 * 1024;
  OutputFile& arquivo_;
  std::string bloco_;
};

// Whether the file is what the writer makes: `escritas` lines of `largura` bytes, none a CR
// or an LF, each ended by CR LF. Read in blocks of whole lines.
bool ComoEscrito(const std::string& caminho, int largura, size_t escritas) {
  InputFile arquivo(caminho);
  const size_t linha = static_cast<size_t>(largura) + 2;
  if (arquivo.size() != linha * escritas) return false;
  std::string bloco(linha * std::max<size_t>(1, 64 * 1024 / linha), '\0');
  size_t lidas = 0;
  for (;;) {
    size_t n = 0;
    while (n < bloco.size()) {
      const size_t lido = arquivo.Read(bloco.data() + n, bloco.size() - n);
      if (lido == 0) break;
      n += lido;
    }
    if (n % linha != 0) return false;
    for (const char* l = bloco.data(); l < bloco.data() + n; l += linha, ++lidas)
      if (l[largura] != '\r' || l[largura + 1] != '\n' ||
          std::memchr(l, '\n', static_cast<size_t>(largura)) ||
          std::memchr(l, '\r', static_cast<size_t>(largura)))
        return false;
    if (n < bloco.size()) return lidas == escritas;
  }
}

// The written file read back before it takes its name: every line `largura` characters (one
// byte each in the file), as many lines as were written. A file as the writer makes it is
// looked at in blocks; any other is read line by line, for the message that names its fault.
void VerificarArquivo(const std::string& caminho, int largura, size_t escritas) {
  if (ComoEscrito(caminho, largura, escritas)) return;
  TextFileReader arquivo;
  arquivo.Reset(caminho);
  std::string_view linha;
  size_t n = 0;
  auto errada = [&](size_t tamanho) {
    throw Exception(Mensagem(
        "Arquivo remessa com erro na linha %s (tamanho %s em vez de %s): o arquivo não foi "
        "gravado. Tente gerá-lo novamente!",
        {std::to_string(n), std::to_string(tamanho), std::to_string(largura)}));
  };
  try {
    while (arquivo.ReadBytes(linha)) {
      ++n;
      if (linha.size() != static_cast<size_t>(largura)) errada(linha.size());
    }
  } catch (const ELineTooLong&) {
    ++n;
    errada(TextFileReader::kMaxLineLength + 1);
  }
  if (n != escritas)
    throw Exception(Mensagem(
        "Faltando linhas no arquivo remessa (%s de %s): o arquivo não foi gravado. Tente gerá-lo "
        "novamente!",
        {std::to_string(n), std::to_string(escritas)}));
}

}  // namespace

bool TkbCobranca::GerarRemessa() {
  int i = 0;
  return GerarRemessa(
      [&]() -> const TkbTitulo* { return i < Titulos.Count() ? &Titulos[i++] : nullptr; }, {},
      {});
}

TLayoutArquivo LayoutDaRemessa(std::string_view codigo, TLayoutArquivo pedido) {
  const PluginBanco* plugin = ProcurarBanco(codigo);
  if (!plugin || !plugin->Escritor) return laOutro;
  TkbCobranca cobranca;
  cobranca.LayoutArquivo = pedido;
  const std::unique_ptr<EscritorRemessa> escritor = plugin->Escritor(*plugin, cobranca);
  if (!escritor) return laOutro;
  switch (escritor->Largura()) {
    case 240: return laCNAB240;
    case 400: return laCNAB400;
    default: return laOutro;
  }
}

bool TkbCobranca::GerarRemessa(const std::function<const TkbTitulo*()>& proximo,
                               const std::function<void(const TkbTitulo&)>& escrito,
                               const std::function<void()>& antes_do_nome) {
  const TkbTitulo* titulo = proximo();
  if (!titulo)
    throw Exception("Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia");
  if (TipoMovimento != tmRemessa && TipoMovimento != tmRemessaTeste) TipoMovimento = tmRemessa;
  const std::string codigo = CodigoDoBanco(titulo->Cedente.ContaBancaria.Banco.Codigo());
  const PluginBanco& plugin = PluginOuErro(codigo, mensagens::kArquivosIndisponiveis);
  if (!plugin.Escritor) throw Exception(Mensagem(mensagens::kRemessaIndisponivel, {codigo}));
  const std::unique_ptr<EscritorRemessa> escritor = plugin.Escritor(plugin, *this);
  if (!escritor) return false;

  OutputFile arquivo(NomeArquivo);  // owner-only: it names the payers
  ParaArquivo saida(arquivo);
  escritor->Inicio(*titulo, saida);
  for (; titulo; titulo = proximo()) {
    escritor->Titulo(*titulo, saida);
    if (escrito) escrito(*titulo);
  }
  escritor->Fim(saida);
  saida.Escrever();
  arquivo.Flush();
  VerificarArquivo(arquivo.temporary_path(), escritor->Largura(), saida.linhas);
  if (antes_do_nome) antes_do_nome();
  arquivo.Commit();
  return true;
}

bool TkbCobranca::LerRetorno() {
  return LerRetorno([this](std::unique_ptr<TkbTitulo>& t) {
    Titulos.Insert(Titulos.Count(), std::move(t));
  });
}

bool TkbCobranca::LerRetorno(const std::function<void(std::unique_ptr<TkbTitulo>&)>& lido) {
  Titulos.Clear();
  Avisos.Clear();
  if (KindOfPath(NomeArquivo) == PathKind::None)
    throw Exception(Mensagem("O arquivo %s não foi localizado", {NomeArquivo}));
  TextLineReader arquivo(NomeArquivo);
  // A NUL byte is damage, not text: no title is read from such a file.
  auto proxima = [&]() -> const std::string* {
    const std::string* linha = arquivo.Next();
    if (linha && arquivo.nul())
      throw Exception("O arquivo " + NomeArquivo + " está danificado: a linha " +
                      std::to_string(arquivo.number()) + " contém bytes nulos (0x00)");
    return linha;
  };
  // The first three lines decide whether there is anything to read.
  std::string primeiras[3];
  for (std::string& linha : primeiras) {
    const std::string* l = proxima();
    if (!l) return false;
    linha = *l;
  }

  const std::string& primeira = primeiras[0];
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
  if (!plugin.Leitor) throw Exception(Mensagem(mensagens::kRetornoIndisponivel, {codigo}));
  const std::unique_ptr<LeitorRetorno> leitor =
      LeitorDaPrimeira(*this, &primeira, [&](const std::string* linha) {
        return plugin.Leitor(plugin, *this, linha);
      });
  if (!leitor) return true;
  size_t guardada = 1;  // the next of the lines read first
  LerLinhas(
      *this, *leitor, primeira,
      [&]() -> const std::string* {
        return guardada < 3 ? &primeiras[guardada++] : proxima();
      },
      lido);
  return true;
}

}  // namespace kb::boleto
