// CNAB 400 collection files of banks 341 (Itaú) and 653 (Indusval): one layout, which the two
// plug-ins share; each checks and names its own bank code and name.
//
// Layout notes (positions 1-based, every record 400 characters and CR LF):
//   remittance: header "01REMESSA01" (sequence 000001) / one detail "1" per title (its index + 2)
//   / trailer "9" (titles + 2).
//   return: header "02RETORNO01COBRANCA" with the bank at 077-079; details are the lines that
//   begin with "1" (every line after the header is looked at, so a file without trailer loses
//   nothing, and is said to be cut; the trailer begins with "9").
#include "boleto/arquivo_cobranca.h"
#include "boleto/texto.h"
#include "platform/errors.h"
#include "platform/format.h"

namespace kb::boleto::cnab400_341 {

namespace {

using namespace arquivo;  // NOLINT: the tables read as the layout
using record::Blanks;
using record::Fn;
using record::LazyRecord;
using record::Record;
using record::Zeros;

constexpr const char* kAgencia = "Cedente.ContaBancaria.CodigoAgencia";
constexpr const char* kConta = "Cedente.ContaBancaria.NumeroConta";

// Remittance occurrence codes; "" refuses the title.
const char* CodigoOcorrencia(TTipoOcorrencia o) {
  switch (o) {
    case toRemessaRegistrar: return "01";
    case toRemessaBaixar: return "02";
    case toRemessaConcederAbatimento: return "04";
    case toRemessaCancelarAbatimento: return "05";
    case toRemessaAlterarVencimento: return "06";
    case toRemessaAlterarNumeroControle: return "08";
    case toRemessaProtestar: return "09";
    case toRemessaCancelarInstrucaoProtesto: return "18";
    case toRemessaDispensarJuros: return "47";
    default: return "";
  }
}

const char* CodigoEspecie(TEspecieDocumento e) {
  switch (e) {
    case edDuplicataMercantil:
    case edDuplicataMercantialIndicacao: return "01";
    case edNotaPromissoria:
    case edNotaPromissoriaRural: return "02";
    case edNotaSeguro: return "03";
    case edMensalidadeEscolar: return "04";
    case edRecibo: return "05";
    case edContrato: return "06";
    case edCosseguros: return "07";
    case edDuplicataServico:
    case edDuplicataServicoIndicacao: return "08";
    case edLetraCambio: return "09";
    case edNotaDebito: return "13";
    default: return "99";
  }
}

const LazyRecord kHeader([] { return Record{
    {"001-011", "01REMESSA01"},
    {"012-026", A(15, "COBRANCA")},
    {"027-030", Digitos(4, kAgencia, DaContaCedente(&TkbContaBancaria::CodigoAgencia))},
    {"031-032", "00"},
    {"033-037", Digitos(5, kConta, DaContaCedente(&TkbContaBancaria::NumeroConta))},
    {"038-038", A(1, DaContaCedente(&TkbContaBancaria::DigitoConta))},
    {"039-046", Blanks()},
    {"047-076", A(30, DoCedente(&TkbCedente::Nome))},
    {"077-079", N(3, "Cedente.ContaBancaria.Banco.Codigo", BancoCedente())},
    {"080-094", Fn([](Contexto& c, std::string& line) {
       AjustarTextoEm(line, c.titulo->Cedente.ContaBancaria.Banco.Nome(), 15, true, U' ');
     })},
    {"095-100", DataDoArquivo("ddmmyy")},
    {"101-394", Blanks()},
    {"395-400", "000001"},
}; });

const LazyRecord kDetalhe([] { return Record{
    {"001-001", "1"},
    {"002-003", InscricaoCedente("01", "02", "03")},
    {"004-017", Documento(14, "Cedente.NumeroCPFCGC", DoCedente(&TkbCedente::NumeroCPFCGC))},
    {"018-021", Digitos(4, kAgencia, DaContaCedente(&TkbContaBancaria::CodigoAgencia))},
    {"022-023", "00"},
    {"024-028", Digitos(5, kConta, DaContaCedente(&TkbContaBancaria::NumeroConta))},
    {"029-029", A(1, DaContaCedente(&TkbContaBancaria::DigitoConta))},
    {"030-037", Blanks()},
    {"038-062", A(25, DoTitulo(&TkbTitulo::SeuNumero))},
    {"063-070", Digitos(8, "NossoNumero", DoTitulo(&TkbTitulo::NossoNumero))},
    {"071-083", Zeros()},
    {"084-086", Digitos(3, "Carteira", DoTitulo(&TkbTitulo::Carteira))},
    {"087-107", Blanks()},
    {"108-108", "I"},
    {"109-110", Fn([](Contexto& c) { return CodigoOcorrencia(c.titulo->TipoOcorrencia); })},
    {"111-120", A(10, DoTitulo(&TkbTitulo::NumeroDocumento))},
    {"121-126", Vencimento("ddmmyy")},
    {"127-139", Centavos(13, "ValorDocumento", &TkbTitulo::ValorDocumento, kLimiteDocumento)},
    {"140-142", N(3, "Cedente.ContaBancaria.Banco.Codigo", BancoCedente())},
    {"143-147", Zeros()},
    {"148-149", Fn([](Contexto& c) { return CodigoEspecie(c.titulo->EspecieDocumento); })},
    {"150-150", Aceite()},
    {"151-156", Data("ddmmyy", &TkbTitulo::DataDocumento)},
    {"157-160", Blanks()},
    {"161-173", Centavos(13, "ValorMoraJuros", &TkbTitulo::ValorMoraJuros)},
    {"174-179", record::When([](Contexto& c) { return c.titulo->DataDesconto != 0; },
                             Data("ddmmyy", &TkbTitulo::DataDesconto), "000000")},
    {"180-192", Centavos(13, "ValorDesconto", &TkbTitulo::ValorDesconto)},
    {"193-205", Centavos(13, "ValorIOF", &TkbTitulo::ValorIOF)},
    {"206-218", Centavos(13, "ValorAbatimento", &TkbTitulo::ValorAbatimento)},
    {"219-220", InscricaoSacado("01", "02", "03")},
    {"221-234", Documento(14, "Sacado.NumeroCPFCGC", DoSacado(&TkbPessoa::NumeroCPFCGC))},
    {"235-264", A(30, DoSacado(&TkbPessoa::Nome))},
    {"265-274", Blanks()},
    {"275-314", EnderecoSacado(40)},
    {"315-326", A(12, DoEnderecoSacado(&TkbEndereco::Bairro))},
    {"327-334", CepSacado()},
    {"335-349", A(15, DoEnderecoSacado(&TkbEndereco::Cidade))},
    {"350-351", EstadoSacado()},
    {"352-394", Blanks()},
    {"395-400", Contagem(6, "número do registro",
                         [](Contexto& c) -> long long { return c.indice + 2; })},
}; });

const Record& kTrailer = TrailerCnab400();

// Return occurrence codes.
TTipoOcorrencia OcorrenciaRetorno(long long codigo) {
  switch (codigo) {
    case 2: return toRetornoRegistroConfirmado;
    case 3: return toRetornoRegistroRecusado;
    case 6:
    case 8: return toRetornoLiquidado;
    case 9: return toRetornoBaixado;
    case 11: return toRetornoTituloEmSer;
    case 12: return toRetornoAbatimentoConcedido;
    case 13: return toRetornoAbatimentoCancelado;
    case 14: return toRetornoVencimentoAlterado;
    case 16:
    case 17: return toRetornoComandoRecusado;
    case 19: return toRetornoRecebimentoInstrucaoProtestar;
    case 20: return toRetornoRecebimentoInstrucaoSustarProtesto;
    case 23: return toRetornoEncaminhadoACartorio;
    case 32: return toRetornoProtestado;
    case 34:
    case 45: return toRetornoDespesasProtesto;
    case 35:
    case 46: return toRetornoDespesasSustacaoProtesto;
    case 26: case 27: case 28: case 29: case 30: case 33: case 36: case 37: case 38:
    case 39: case 40: case 41: case 42: case 43: case 44: case 48: case 51: case 52:
    case 53: case 54: case 55: case 56:
      return toRetornoDebitoTarifas;
    default: return toRetornoOutrasOcorrencias;
  }
}

TEspecieDocumento EspecieRetorno(long long codigo) {
  switch (codigo) {
    case 1: return edDuplicataMercantil;
    case 2: return edNotaPromissoria;
    case 3: return edNotaSeguro;
    case 4: return edMensalidadeEscolar;
    case 5: return edRecibo;
    case 6: return edContrato;
    case 7: return edCosseguros;
    case 8: return edDuplicataServico;
    case 9: return edLetraCambio;
    case 13: return edNotaDebito;
    default: return edOutros;
  }
}

// One detail record (the file's bank and beneficiary name are set already).
void LerDetalhe(const LinhaRetorno& l, TkbTitulo& t) {
  TkbCedente& ced = t.Cedente;
  l.Em(24, 28, ced.ContaBancaria.NumeroConta);
  ced.CodigoCedente = ced.ContaBancaria.NumeroConta;
  l.Em(29, 29, ced.ContaBancaria.DigitoConta);
  ced.DigitoCodigoCedente = ced.ContaBancaria.DigitoConta;
  l.Em(38, 62, t.SeuNumero);
  l.Em(63, 70, t.NossoNumero);
  l.Em(83, 85, t.Carteira);
  l.Em(109, 110, t.OcorrenciaOriginal);
  t.TipoOcorrencia = OcorrenciaRetorno(l.Inteiro(109, 110, "TipoOcorrencia"));
  LerComunsCnab400(l, t);
  t.EspecieDocumento =
      Aparar(l.Campo(174, 175)).empty() ? edOutros
                                         : EspecieRetorno(l.Inteiro(174, 175, "EspecieDocumento"));
  t.DataCredito = l.Data(296, 298, 300, 2, "DataCredito");
  t.Sacado.TipoInscricao = tiOutro;
}

}  // namespace

std::unique_ptr<EscritorRemessa> Escritor(const PluginBanco& self, const TkbCobranca& ACobranca) {
  const std::string banco = CodigoDoBanco(self.codigo);
  return EscritorCnab400(ACobranca, kHeader, kDetalhe, [&self, banco](const TkbTitulo& t) {
    if (BancoDoTitulo(t) != banco) TituloDeOutroBanco(self.codigo, self.nome, t);
    if (!*CodigoOcorrencia(t.TipoOcorrencia)) OcorrenciaInvalida(t);
  });
}

std::unique_ptr<LeitorRetorno> Leitor(const PluginBanco& self, TkbCobranca& ACobranca,
                                      const std::string* primeira) {
  const LinhaRetorno header(PrimeiraLinha(ACobranca, primeira));
  if (!header.Igual(1, 19, "02RETORNO01COBRANCA"))
    throw Exception(ACobranca.NomeArquivo + " não é um arquivo de retorno de cobrança");
  std::string banco = header.Campo(77, 79);
  if (banco != self.codigo) RetornoDeOutroBanco(self.codigo, self.nome);
  std::string cedente = header.Aparado(47, 76);
  ArquivoLido(header, ACobranca, 95, 2, 109, 113);
  return LeitorCnab400(std::move(banco), std::move(cedente), &LerDetalhe);
}

Registros RegistrosCnab400() {
  return {{"header", &kHeader.get()}, {"detalhe", &kDetalhe.get()}, {"trailer", &kTrailer}};
}

}  // namespace kb::boleto::cnab400_341
