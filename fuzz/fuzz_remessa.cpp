// A remittance generator (KB_FUZZ_GENERATOR) on the item rows of the demo payment it writes
// (KB_FUZZ_PAYMENT), changed by the input: it writes its file or refuses the payment with a
// message of the system's; nothing else may happen. The input is lines of
//
//   N X.COLUMN=value   a column of the payment's N-th item (1-based, in key order, the
//                      electronic items first, then the transfers): X is I (the item's own
//                      row), T (its title), F (the supplier) or M (the title's modality)
//   N -                the N-th item left out of the payment
//   N +                a copy of the N-th item added to the payment
//
// A value is read as Windows-1252 text; an empty one is NULL; for a number column a text that
// is no number is NULL (0 where the column takes no NULL), for a date column one that is no
// date as the database stores dates ("yyyy-mm-dd hh:nn:ss", the time optional) is NULL. Keys
// and generated columns are not changed. Each input runs in a transaction of the host's that is
// rolled back after it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_host.h"
#include "host/payment_form.h"
#include "platform/datetime.h"
#include "platform/text.h"

namespace {

// The rows an item's data comes from.
enum Tabela { kItem, kTitulo, kFornecedor, kModalidade, kTabelas };

struct Coluna {
  enum class Tipo { Texto, Numero, Data } tipo = Tipo::Texto;
  bool nulo = true;  // takes NULL
};

struct Item {
  bool transferencia = false;
  double chave[kTabelas] = {0, 0, 0, 0};  // the key of each of its rows; 0 when it has none
};

// Columns never changed: the keys that tie the rows together.
bool EChave(const std::string& nome) {
  static const char* const kChaves[] = {
      "SEQUENCIAL_ITEM_PAGAMENTO", "ID_ITEM_PAGAMENTO_TRANSF", "SEQUENCIAL_PAGAMENTO",
      "SEQUENCIAL_TITULO_PAGAR", "ID_TITULO_PAGAR_MODALIDADE", "CODIGO_FORNECEDOR"};
  for (const char* chave : kChaves)
    if (nome == chave) return true;
  return false;
}

struct RemessaHost : kbfuzz::Host {
  // The tables of each row kind: the item's own (electronic, transfer), then the others.
  struct Fonte {
    const char* tabela;  // schema-qualified
    const char* chave;
    std::map<std::string, Coluna> colunas;
  };
  Fonte item{"KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO", "SEQUENCIAL_ITEM_PAGAMENTO", {}};
  Fonte transferencia{"KEMTO_FIN.ITEM_PAGAMENTO_TRANSFERENCIA", "ID_ITEM_PAGAMENTO_TRANSF", {}};
  Fonte titulo{"KEMTO_FIN.TITULO_PAGAR", "SEQUENCIAL_TITULO_PAGAR", {}};
  Fonte fornecedor{"KEMTO_MAT.FORNECEDOR", "CODIGO_FORNECEDOR", {}};
  Fonte modalidade{"KEMTO_FIN.TITULO_PAGAR_MODALIDADE", "ID_TITULO_PAGAR_MODALIDADE", {}};
  std::vector<Item> itens;  // the payment's items as made

  RemessaHost() : kbfuzz::Host(/*answer_yes=*/true) {
    for (Fonte* f : {&item, &transferencia, &titulo, &fornecedor, &modalidade}) LerColunas(*f);
    // Every account writes its files into the scratch folder.
    kb::db::Query dir(&Database());
    dir.SQL = {"UPDATE KEMTO_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = :dir"};
    dir.ParamByName("dir").SetAsString(Folder());
    dir.ExecSQL();
    kb::db::Query q(&Database());
    q.SQL = {"SELECT I.SEQUENCIAL_ITEM_PAGAMENTO, T.SEQUENCIAL_TITULO_PAGAR, T.CODIGO_FORNECEDOR,",
             "       I.ID_TITULO_PAGAR_MODALIDADE",
             "  FROM KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO I",
             "  LEFT JOIN KEMTO_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = I.SEQUENCIAL_TITULO_PAGAR",
             " WHERE I.SEQUENCIAL_PAGAMENTO = :pagamento ORDER BY 1"};
    q.ParamByName("pagamento").SetAsInteger(KB_FUZZ_PAYMENT);
    for (q.Open(); !q.Eof(); q.Next())
      itens.push_back({false,
                       {q.Fields(0).AsFloat(), q.Fields(1).AsFloat(), q.Fields(2).AsFloat(),
                        q.Fields(3).AsFloat()}});
    kb::db::Query x(&Database());
    x.SQL = {"SELECT ID_ITEM_PAGAMENTO_TRANSF, CODIGO_FORNECEDOR FROM KEMTO_FIN.ITEM_PAGAMENTO_TRANSFERENCIA",
             " WHERE SEQUENCIAL_PAGAMENTO = :pagamento ORDER BY 1"};
    x.ParamByName("pagamento").SetAsInteger(KB_FUZZ_PAYMENT);
    for (x.Open(); !x.Eof(); x.Next())
      itens.push_back({true, {x.Fields(0).AsFloat(), 0, x.Fields(1).AsFloat(), 0}});
  }

