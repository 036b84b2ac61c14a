// The fields and the return-line reading the collection-file layouts share, the writer of record
// tables, and the list forms of the plug-ins' collection operations.
#include "boleto/arquivo_cobranca.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "boleto/combinadores.h"
#include "boleto/texto.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kb::boleto {

namespace {

// A list of lines as the place the records go.
class ParaLista : public record::LineSink {
 public:
  explicit ParaLista(StringList& lista) : lista_(lista) {}
  void Line(const std::string& record) override { lista_.Add(record); }

 private:
  StringList& lista_;
};

}  // namespace

bool GerarLinhas(std::unique_ptr<EscritorRemessa> escritor, TkbCobranca& ACobranca,
                 StringList& Remessa) {
  if (!escritor) return false;
  Remessa.Clear();
  ParaLista saida(Remessa);
  escritor->Inicio(ACobranca.Titulos[0], saida);
  for (int i = 0; i < ACobranca.Titulos.Count(); ++i) escritor->Titulo(ACobranca.Titulos[i], saida);
  escritor->Fim(saida);
  return true;
}

bool GerarRemessaPorEscritor(const PluginBanco& self, TkbCobranca& ACobranca, StringList& Remessa) {
  return GerarLinhas(self.Escritor(self, ACobranca), ACobranca, Remessa);
}

std::unique_ptr<LeitorRetorno> LeitorDaPrimeira(
    TkbCobranca& ACobranca, const std::string* primeira,
    const std::function<std::unique_ptr<LeitorRetorno>(const std::string*)>& leitor) {
  try {
    return leitor(primeira);
  } catch (const EConvertError& e) {
    LinhaIlegivel(ACobranca, 1, e);
  }
}

bool LerDaLista(TkbCobranca& ACobranca, const StringList& Retorno,
                const std::function<std::unique_ptr<LeitorRetorno>(const std::string*)>& leitor) {
  const std::string* primeira = Retorno.Empty() ? nullptr : &Retorno[0];
  const std::unique_ptr<LeitorRetorno> l = LeitorDaPrimeira(ACobranca, primeira, leitor);
  if (!l) return false;
  size_t i = 1;
  LerLinhas(
      ACobranca, *l, *primeira,
      [&]() -> const std::string* { return i < Retorno.Count() ? &Retorno[i++] : nullptr; },
      [&](std::unique_ptr<TkbTitulo>& t) {
        ACobranca.Titulos.Insert(ACobranca.Titulos.Count(), std::move(t));
      });
  return true;
}

bool LerRetornoPorLeitor(const PluginBanco& self, TkbCobranca& ACobranca,
                         const StringList& Retorno) {
  return LerDaLista(ACobranca, Retorno, [&](const std::string* primeira) {
    return self.Leitor(self, ACobranca, primeira);
  });
}

void LerLinhas(TkbCobranca& cobranca, LeitorRetorno& leitor, const std::string& primeira,
               const std::function<const std::string*()>& proxima, const TituloLido& lido) {
  size_t numero = 1;
  bool trailer = leitor.Trailer(primeira);
  while (const std::string* linha = proxima()) {
    ++numero;
    try {
      leitor.Linha(*linha, numero, lido);
    } catch (const EConvertError& e) {
      LinhaIlegivel(cobranca, numero, e);
    }
    trailer = leitor.Trailer(*linha);
  }
  leitor.Fim(lido);
  if (!trailer)
    cobranca.Avisos.Add(Mensagem(
        "Atenção! O arquivo de retorno não termina com o registro trailer (a última linha, %s, "
        "não é um trailer): o arquivo pode ter sido cortado e faltar títulos. Os títulos das "
        "linhas que ele tem foram lidos.",
        {std::to_string(numero)}));
}

void LinhaIlegivel(const TkbCobranca& cobranca, size_t numero, const EConvertError& e) {
  throw EConvertError((cobranca.NomeArquivo.empty() ? std::string("O retorno")
                                                    : "O arquivo " + cobranca.NomeArquivo) +
                      " está danificado: a linha " + std::to_string(numero) + ", " + e.what());
}

