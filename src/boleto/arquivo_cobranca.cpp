// The fields and the return-line reading the collection-file layouts share.
#include "boleto/arquivo_cobranca.h"

#include "boleto/texto.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kb::boleto::arquivo {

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

Value N(int w, Texto texto) {
  return Fn([w, texto = std::move(texto)](Contexto& c, std::string& line) {
    ZerosEsquerdaEm(line, texto(c), w);
  });
}

Value N(int w, std::function<long long(Contexto&)> numero) {
  return Fn([w, numero = std::move(numero)](Contexto& c, std::string& line) {
    ZerosEsquerdaEm(line, std::to_string(numero(c)), w);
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

namespace {

void CentavosEm(std::string& line, Currency valor, int w) {
  const int64_t cents = valor.CentsHalfEven();
  if (cents < 0) line += '-';
  const std::string digits =
      std::to_string(cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents));
  if (static_cast<int>(digits.size()) < w) line.append(w - digits.size(), '0');
  line += digits;
}

}  // namespace

Value Centavos(int w, Currency TkbTitulo::*valor) {
  return Fn([w, valor](Contexto& c, std::string& line) { CentavosEm(line, c.titulo->*valor, w); });
}

Value Data(const char* mascara, TDateTime TkbTitulo::*data) {
  return Fn([mascara, data](Contexto& c) { return FormatDateTime(mascara, c.titulo->*data); });
}

Value DataDoArquivo(const char* mascara) {
  return Fn([mascara](Contexto& c) { return FormatDateTime(mascara, c.cobranca->DataArquivo); });
}

Value EnderecoSacado(int w) {
  return Fn([w](Contexto& c, std::string& line) {
    const TkbEndereco& e = c.titulo->Sacado.Endereco;
    AjustarTextoEm(line, e.Rua + " " + e.Numero + " " + e.Complemento, w, true, U' ');
  });
}

Value CepSacado() {
  return Fn([](Contexto& c, std::string& line) {
    AjustarTextoEm(line, c.titulo->Sacado.Endereco.CEP, 8, true, U'0');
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
  std::string codigo;
  ZerosEsquerdaEm(codigo, titulo.Cedente.ContaBancaria.Banco.Codigo(), 3);
  return codigo;
}

void OcorrenciaInvalida(const TkbTitulo& titulo) {
  throw Exception(Mensagem("Ocorrência inválida em remessa - Nosso número: %s / Seu número: %s",
                           {titulo.NossoNumero, titulo.SeuNumero}));
}

// ---------------------------------------------------------------------------------------------
// Return lines.

std::string Aparar(std::string_view texto) {
  size_t a = 0, b = texto.size();
  while (a < b && static_cast<unsigned char>(texto[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(texto[b - 1]) <= ' ') --b;
  return std::string(texto.substr(a, b - a));
}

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

std::string LinhaRetorno::Aparado(int de, int ate) const { return Aparar(Campo(de, ate)); }

long long LinhaRetorno::Inteiro(int de, int ate) const { return StrToInt(Campo(de, ate)); }

Currency LinhaRetorno::Valor(int de, int ate, bool aparar) const {
  const std::string texto = aparar ? Aparado(de, ate) : Campo(de, ate);
  // Digits only (as the banks write amounts): the cents as they stand.
  if (!texto.empty() && texto.size() <= 15) {
    int64_t cents = 0;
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

TDateTime LinhaRetorno::Data(int dia, int mes, int ano, int digitos_ano) const {
  const std::string todo = Campo(dia, ano + digitos_ano - 1);
  if (todo.find_first_not_of('0') == std::string::npos ||
      todo.find_first_not_of(' ') == std::string::npos)
    return 0;
  const auto d = static_cast<int>(Inteiro(dia, dia + 1));
  const auto m = static_cast<int>(Inteiro(mes, mes + 1));
  auto a = static_cast<int>(Inteiro(ano, ano + digitos_ano - 1));
  if (digitos_ano == 2) a += a > 69 ? 1900 : 2000;
  return EncodeDate(a, m, d);
}

TTipoInscricao InscricaoLida(std::string_view codigo, std::string_view fisica,
                             std::string_view juridica) {
  if (codigo == fisica) return tiPessoaFisica;
  if (codigo == juridica) return tiPessoaJuridica;
  return tiOutro;
}

const std::string& PrimeiraLinha(TkbCobranca& cobranca, const StringList& retorno) {
  cobranca.Titulos.Clear();
  if (retorno.Empty()) throw Exception("O retorno está vazio. Não há dados para processar");
  return retorno[0];
}

const std::string& PrimeiraLinha(TkbCobranca& cobranca, const StringList& retorno, size_t largura,
                                 TLayoutArquivo layout) {
  const std::string& linha = PrimeiraLinha(cobranca, retorno);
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

void Adicionar(TkbCobranca& cobranca, std::unique_ptr<TkbTitulo> titulo) {
  cobranca.Titulos.Insert(cobranca.Titulos.Count(), std::move(titulo));
}

// ---------------------------------------------------------------------------------------------
// CNAB 400.

const record::Record& TrailerCnab400() {
  static const record::Record kTrailer = {
      {"001-001", "9"},
      {"002-394", record::Blanks()},
      {"395-400", N(6, [](Contexto& c) -> long long { return c.cobranca->Titulos.Count() + 2; })},
  };
  return kTrailer;
}

bool GerarCnab400(TkbCobranca& cobranca, StringList& remessa, const record::Record& header,
                  const record::Record& detalhe, const record::Record& trailer,
                  const std::function<void(const TkbTitulo&)>& verificar) {
  remessa.Clear();
  Contexto c;
  c.cobranca = &cobranca;
  c.titulo = &cobranca.Titulos[0];
  std::string linha;
  linha.reserve(402);
  record::BuildRecord(header, c, linha);
  remessa.Add(linha);
  for (int i = 0; i < cobranca.Titulos.Count(); ++i) {
    const TkbTitulo& t = cobranca.Titulos[i];
    verificar(t);
    c.titulo = &t;
    c.indice = i;
    record::BuildRecord(detalhe, c, linha);
    remessa.Add(linha);
  }
  record::BuildRecord(trailer, c, linha);
  remessa.Add(linha);
  return true;
}

void LerDetalhesCnab400(TkbCobranca& cobranca, const StringList& retorno, std::string_view banco,
                        const std::string& cedente, void (*ler)(const LinhaRetorno&, TkbTitulo&)) {
  for (size_t i = 1; i < retorno.Count(); ++i) {
    const std::string& linha = retorno[i];
    if (linha.empty() || linha[0] != '1') continue;
    auto t = std::make_unique<TkbTitulo>();
    t->Cedente.ContaBancaria.Banco.SetCodigo(banco);
    t->Cedente.Nome = cedente;
    ler(LinhaRetorno(linha), *t);
    Adicionar(cobranca, std::move(t));
  }
}

void LerComunsCnab400(const LinhaRetorno& l, TkbTitulo& t) {
  t.Cedente.TipoInscricao = InscricaoLida(l.Campo(2, 3), "01", "02");
  t.Cedente.NumeroCPFCGC = l.Campo(4, 17);
  t.Cedente.ContaBancaria.CodigoAgencia = l.Campo(18, 21);
  t.SeuNumero = l.Campo(38, 62);
  t.ValorDocumento = l.Valor(153, 165);
  t.ValorDespesaCobranca = l.Valor(176, 188);
  t.ValorIOF = l.Valor(215, 227);
  t.ValorAbatimento = l.Valor(228, 240);
  t.ValorDesconto = l.Valor(241, 253);
  t.ValorMoraJuros = l.Valor(267, 279);
  t.ValorOutrosCreditos = l.Valor(280, 292, true);
  t.Sacado.Nome = l.Campo(325, 354);
}

}  // namespace kb::boleto::arquivo