  void LerColunas(Fonte& f) {
    const std::string nome(f.tabela);
    const size_t ponto = nome.find('.');
    // The engine's catalog is read by the engine itself (the system's SQL has no such query)
    // into a table of its own, which the harness reads and drops again.
    connection->ExecScript("CREATE TABLE KEMTO_FIN.KB_FUZZ_COLUNAS AS SELECT name AS NOME, type AS TIPO, "
                           "\"notnull\" AS NAO_NULO, hidden AS OCULTA FROM pragma_table_xinfo('" +
                           nome.substr(ponto + 1) + "', '" + nome.substr(0, ponto) + "')");
    kb::db::Query q(&Database());
    q.SQL = {"SELECT NOME, TIPO, NAO_NULO, OCULTA FROM KEMTO_FIN.KB_FUZZ_COLUNAS"};
    for (q.Open(); !q.Eof(); q.Next()) {
      const std::string coluna = Uppercase(q.Fields(0).AsString());
      if (q.Fields(3).AsInteger() != 0 || EChave(coluna)) continue;  // generated, or a key
      const std::string tipo = Uppercase(q.Fields(1).AsString());
      Coluna c;
      if (tipo.find("INT") != std::string::npos || tipo.find("NUM") != std::string::npos)
        c.tipo = Coluna::Tipo::Numero;
      else if (tipo.find("DATE") != std::string::npos)
        c.tipo = Coluna::Tipo::Data;
      c.nulo = q.Fields(2).AsInteger() == 0;
      f.colunas[coluna] = c;
    }
    q.Close();
    connection->ExecScript("DROP TABLE KEMTO_FIN.KB_FUZZ_COLUNAS");
  }

  static std::string Uppercase(std::string s) {
    for (char& ch : s)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    return s;
  }

  // Sets one column of one row to the value, bound as the column's kind takes it.
  void Definir(const Fonte& f, double chave, const std::string& coluna, std::string_view valor) {
    const auto it = f.colunas.find(coluna);
    if (it == f.colunas.end() || chave == 0) return;
    kb::db::Query q(&Database());
    q.SQL = {std::string("UPDATE ") + f.tabela + " SET " + coluna + " = :valor WHERE " + f.chave +
             " = :chave"};
    q.ParamByName("chave").SetAsFloat(chave);
    kb::db::Param& p = q.ParamByName("valor");
    const Coluna& c = it->second;
    const std::string texto = kb::DecodeCp1252(valor);
    if (c.tipo == Coluna::Tipo::Numero) {
      char* fim = nullptr;
      const double d = texto.empty() ? NAN : std::strtod(texto.c_str(), &fim);
      if (std::isfinite(d) && fim && *fim == '\0')
        p.SetAsFloat(d);
      else if (c.nulo)
        p.Clear();
      else
        p.SetAsFloat(0);
    } else if (c.tipo == Coluna::Tipo::Data) {
      kb::TDateTime d = 0;
      if (kb::TryIsoToDateTime(valor, d))
        p.SetAsDateTime(d);
      else
        p.Clear();
    } else {
      p.SetAsString(texto);
    }
    q.ExecSQL();
  }