namespace arquivo {

using record::Fn;
using record::Value;

Texto DoTitulo(std::string TkbTitulo::*campo) {
  return [campo](Contexto& c) -> std::string_view { return c.titulo->*campo; };
}

Texto DoCedente(std::string TkbCedente::*campo) {
  return [campo](Contexto& c) -> std::string_view { return c.titulo->Cedente.*campo; };
}

Texto DaContaCedente(std::string TkbContaBancaria::*campo) {
  return [campo](Contexto& c) -> std::string_view {
    return c.titulo->Cedente.ContaBancaria.*campo;
  };
}

Texto DoSacado(std::string TkbPessoa::*campo) {
  return [campo](Contexto& c) -> std::string_view { return c.titulo->Sacado.*campo; };
}

Texto DoEnderecoSacado(std::string TkbEndereco::*campo) {
  return [campo](Contexto& c) -> std::string_view { return c.titulo->Sacado.Endereco.*campo; };
}

Texto BancoCedente() {
  return [](Contexto& c) -> std::string_view {
    return c.titulo->Cedente.ContaBancaria.Banco.Codigo();
  };
}

namespace {

// Refuses the field that would begin where `line` ends (the records are ASCII, one byte a
// position).
[[noreturn]] void Recusar(const char* campo, const std::string& line, int w, std::string motivo) {
  throw CampoRecusado{campo, static_cast<int>(line.size()) + 1, w, std::move(motivo)};
}

bool SoDigitos(std::string_view v) {
  for (char ch : v)
    if (ch < '0' || ch > '9') return false;
  return true;
}

// 10^w, the first number w digits cannot hold (w up to 18).
int64_t Potencia10(int w) {
  int64_t p = 1;
  for (int i = 0; i < w; ++i) p *= 10;
  return p;
}

[[noreturn]] void NaoCabe(const char* campo, const std::string& line, std::string_view valor,
                          int w) {
  Recusar(campo, line, w,
          "'" + std::string(valor) + "' não cabe nos " + std::to_string(w) + " dígitos do campo");
}

// N(w) by the engine's one rule (NumeroEm): only leading zeros are dropped beyond the width.
void NumeroNoCampo(std::string& line, const char* campo, std::string_view valor, int w) {
  if (!NumeroEm(line, valor, w)) NaoCabe(campo, line, valor, w);
}

void DigitosEm(std::string& line, const char* campo, std::string_view valor, int w) {
  const std::string_view v = regras::Aparar(valor);
  if (!SoDigitos(v)) Recusar(campo, line, w, "'" + std::string(valor) + "' deve ter só dígitos");
  if (!NumeroEm(line, v, w)) NaoCabe(campo, line, valor, w);
}

}  // namespace

void DataEm(std::string& out, const char* mascara, TDateTime data) {
  const std::string_view m = mascara;
  const DateParts p = DecodeDateTime(data);
  if ((m != "ddmmyy" && m != "ddmmyyyy") || p.year < 0 || p.year > 9999) {
    out += FormatDateTime(mascara, data);
    return;
  }
  char texto[8];
  char* at = texto;
  auto dois = [&at](int v) {
    *at++ = static_cast<char>('0' + v / 10 % 10);
    *at++ = static_cast<char>('0' + v % 10);
  };
  dois(p.day);
  dois(p.month);
  if (m.size() > 6) dois(p.year / 100);
  dois(p.year % 100);
  out.append(texto, static_cast<size_t>(at - texto));
}

Value N(int w, const char* campo, Texto texto) {
  return Fn([w, campo, texto = std::move(texto)](Contexto& c, std::string& line) {
    NumeroNoCampo(line, campo, texto(c), w);
  });
}

Value Digitos(int w, const char* campo, Texto texto) {
  return Fn([w, campo, texto = std::move(texto)](Contexto& c, std::string& line) {
    DigitosEm(line, campo, texto(c), w);
  });
}

Value Documento(int w, const char* campo, Texto texto) {
  return Fn([w, campo, texto = std::move(texto)](Contexto& c, std::string& line) {
    const std::string_view valor = texto(c);
    std::string digitos;  // a document's digits fit the text's own room
    for (char ch : valor) {
      if (ch >= '0' && ch <= '9') {
        digitos += ch;
      } else if (ch != '.' && ch != '/' && ch != '-' && static_cast<unsigned char>(ch) > ' ') {
        Recusar(campo, line, w,
                "'" + std::string(valor) + "' não é um CPF ou CNPJ (só dígitos, com pontos, "
                "barras e traços se for o caso)");
      }
    }
    // Leading zeros beyond the width change no document; another digit would.
    if (!NumeroEm(line, digitos, w))
      Recusar(campo, line, w,
              "'" + std::string(valor) + "' tem mais de " + std::to_string(w) + " dígitos");
  });
}

Value Contagem(int w, const char* campo, std::function<long long(Contexto&)> numero) {
  return Fn([w, campo, numero = std::move(numero)](Contexto& c, std::string& line) {
    const long long n = numero(c);
    if (n < 0 || n >= Potencia10(w))
      Recusar(campo, line, w,
              std::to_string(n) + " não cabe nos " + std::to_string(w) + " dígitos do campo");
    ZerosEsquerdaEm(line, std::to_string(n), w);
  });
}

Value Dias(int w, const char* campo, std::function<long long(Contexto&)> dias) {
  return Fn([w, campo, dias = std::move(dias)](Contexto& c, std::string& line) {
    const long long n = dias(c);
    if (n >= Potencia10(w))
      Recusar(campo, line, w,
              std::to_string(n) + " dias depois do vencimento não cabem nos " + std::to_string(w) +
                  " dígitos do campo");
    ZerosEsquerdaEm(line, std::to_string(n), w);
  });
}

Value NumeroDoArquivo(int w) {
  return Fn([w](Contexto& c, std::string& line) {
    const long long n = c.cobranca->NumeroArquivo;
    if (n < 0 || n >= Potencia10(w)) {
      CampoRecusado e{"NumeroArquivo", static_cast<int>(line.size()) + 1, w,
                      std::to_string(n) + " não cabe nos " + std::to_string(w) +
                          " dígitos do campo"};
      e.do_arquivo = true;
      throw e;
    }
    ZerosEsquerdaEm(line, std::to_string(n), w);
  });
}

Value A(int w, Texto texto) {
  return Fn([w, texto = std::move(texto)](Contexto& c, std::string& line) {
    AjustarTextoEm(line, texto(c), w, true, U' ');
  });
}

Value A(int w, const char* literal) {
  // A fixed text: fitted once, written as it stands.
  return Value(AjustarTexto(literal, w, true, U' ').c_str());
}

Value Centavos(int w, const char* campo, Currency TkbTitulo::*valor, int64_t limite) {
  const int64_t teto = limite ? limite : Potencia10(w);
  return Fn([w, campo, valor, teto](Contexto& c, std::string& line) {
    const int64_t cents = (c.titulo->*valor).CentsHalfEven();
    if (cents < 0) Recusar(campo, line, w, "valor negativo (" + CentsAsAmount(cents) + ")");
    if (cents >= teto)
      Recusar(campo, line, w,
              CentsAsAmount(cents) + " passa do maior valor do campo, " + CentsAsAmount(teto - 1));
    // The digits from the right, zeros on the left up to the field's width, written in place.
    char texto[24];
    char* const fim = texto + sizeof texto;
    char* p = fim;
    uint64_t m = static_cast<uint64_t>(cents);
    do {
      *--p = static_cast<char>('0' + m % 10);
      m /= 10;
    } while (m);
    const size_t n = static_cast<size_t>(fim - p);
    const size_t zeros = n < static_cast<size_t>(w) ? static_cast<size_t>(w) - n : 0;
    char* at = Acrescentar(line, zeros + n);
    std::memset(at, '0', zeros);
    std::memcpy(at + zeros, p, n);
  });
}

Value Data(const char* mascara, TDateTime TkbTitulo::*data) {
  return Fn(
      [mascara, data](Contexto& c, std::string& line) { DataEm(line, mascara, c.titulo->*data); });
}

Value Vencimento(const char* mascara) {
  return Fn([mascara](Contexto& c, std::string& line) {
    // A date before the 31st of December 1899 is no date: 0 stands for none.
    if (c.titulo->DataVencimento < 1)
      Recusar("DataVencimento", line, static_cast<int>(std::string_view(mascara).size()),
              "título sem data de vencimento");
    DataEm(line, mascara, c.titulo->DataVencimento);
  });
}

Value DataDoArquivo(const char* mascara) {
  return Fn([mascara](Contexto& c) { return FormatDateTime(mascara, c.cobranca->DataArquivo); });
}

Value EnderecoSacado(int w) {
  return Fn([w](Contexto& c, std::string& line) {
    const TkbEndereco& e = c.titulo->Sacado.Endereco;
    // Joined on the stack (a longer address in a text of its own).
    const std::string_view partes[] = {e.Rua, " ", e.Numero, " ", e.Complemento};
    size_t n = 0;
    for (std::string_view parte : partes) n += parte.size();
    char curto[256];
    std::string longo;
    char* endereco = curto;
    if (n > sizeof curto) {
      longo.resize(n);
      endereco = longo.data();
    }
    size_t at = 0;
    for (std::string_view parte : partes) {
      std::memcpy(endereco + at, parte.data(), parte.size());
      at += parte.size();
    }
    AjustarTextoEm(line, std::string_view(endereco, n), w, true, U' ');
  });
}

Value CepSacado() {
  return Fn([](Contexto& c, std::string& line) {
    const std::string_view cep = c.titulo->Sacado.Endereco.CEP;
    if (!SoDigitos(regras::Aparar(cep)))
      Recusar("Sacado.Endereco.CEP", line, 8, "'" + std::string(cep) + "' deve ter só dígitos");
    AjustarTextoEm(line, cep, 8, true, U'0');
  });
}

Value EstadoSacado() {
  return Fn([](Contexto& c, std::string& line) {
    AjustarTextoEm(line, c.titulo->Sacado.Endereco.Estado, 2, false, U' ');
  });
}

namespace {

Value Inscricao(const TkbPessoa& (*pessoa)(Contexto&), const char* fisica, const char* juridica,
                const char* outro) {
  return Fn([=](Contexto& c) -> const char* {
    switch (pessoa(c).TipoInscricao) {
      case tiPessoaFisica:
        return fisica;
      case tiPessoaJuridica:
        return juridica;
      case tiOutro:
        break;
    }
    return outro;
  });
}

}  // namespace

Value InscricaoCedente(const char* fisica, const char* juridica, const char* outro) {
  return Inscricao([](Contexto& c) -> const TkbPessoa& { return c.titulo->Cedente; }, fisica,
                   juridica, outro);
}

Value InscricaoSacado(const char* fisica, const char* juridica, const char* outro) {
  return Inscricao([](Contexto& c) -> const TkbPessoa& { return c.titulo->Sacado; }, fisica,
                   juridica, outro);
}

Value Aceite() {
  return Fn([](Contexto& c) { return c.titulo->AceiteDocumento == adSim ? "A" : "N"; });
}

std::string BancoDoTitulo(const TkbTitulo& titulo) {
  return CodigoDoBanco(titulo.Cedente.ContaBancaria.Banco.Codigo());
}

void TituloDeOutroBanco(std::string_view codigo, std::string_view nome, const TkbTitulo& titulo) {
  throw Exception(
      Mensagem("Titulo não pertence ao banco %s - %s (é do banco %s) - Nosso número: %s / Seu "
               "número: %s",
               {codigo, nome, BancoDoTitulo(titulo), titulo.NossoNumero, titulo.SeuNumero}));
}

void OcorrenciaInvalida(const TkbTitulo& titulo) {
  throw Exception(Mensagem("Ocorrência inválida em remessa - Nosso número: %s / Seu número: %s",
                           {titulo.NossoNumero, titulo.SeuNumero}));
}

// ---------------------------------------------------------------------------------------------
// The writer of record tables.

EscritorDeTabelas::EscritorDeTabelas(const TkbCobranca& cobranca, int largura,
                                     std::vector<const record::Record*> inicio,
                                     std::vector<const record::Record*> titulo,
                                     std::vector<const record::Record*> fim, Verificar verificar,
                                     Verificar verificar_inicio)
    : largura_(largura),
      inicio_(std::move(inicio)),
      titulo_(std::move(titulo)),
      fim_(std::move(fim)),
      verificar_(std::move(verificar)),
      verificar_inicio_(std::move(verificar_inicio)) {
  c_.cobranca = &cobranca;
  linha_.reserve(static_cast<size_t>(largura) + 2);
}

namespace {

// The plug-in's check of the title of index `indice`: what it refuses is refused as that title.
void VerificarTitulo(const EscritorDeTabelas::Verificar& verificar, const TkbTitulo& titulo,
                     int indice) {
  if (!verificar) return;
  try {
    verificar(titulo);
  } catch (const Exception& e) {
    throw TituloRecusado(e.what(), indice);
  }
}

}  // namespace

void EscritorDeTabelas::Inicio(const TkbTitulo& primeiro, record::LineSink& saida) {
  VerificarTitulo(verificar_inicio_, primeiro, 0);
  c_.titulo = &primeiro;
  Gravar(inicio_, &primeiro, saida);
}

void EscritorDeTabelas::Titulo(const TkbTitulo& titulo, record::LineSink& saida) {
  VerificarTitulo(verificar_, titulo, c_.titulos);
  c_.titulo = &titulo;
  c_.indice = c_.titulos;
  Gravar(titulo_, &titulo, saida);
  ++c_.titulos;
}

void EscritorDeTabelas::Fim(record::LineSink& saida) {
  // The trailers are the file's: a refusal there names no title.
  Gravar(fim_, nullptr, saida);
}

void EscritorDeTabelas::Gravar(const std::vector<const record::Record*>& registros,
                               const TkbTitulo* titulo, record::LineSink& saida) {
  for (const record::Record* registro : registros) {
    c_.linhas = linhas_;
    try {
      record::BuildRecord(*registro, c_, linha_);
    } catch (const CampoRecusado& e) {
      char posicoes[16];
      std::snprintf(posicoes, sizeof posicoes, "%03d-%03d", e.inicio, e.inicio + e.largura - 1);
      if (titulo && !e.do_arquivo)
        throw TituloRecusado(
            Mensagem("Título recusado na remessa - Nosso número: %s / Seu número: %s - %s (%s): %s",
                     {titulo->NossoNumero, titulo->SeuNumero, e.campo, posicoes, e.motivo}),
            c_.titulos);
      throw Exception(Mensagem("Remessa recusada - %s (%s): %s", {e.campo, posicoes, e.motivo}));
    } catch (const regras::NumeroNaoCabe& e) {
      // The fitting rule of the bank's code, met where a record asks for the title's check
      // digit: the title refused, in the rule's words.
      if (titulo) throw TituloRecusado(e.what(), c_.titulos);
      throw;
    }
    saida.Line(linha_);
    ++linhas_;
  }
}

// ---------------------------------------------------------------------------------------------
// Return lines.

std::string Aparar(std::string_view texto) { return std::string(regras::Aparar(texto)); }

LinhaRetorno::LinhaRetorno(const std::string& linha)
    : linha_(linha), ascii_(IsAscii(linha)), tamanho_(ascii_ ? linha.size() : Utf8Length(linha)) {}

std::string LinhaRetorno::Campo(int de, int ate) const {
  if (ascii_) {
    const auto a = static_cast<size_t>(de - 1);
    if (a >= linha_.size()) return {};
    return linha_.substr(a, static_cast<size_t>(ate - de + 1));
  }
  return Utf8Copy(linha_, de, ate - de + 1);
}

void LinhaRetorno::Em(int de, int ate, std::string& destino) const {
  if (!ascii_) {
    destino = Campo(de, ate);
    return;
  }
  const auto a = static_cast<size_t>(de - 1);
  if (a >= linha_.size())
    destino.clear();
  else
    destino.assign(linha_, a, static_cast<size_t>(ate - de + 1));
}

std::string LinhaRetorno::Aparado(int de, int ate) const { return Aparar(Campo(de, ate)); }

bool LinhaRetorno::Digitos(int de, int ate, int64_t& valor) const {
  // Only an ASCII line is read in place (its positions are its bytes), up to 15 digits.
  if (!ascii_ || de < 1 || ate < de || ate - de >= 15 || static_cast<size_t>(ate) > linha_.size())
    return false;
  int64_t v = 0;
  for (int i = de - 1; i < ate; ++i) {
    const char ch = linha_[static_cast<size_t>(i)];
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + (ch - '0');
  }
  valor = v;
  return true;
}

namespace {

// Positions as the layouts write them: "082-096".
std::string Posicoes(int de, int ate) {
  char texto[24];
  std::snprintf(texto, sizeof texto, "%03d-%03d", de, ate);
  return texto;
}

}  // namespace

void LinhaRetorno::Ilegivel(int de, int ate, const char* campo, const EConvertError& e) const {
  std::string onde = std::string(campo) + " (" + Posicoes(de, ate) + ")";
  if (static_cast<size_t>(ate) > tamanho_)
    onde += ", além do fim da linha, que tem " + std::to_string(tamanho_) + " caracteres";
  throw EConvertError(onde + ": " + e.what());
}

long long LinhaRetorno::Inteiro(int de, int ate, const char* campo, bool aparar) const {
  try {
    return LerInteiro(de, ate, aparar);
  } catch (const EConvertError& e) {
    Ilegivel(de, ate, campo, e);
  }
}

long long LinhaRetorno::LerInteiro(int de, int ate, bool aparar) const {
  int64_t valor = 0;
  if (Digitos(de, ate, valor)) return valor;
  const std::string texto = aparar ? Aparado(de, ate) : Campo(de, ate);
  // Cut by the line's end: what is left of the number is not its number.
  if (static_cast<size_t>(ate) > tamanho_)
    throw EConvertError("'" + texto + "' is not a valid integer value");
  return StrToInt(texto);
}

Currency LinhaRetorno::Valor(int de, int ate, const char* campo, bool aparar) const {
  try {
    return LerValor(de, ate, aparar);
  } catch (const EConvertError& e) {
    Ilegivel(de, ate, campo, e);
  }
}

Currency LinhaRetorno::LerValor(int de, int ate, bool aparar) const {
  // Digits only (as the banks write amounts): the cents as they stand.
  int64_t cents = 0;
  if (Digitos(de, ate, cents)) return Currency::FromCents(cents);
  const std::string texto = aparar ? Aparado(de, ate) : Campo(de, ate);
  // Cut by the line's end: the digits left are not the amount (its last ones are gone).
  if (static_cast<size_t>(ate) > tamanho_)
    throw EConvertError("'" + texto + "' is not a valid floating point value");
  if (!texto.empty() && texto.size() <= 15) {
    bool digitos = true;
    for (char ch : texto) {
      if (ch < '0' || ch > '9') {
        digitos = false;
        break;
      }
      cents = cents * 10 + (ch - '0');
    }
    if (digitos) return Currency::FromCents(cents);
  }
  return Currency::FromDouble(StrToFloat(texto) / 100);
}

TDateTime LinhaRetorno::Data(int dia, int mes, int ano, int digitos_ano, const char* campo) const {
  try {
    return LerData(dia, mes, ano, digitos_ano);
  } catch (const EConvertError& e) {
    Ilegivel(std::min({dia, mes, ano}), std::max({dia + 1, mes + 1, ano + digitos_ano - 1}), campo,
             e);
  }
}

TDateTime LinhaRetorno::LerData(int dia, int mes, int ano, int digitos_ano) const {
  int64_t dd = 0, mm = 0, aa = 0;
  if (mes == dia + 2 && ano == mes + 2 && Digitos(dia, dia + 1, dd) &&
      Digitos(mes, mes + 1, mm) && Digitos(ano, ano + digitos_ano - 1, aa)) {
    // Digits as the banks write dates: no date when they are all zeros.
    if (dd == 0 && mm == 0 && aa == 0) return 0;
    if (digitos_ano == 2) aa += aa > 69 ? 1900 : 2000;
    return EncodeDate(static_cast<int>(aa), static_cast<int>(mm), static_cast<int>(dd));
  }
  const int fim = ano + digitos_ano - 1;
  const std::string todo = Campo(dia, fim);
  const bool brancos = todo.find_first_not_of(' ') == std::string::npos;
  if (static_cast<size_t>(fim) > tamanho_) {
    // Past the line's end: blanks a line may have lost at its end are no date; a date the end
    // cuts is none of the dates its digits would make.
    if (brancos) return 0;
    throw EConvertError("'" + todo + "' is not a valid date");
  }
  if (brancos || todo.find_first_not_of('0') == std::string::npos) return 0;
  const auto d = static_cast<int>(LerInteiro(dia, dia + 1, false));
  const auto m = static_cast<int>(LerInteiro(mes, mes + 1, false));
  auto a = static_cast<int>(LerInteiro(ano, ano + digitos_ano - 1, false));
  if (digitos_ano == 2) a += a > 69 ? 1900 : 2000;
  return EncodeDate(a, m, d);
}

std::string NumeroLido(const LinhaRetorno& l, int de, int ate) {
  std::string texto = l.Aparado(de, ate);
  if (texto.empty() || texto.find_first_not_of("0123456789") != std::string::npos) return texto;
  const size_t i = texto.find_first_not_of('0');
  return i == std::string::npos ? "0" : texto.substr(i);
}

void ArquivoLido(const LinhaRetorno& l, TkbCobranca& cobranca, int dia, int digitos_ano,
                 int numero_de, int numero_ate) {
  cobranca.DataArquivo = l.Data(dia, dia + 2, dia + 4, digitos_ano, "DataArquivo");
  cobranca.NumeroArquivo =
      static_cast<int>(l.Inteiro(numero_de, numero_ate, "NumeroArquivo", true));
}

TTipoInscricao InscricaoLida(std::string_view codigo, std::string_view fisica,
                             std::string_view juridica) {
  if (codigo == fisica) return tiPessoaFisica;
  if (codigo == juridica) return tiPessoaJuridica;
  return tiOutro;
}

const std::string& PrimeiraLinha(TkbCobranca& cobranca, const std::string* primeira) {
  cobranca.Titulos.Clear();
  cobranca.Avisos.Clear();
  if (!primeira) throw Exception("O retorno está vazio. Não há dados para processar");
  return *primeira;
}

const std::string& PrimeiraLinha(TkbCobranca& cobranca, const std::string* primeira,
                                 size_t largura, TLayoutArquivo layout) {
  const std::string& linha = PrimeiraLinha(cobranca, primeira);
  const size_t tamanho = LinhaRetorno(linha).Tamanho();
  if (tamanho != largura) {
    cobranca.LayoutArquivo = laOutro;
    throw Exception("Tamanho de registro diferente de " + std::to_string(largura) +
                    " bytes. Tamanho = " + std::to_string(tamanho) + " bytes");
  }
  cobranca.LayoutArquivo = layout;
  return linha;
}

void RetornoDeOutroBanco(std::string_view codigo, std::string_view nome) {
  throw Exception(Mensagem("Este não é um retorno de cobrança do banco %s - %s", {codigo, nome}));
}

// ---------------------------------------------------------------------------------------------
// CNAB 400.

const record::Record& TrailerCnab400() {
  static const record::Record kTrailer = {
      {"001-001", "9"},
      {"002-394", record::Blanks()},
      {"395-400", Contagem(6, "quantidade de registros",
                           [](Contexto& c) -> long long { return c.titulos + 2; })},
  };
  return kTrailer;
}

std::unique_ptr<EscritorRemessa> EscritorCnab400(const TkbCobranca& cobranca,
                                                 const record::Record& header,
                                                 const record::Record& detalhe,
                                                 EscritorDeTabelas::Verificar verificar) {
  return std::make_unique<EscritorDeTabelas>(cobranca, 400, std::vector{&header},
                                             std::vector{&detalhe},
                                             std::vector{&TrailerCnab400()}, std::move(verificar));
}

namespace {

class LeitorDeDetalhes : public LeitorRetorno {
 public:
  LeitorDeDetalhes(std::string banco, std::string cedente,
                   void (*ler)(const LinhaRetorno&, TkbTitulo&))
      : banco_(std::move(banco)), cedente_(std::move(cedente)), ler_(ler) {}

