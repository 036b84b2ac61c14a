// The table of the title's properties by path, built once from the classes' members.
#include "boleto/propriedades.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "boleto/titulo.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/thread_cache.h"

namespace kb::boleto {

namespace {

bool MesmoNome(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;  // as the names are written, the usual case
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

int LerInteiro(std::string_view texto) {
  const std::string s(texto);
  const int64_t v = StrToInt(s);
  if (v < INT32_MIN || v > INT32_MAX)
    throw EConvertError("'" + s + "' is not a valid integer value");
  return static_cast<int>(v);
}

bool LerBooleano(std::string_view texto) {
  const std::string s = Trim(texto);
  if (MesmoNome(s, "true") || s == "1") return true;
  if (MesmoNome(s, "false") || s == "0") return false;
  throw EConvertError("'" + s + "' is not a valid boolean value");
}

TDateTime LerData(std::string_view texto) {
  // "dd/mm/yyyy", as title files write their dates, read straight; any other form (and a date
  // that does not exist, for its message) as the platform reads it.
  auto digitos = [&](size_t de, size_t n) {
    int v = 0;
    for (size_t i = de; i < de + n; ++i) {
      const unsigned d = static_cast<unsigned char>(texto[i]) - '0';
      if (d > 9) return -1;
      v = v * 10 + static_cast<int>(d);
    }
    return v;
  };
  if (texto.size() == 10 && texto[2] == '/' && texto[5] == '/') {
    const int dia = digitos(0, 2), mes = digitos(3, 2), ano = digitos(6, 4);
    if (dia >= 0 && mes >= 0 && ano >= 0 && IsValidDate(ano, mes, dia))
      return EncodeDate(ano, mes, dia);
  }
  const std::string s = Trim(texto);
  return s.empty() ? 0 : StrToDate(s);
}

std::string TextoData(TDateTime d) { return d == 0 ? std::string() : DateToStr(d); }

int LerEnum(std::span<const std::string_view> nomes, std::string_view texto) {
  const size_t a = texto.find_first_not_of(' ');
  const std::string_view nome = a == std::string_view::npos
                                    ? std::string_view()
                                    : texto.substr(a, texto.find_last_not_of(' ') - a + 1);
  // The value an enumeration took last is tried first: a title file gives the same few.
  struct Ultimo {
    const std::string_view* nomes = nullptr;
    size_t indice = 0;
  };
  thread_local Ultimo ultimos[8];
  Ultimo& ultimo = ultimos[reinterpret_cast<uintptr_t>(nomes.data()) / sizeof(void*) % 8];
  if (ultimo.nomes == nomes.data() && MesmoNome(nomes[ultimo.indice], nome))
    return static_cast<int>(ultimo.indice);
  for (size_t i = 0; i < nomes.size(); ++i)
    if (MesmoNome(nomes[i], nome)) {
      ultimo = {nomes.data(), i};
      return static_cast<int>(i);
    }
  const std::string s(nome);
  int64_t ordinal = 0;
  if (TryStrToInt(s, ordinal) && ordinal >= 0 && ordinal < static_cast<int64_t>(nomes.size()))
    return static_cast<int>(ordinal);
  std::string validos;
  for (size_t i = 0; i < nomes.size() && i < 6; ++i)
    validos += (i ? ", " : "") + std::string(nomes[i]);
  if (nomes.size() > 6) validos += ", ...";
  throw EConvertError("'" + s + "' is not a valid value (" + validos + ")");
}

// Builds the table: each Add* takes the path, an accessor from the title to the object that
// holds the member (a generic lambda, for the const and the writable title) and the member.
class Tabela {
 public:
  std::vector<Propriedade> linhas;

  template <class Acc, class T, class C>
  void Texto(const std::string& caminho, Acc acc, T C::*m) {
    linhas.push_back({caminho,
                      TipoPropriedade::Texto,
                      {},
                      [=](const TkbTitulo& t) { return std::string(std::string_view(acc(t).*m)); },
                      [=](TkbTitulo& t, std::string_view v) { acc(t).*m = v; }});
  }
  template <class Acc, class C>
  void Inteiro(const std::string& caminho, Acc acc, int C::*m) {
    linhas.push_back({caminho,
                      TipoPropriedade::Inteiro,
                      {},
                      [=](const TkbTitulo& t) { return std::to_string(acc(t).*m); },
                      [=](TkbTitulo& t, std::string_view v) { acc(t).*m = LerInteiro(v); }});
  }
  template <class Acc, class C>
  void Booleano(const std::string& caminho, Acc acc, bool C::*m) {
    linhas.push_back({caminho,
                      TipoPropriedade::Booleano,
                      {},
                      [=](const TkbTitulo& t) { return std::string(acc(t).*m ? "True" : "False"); },
                      [=](TkbTitulo& t, std::string_view v) { acc(t).*m = LerBooleano(v); }});
  }
  template <class Acc, class C>
  void Data(const std::string& caminho, Acc acc, TDateTime C::*m) {
    linhas.push_back({caminho,
                      TipoPropriedade::Data,
                      {},
                      [=](const TkbTitulo& t) { return TextoData(acc(t).*m); },
                      [=](TkbTitulo& t, std::string_view v) { acc(t).*m = LerData(v); }});
  }
  template <class Acc, class C>
  void Valor(const std::string& caminho, Acc acc, Currency C::*m) {
    linhas.push_back(
        {caminho,
         TipoPropriedade::Valor,
         {},
         [=](const TkbTitulo& t) { return (acc(t).*m).ToString(); },
         [=](TkbTitulo& t, std::string_view v) { acc(t).*m = Currency::FromText(v); }});
  }
  template <class Acc, class C>
  void Real(const std::string& caminho, Acc acc, double C::*m) {
    linhas.push_back(
        {caminho,
         TipoPropriedade::Valor,
         {},
         [=](const TkbTitulo& t) { return FloatToStr(acc(t).*m); },
         [=](TkbTitulo& t, std::string_view v) { acc(t).*m = Currency::FromText(v).ToDouble(); }});
  }
  template <class Acc, class E, class C>
  void Enum(const std::string& caminho, Acc acc, E C::*m) {
    const std::span<const std::string_view> nomes = NomesEnum<E>();
    linhas.push_back(
        {caminho, TipoPropriedade::Enumeracao, nomes,
         [=](const TkbTitulo& t) { return std::string(nomes[static_cast<size_t>(acc(t).*m)]); },
         [=](TkbTitulo& t, std::string_view v) { acc(t).*m = static_cast<E>(LerEnum(nomes, v)); }});
  }

  template <class Acc>
  void Endereco(const std::string& p, Acc acc) {
    Texto(p + "Rua", acc, &TkbEndereco::Rua);
    Texto(p + "Numero", acc, &TkbEndereco::Numero);
    Texto(p + "Complemento", acc, &TkbEndereco::Complemento);
    Texto(p + "Bairro", acc, &TkbEndereco::Bairro);
    Texto(p + "Cidade", acc, &TkbEndereco::Cidade);
    Texto(p + "Estado", acc, &TkbEndereco::Estado);
    Texto(p + "CEP", acc, &TkbEndereco::CEP);
    Texto(p + "EMail", acc, &TkbEndereco::EMail);
  }

  template <class Acc>
  void Conta(const std::string& p, Acc acc) {
    linhas.push_back({p + "Banco.Codigo",
                      TipoPropriedade::Texto,
                      {},
                      [=](const TkbTitulo& t) { return acc(t).Banco.Codigo(); },
                      [=](TkbTitulo& t, std::string_view v) { acc(t).Banco.SetCodigo(v); }});
    using C = TkbContaBancaria;
    for (auto [nome, m] : {std::pair{"CodigoAgencia", &C::CodigoAgencia},
                           {"DigitoAgencia", &C::DigitoAgencia},
                           {"PostoAgencia", &C::PostoAgencia},
                           {"NumeroConta", &C::NumeroConta},
                           {"DigitoConta", &C::DigitoConta},
                           {"BancoCorrespondente", &C::BancoCorrespondente},
                           {"CodigoAgenciaCorrespondente", &C::CodigoAgenciaCorrespondente},
                           {"DigitoAgenciaCorrespondente", &C::DigitoAgenciaCorrespondente},
                           {"NumeroContaCorrespondente", &C::NumeroContaCorrespondente},
                           {"DigitoContaCorrespondente", &C::DigitoContaCorrespondente},
                           {"CIP", &C::CIP},
                           {"NomeCliente", &C::NomeCliente},
                           {"TipoConta", &C::TipoConta},
                           {"UsoBanco", &C::UsoBanco},
                           {"TipoContrato", &C::TipoContrato},
                           {"NumeroContrato", &C::NumeroContrato},
                           {"DigitoContrato", &C::DigitoContrato}})
      Texto(p + nome, acc, m);
    Inteiro(p + "ImprimirDigitoBoleto", acc, &C::ImprimirDigitoBoleto);
    Inteiro(p + "NossoNumeroRegraPadrao", acc, &C::NossoNumeroRegraPadrao);
    Texto(p + "BoletoResponsabilidade", acc, &C::BoletoResponsabilidade);
  }

  template <class Acc>
  void Pessoa(const std::string& p, Acc acc) {
    Enum(p + "TipoInscricao", acc, &TkbPessoa::TipoInscricao);
    Texto(p + "NumeroCPFCGC", acc, &TkbPessoa::NumeroCPFCGC);
    Texto(p + "Nome", acc, &TkbPessoa::Nome);
    Texto(p + "EnderecoCedente", acc, &TkbPessoa::EnderecoCedente);
    Texto(p + "RazaoSocial", acc, &TkbPessoa::RazaoSocial);
    Endereco(
        p + "Endereco.", [acc](auto& t) -> auto& { return acc(t).Endereco; });
    Conta(
        p + "ContaBancaria.", [acc](auto& t) -> auto& { return acc(t).ContaBancaria; });
  }
};

std::vector<Propriedade> Construir() {
  Tabela tb;
  using T = TkbTitulo;
  auto titulo = [](auto& t) -> auto& { return t; };
  auto cedente = [](auto& t) -> auto& { return t.Cedente; };
  tb.Enum("TipoOcorrencia", titulo, &T::TipoOcorrencia);
  tb.Texto("OcorrenciaOriginal", titulo, &T::OcorrenciaOriginal);
  tb.Texto("MotivoRejeicaoComando", titulo, &T::MotivoRejeicaoComando);
  tb.Texto("LocalPagamento", titulo, &T::LocalPagamento);
  tb.Pessoa("Cedente.", cedente);
  for (auto [nome, m] : {std::pair{"CodigoConvenio", &TkbCedente::CodigoConvenio},
                         {"IdentificacaoEmpresa", &TkbCedente::IdentificacaoEmpresa},
                         {"CodigoEmpresaBanco", &TkbCedente::CodigoEmpresaBanco},
                         {"CodigoCedente", &TkbCedente::CodigoCedente},
                         {"DigitoCodigoCedente", &TkbCedente::DigitoCodigoCedente},
                         {"LinhaDigitavelRecibPagador", &TkbCedente::LinhaDigitavelRecibPagador}})
    tb.Texto(std::string("Cedente.") + nome, cedente, m);
  tb.Booleano("Cedente.Cedente7posicoes", cedente, &TkbCedente::Cedente7posicoes);
  tb.Pessoa(
      "Sacado.", [](auto& t) -> auto& { return t.Sacado; });
  tb.Pessoa(
      "SacadoAvalista.", [](auto& t) -> auto& { return t.SacadoAvalista; });
  for (auto [nome, m] : {std::pair{"SeuNumero", &T::SeuNumero},
                         {"NossoNumero", &T::NossoNumero},
                         {"NumeroDocumento", &T::NumeroDocumento},
                         {"Carteira", &T::Carteira}})
    tb.Texto(nome, titulo, m);
  tb.Enum("AceiteDocumento", titulo, &T::AceiteDocumento);
  tb.Enum("ImprimeComprovanteEntrega", titulo, &T::ImprimeComprovanteEntrega);
  tb.Enum("ImprimeFichaRegistro", titulo, &T::ImprimeFichaRegistro);
  tb.Enum("EspecieDocumento", titulo, &T::EspecieDocumento);
  for (auto [nome, m] : {std::pair{"DataProcessamento", &T::DataProcessamento},
                         {"DataDocumento", &T::DataDocumento},
                         {"DataVencimento", &T::DataVencimento},
                         {"DataOcorrencia", &T::DataOcorrencia},
                         {"DataCredito", &T::DataCredito},
                         {"DataAbatimento", &T::DataAbatimento},
                         {"DataDesconto", &T::DataDesconto},
                         {"DataMoraJuros", &T::DataMoraJuros},
                         {"DataProtesto", &T::DataProtesto},
                         {"DataBaixa", &T::DataBaixa}})
    tb.Data(nome, titulo, m);
  for (auto [nome, m] : {std::pair{"ValorDocumento", &T::ValorDocumento},
                         {"ValorDespesaCobranca", &T::ValorDespesaCobranca},
                         {"ValorAbatimento", &T::ValorAbatimento},
                         {"ValorDesconto", &T::ValorDesconto},
                         {"ValorMoraJuros", &T::ValorMoraJuros},
                         {"ValorIOF", &T::ValorIOF},
                         {"ValorOutrasDespesas", &T::ValorOutrasDespesas},
                         {"ValorOutrosCreditos", &T::ValorOutrosCreditos}})
    tb.Valor(nome, titulo, m);
  tb.linhas.push_back(
      {"Instrucoes",
       TipoPropriedade::Linhas,
       {},
       [](const TkbTitulo& t) {
         std::string s;
         for (const std::string& line : t.Instrucoes) s += (s.empty() ? "" : "\n") + line;
         return s;
       },
       [](TkbTitulo& t, std::string_view v) { t.Instrucoes.SetText(std::string(v)); },
       [](TkbTitulo& t, std::string_view v) { t.Instrucoes.Add(std::string(v)); }});
  tb.Enum("EmissaoBoleto", titulo, &T::EmissaoBoleto);
  tb.Valor("DescontoAbatimento", titulo, &T::DescontoAbatimento);
  tb.Valor("ValorCobrado", titulo, &T::ValorCobrado);
  tb.Texto("Parcela", titulo, &T::Parcela);
  tb.Inteiro("TipoIdentificadorBoleto", titulo, &T::TipoIdentificadorBoleto);
  tb.Inteiro("CobrancaRegistrada", titulo, &T::CobrancaRegistrada);
  tb.Texto("DataJuliana", titulo, &T::DataJuliana);
  tb.Texto("ChaveASBACE", titulo, &T::ChaveASBACE);
  tb.Inteiro("GeraObsevacaoPadraoVariaveis", titulo, &T::GeraObsevacaoPadraoVariaveis);
  tb.Inteiro("TipoImpressaoBoleto", titulo, &T::TipoImpressaoBoleto);
  // The PIX charge: its settings (the client secret is a setting of its own, never a title's
  // text), its data, the stored charge, and the last result the boleto forms print.
  const auto emissao = [](auto& t) -> auto& { return t.EmissaoQrCode; };
  using E = TEmissaoQrCode;
  tb.Inteiro("EmissaoQrCode.Gerar", emissao, &E::Gerar);
  for (auto [nome, m] : {std::pair{"ChavePIX", &E::ChavePIX},
                         {"RecebedorNome", &E::RecebedorNome},
                         {"RecebedorCEP", &E::RecebedorCEP},
                         {"RecebedorCidade", &E::RecebedorCidade},
                         {"RecebedorUF", &E::RecebedorUF}})
    tb.Texto(std::string("EmissaoQrCode.") + nome, emissao, m);
  tb.Inteiro("EmissaoQrCode.Ambiente", emissao, &E::Ambiente);
  tb.Inteiro("EmissaoQrCode.TimeOut", emissao, &E::TimeOut);
  tb.Real("EmissaoQrCode.CodigoBanco", emissao, &E::CodigoBanco);
  for (auto [nome, m] : {std::pair{"ClientID", &E::ClientID},
                         {"ArqChavePrivada", &E::ArqChavePrivada},
                         {"ArqCertificado", &E::ArqCertificado},
                         {"ArqPFX", &E::ArqPFX},
                         {"CompradorDocumento", &E::CompradorDocumento},
                         {"CompradorNome", &E::CompradorNome}})
    tb.Texto(std::string("EmissaoQrCode.") + nome, emissao, m);
  tb.Data("EmissaoQrCode.Vencimento", emissao, &E::Vencimento);
  tb.Inteiro("EmissaoQrCode.DiasPagarAposVenc", emissao, &E::DiasPagarAposVenc);
  tb.Real("EmissaoQrCode.ValorOriginal", emissao, &E::ValorOriginal);
  tb.Real("EmissaoQrCode.ValorAbatimento", emissao, &E::ValorAbatimento);
  tb.Inteiro("EmissaoQrCode.MultaModaliade", emissao, &E::MultaModaliade);
  tb.Real("EmissaoQrCode.MultaValorPerc", emissao, &E::MultaValorPerc);
  tb.Inteiro("EmissaoQrCode.JurosModaliade", emissao, &E::JurosModaliade);
  tb.Real("EmissaoQrCode.JurosValorPerc", emissao, &E::JurosValorPerc);
  tb.Inteiro("EmissaoQrCode.DescontoModaliade", emissao, &E::DescontoModaliade);
  tb.Real("EmissaoQrCode.DescontoValorPerc", emissao, &E::DescontoValorPerc);
  tb.Inteiro("EmissaoQrCode.TempoExpiracao", emissao, &E::TempoExpiracao);
  tb.Booleano("EmissaoQrCode.AlterarValor", emissao, &E::AlterarValor);
  for (auto [nome, m] : {std::pair{"TXID", &E::TXID},
                         {"idLocation", &E::idLocation},
                         {"Location", &E::Location}})
    tb.Texto(std::string("EmissaoQrCode.") + nome, emissao, m);
  const auto qr = [](auto& t) -> auto& { return t.QRCodePix; };
  for (auto [nome, m] : {std::pair{"idLocation", &TQrCodePIX::idLocation},
                         {"Location", &TQrCodePIX::Location},
                         {"QrCode", &TQrCodePIX::QrCode},
                         {"IdTX", &TQrCodePIX::IdTX}})
    tb.Texto(std::string("QRCodePix.") + nome, qr, m);
  return std::move(tb.linhas);
}

}  // namespace

std::span<const Propriedade> Propriedades() {
  static const std::vector<Propriedade> kTabela = Construir();
  return kTabela;
}

namespace {

// A path with A to Z in lower case: the key of the lookup, which ignores their case.
void ChaveEm(std::string_view caminho, std::string& chave) {
  chave.assign(caminho);
  for (char& ch : chave)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
}

}  // namespace

const Propriedade* ProcurarPropriedade(std::string_view caminho) {
  // A title file names a property per line: the paths are looked up by their keys.
  static const std::unordered_map<std::string, const Propriedade*> kPorChave = [] {
    std::unordered_map<std::string, const Propriedade*> m;
    std::string chave;
    for (const Propriedade& p : Propriedades()) {
      ChaveEm(p.Caminho, chave);
      m.emplace(chave, &p);
    }
    return m;
  }();
  struct Chave {
    std::string texto;
  };
  Chave propria;
  std::string& chave = ThreadCache<Chave>::Or(propria).texto;
  ChaveEm(caminho, chave);
  const auto it = kPorChave.find(chave);
  return it == kPorChave.end() ? nullptr : it->second;
}

}  // namespace kb::boleto