  // A copy of an item's own row under a new key, in the same payment.
  Item Copiar(const Item& origem) {
    const Fonte& f = origem.transferencia ? transferencia : item;
    std::string colunas;
    for (const auto& [nome, c] : f.colunas) colunas += ", " + nome;
    const std::string fixas = origem.transferencia ? ", SEQUENCIAL_PAGAMENTO, CODIGO_FORNECEDOR"
                                                   : ", SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, "
                                                     "ID_TITULO_PAGAR_MODALIDADE";
    kb::db::Query q(&Database());
    q.SQL = {std::string("INSERT INTO ") + f.tabela + " (" + f.chave + fixas + colunas + ")",
             std::string("SELECT (SELECT MAX(") + f.chave + ") + 1 FROM " + f.tabela + ")" +
                 fixas + colunas + " FROM " + f.tabela + " WHERE " + f.chave + " = :chave"};
    q.ParamByName("chave").SetAsFloat(origem.chave[kItem]);
    q.ExecSQL();
    kb::db::Query k(&Database());
    k.SQL = {std::string("SELECT MAX(") + f.chave + ") FROM " + f.tabela};
    k.Open();
    Item copia = origem;
    copia.chave[kItem] = k.Fields(0).AsFloat();
    return copia;
  }

  void Remover(const Item& i) {
    const Fonte& f = i.transferencia ? transferencia : item;
    kb::db::Query q(&Database());
    q.SQL = {std::string("DELETE FROM ") + f.tabela + " WHERE " + f.chave + " = :chave"};
    q.ParamByName("chave").SetAsFloat(i.chave[kItem]);
    q.ExecSQL();
  }

  // Applies the input's lines (at most 64) to the items.
  void Aplicar(std::string_view texto) {
    std::vector<Item> atuais = itens;
    int linhas = 0;
    while (!texto.empty() && linhas++ < 64) {
      const size_t fim = texto.find('\n');
      std::string_view linha = texto.substr(0, fim);
      texto = fim == std::string_view::npos ? std::string_view() : texto.substr(fim + 1);
      if (!linha.empty() && linha.back() == '\r') linha.remove_suffix(1);
      size_t i = 0;
      size_t n = 0;
      while (i < linha.size() && i < 4 && linha[i] >= '0' && linha[i] <= '9')
        n = n * 10 + static_cast<size_t>(linha[i++] - '0');
      if (i == 0 || n < 1 || n > atuais.size() || i + 1 >= linha.size() || linha[i] != ' ') continue;
      const std::string_view resto = linha.substr(i + 1);
      Item& alvo = atuais[n - 1];
      if (resto == "-") {
        Remover(alvo);
        alvo.chave[kItem] = 0;
        continue;
      }
      if (resto == "+") {
        if (alvo.chave[kItem] != 0 && atuais.size() < 64) atuais.push_back(Copiar(alvo));
        continue;
      }
      const size_t igual = resto.find('=');
      if (resto.size() < 3 || resto[1] != '.' || igual == std::string_view::npos) continue;
      const std::string coluna(resto.substr(2, igual - 2));
      const std::string_view valor = resto.substr(igual + 1);
      switch (resto[0]) {
        case 'I':
          Definir(alvo.transferencia ? transferencia : item, alvo.chave[kItem], coluna, valor);
          break;
        case 'T': Definir(titulo, alvo.chave[kTitulo], coluna, valor); break;
        case 'F': Definir(fornecedor, alvo.chave[kFornecedor], coluna, valor); break;
        case 'M': Definir(modalidade, alvo.chave[kModalidade], coluna, valor); break;
        default: break;
      }
    }
  }

  // The files a run left in the scratch folder, removed.
  void Limpar() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), ec))
      std::filesystem::remove_all(entry.path(), ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RemessaHost host;
  host.RunIsolated([&] {
    host.Aplicar(std::string_view(reinterpret_cast<const char*>(data), size));
    kb::host::TF_Enviar_Pagamento_Banco form(&host.Database());
    kb::host::TF_Enviar_Pagamento_Banco_Senha senha;
    form.LoadPayment(KB_FUZZ_PAYMENT);
    kb::host::TF_Enviar_Pagamento_Banco* ref = &form;
    KB_FUZZ_GENERATOR(&ref, &senha);
  });
  host.Limpar();
  return 0;
}