  // Every detail sets the same fields: a title left by `lido` is filled again as it stands.
  void Linha(const std::string& linha, size_t, const TituloLido& lido) override {
    if (linha.empty() || linha[0] != '1') return;
    if (!titulo_) {
      titulo_ = std::make_unique<TkbTitulo>();
      titulo_->Cedente.ContaBancaria.Banco.SetCodigo(banco_);
      titulo_->Cedente.Nome = cedente_;
    }
    ler_(LinhaRetorno(linha), *titulo_);
    lido(titulo_);
  }
  bool Trailer(const std::string& linha) const override {
    return !linha.empty() && linha[0] == '9';
  }

 private:
  std::string banco_, cedente_;
  void (*ler_)(const LinhaRetorno&, TkbTitulo&);
  std::unique_ptr<TkbTitulo> titulo_;
};

}  // namespace

std::unique_ptr<LeitorRetorno> LeitorCnab400(std::string banco, std::string cedente,
                                             void (*ler)(const LinhaRetorno&, TkbTitulo&)) {
  return std::make_unique<LeitorDeDetalhes>(std::move(banco), std::move(cedente), ler);
}

void LerComunsCnab400(const LinhaRetorno& l, TkbTitulo& t) {
  t.Cedente.TipoInscricao = InscricaoLida(l.Campo(2, 3), "01", "02");
  l.Em(4, 17, t.Cedente.NumeroCPFCGC);
  l.Em(18, 21, t.Cedente.ContaBancaria.CodigoAgencia);
  t.ValorDocumento = l.Valor(153, 165, "ValorDocumento");
  t.ValorDespesaCobranca = l.Valor(176, 188, "ValorDespesaCobranca");
  t.ValorIOF = l.Valor(215, 227, "ValorIOF");
  t.ValorAbatimento = l.Valor(228, 240, "ValorAbatimento");
  t.ValorDesconto = l.Valor(241, 253, "ValorDesconto");
  t.ValorMoraJuros = l.Valor(267, 279, "ValorMoraJuros");
  t.ValorOutrosCreditos = l.Valor(280, 292, "ValorOutrosCreditos", true);
  l.Em(325, 354, t.Sacado.Nome);
}

}  // namespace arquivo

}  // namespace kb::boleto
