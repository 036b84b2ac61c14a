// CNAB 400 collection files of bank 104 (Caixa Econômica Federal).
//
// Layout notes (positions 1-based, every record 400 characters and CR LF):
//   remittance: header "01REMESSA01" with the file number at 390-394 / one detail "1" per title
//   / trailer "9". The detail carries registration ("01" at 109-110) and nothing else, so a
//   title whose occurrence is not a registration is refused rather than sent as one. It carries
//   the nosso número whole, as the boleto's barcode does: 17 digits ending at 072 (the modality
//   at 056-057, the 15 digits at 058-072) and the digit at 073, the company's reference before
//   them in 038-055.
//   return: header "02RETORNO01COBRANCA" with "104" at 077-079; details are the lines that begin
//   with "1", every line after the header looked at (a file without its trailer, "9", is read
//   whole and said to be cut). A detail gives the nosso número back where the remittance put
//   it, 056-072 (its digit at 073 is the engine's to compute), and the seu número before it;
//   a detail of a title registered before, whose seu número of 25 positions runs to 062 and
//   nosso número of 10 digits follows it, is read in those places.
#include <algorithm>

#include "boleto/arquivo_cobranca.h"
#include "boleto/texto.h"
#include "platform/errors.h"
#include "platform/format.h"

namespace kb::boleto::banco104 {

namespace {

using namespace arquivo;  // NOLINT: the tables read as the layout
using record::Blanks;
using record::Fn;
using record::LazyRecord;
using record::Record;
using record::Zeros;

constexpr const char* kNome = "Caixa Econ. Federal";
constexpr const char* kAgencia = "Cedente.ContaBancaria.CodigoAgencia";
constexpr const char* kConta = "Cedente.ContaBancaria.NumeroConta";

const LazyRecord kHeader([] { return Record{
    {"001-011", "01REMESSA01"},
    {"012-026", A(15, "COBRANCA")},
    {"027-030", Digitos(4, kAgencia, DaContaCedente(&TkbContaBancaria::CodigoAgencia))},
    {"031-041", Digitos(11, kConta, DaContaCedente(&TkbContaBancaria::NumeroConta))},
    {"042-042", A(1, DaContaCedente(&TkbContaBancaria::DigitoConta))},
    {"043-046", Blanks()},
    {"047-076", A(30, DoCedente(&TkbCedente::Nome))},
    {"077-079", N(3, "Cedente.ContaBancaria.Banco.Codigo", BancoCedente())},
    {"080-094", A(15, "C ECON FEDERAL")},
    {"095-100", DataDoArquivo("ddmmyy")},
    {"101-389", Blanks()},
    {"390-394", NumeroDoArquivo(5)},
    {"395-400", "000001"},
}; });

const LazyRecord kDetalhe([] { return Record{
    {"001-001", "1"},
    {"002-003", InscricaoCedente("01", "02", "03")},
    {"004-017", Documento(14, "Cedente.NumeroCPFCGC", DoCedente(&TkbCedente::NumeroCPFCGC))},
    {"018-021", Digitos(4, kAgencia, DaContaCedente(&TkbContaBancaria::CodigoAgencia))},
    {"022-032", Digitos(11, kConta, DaContaCedente(&TkbContaBancaria::NumeroConta))},
    {"033-033", A(1, DaContaCedente(&TkbContaBancaria::DigitoConta))},
    {"034-035", Blanks()},
    {"036-037", "00"},
    {"038-055", A(18, DoTitulo(&TkbTitulo::SeuNumero))},
    // The nosso número of 17 digits as the boleto carries it, its digit after it: the modality
    // (056-057) and its 15 digits (058-072).
    {"056-072", Digitos(17, "NossoNumero", DoTitulo(&TkbTitulo::NossoNumero))},
    {"073-073", Fn([](Contexto& c, std::string& line) {
       ZerosEsquerdaEm(line, c.titulo->CalcularDigitoNossoNumero(), 1);
     })},
    {"074-076", Blanks()},
    // The instruction lines, each ended by CR LF: the fitting turns the ends between lines
    // into blanks.
    {"077-106", Fn([](Contexto& c, std::string& line) {
       AjustarTextoEm(line, c.titulo->Instrucoes.Text(), 30, true, U' ');
     })},
    {"107-108", Digitos(2, "Carteira", DoTitulo(&TkbTitulo::Carteira))},
    {"109-110", "01"},
    {"111-120", A(10, DoTitulo(&TkbTitulo::SeuNumero))},
    {"121-126", Vencimento("ddmmyy")},
    {"127-139", Centavos(13, "ValorDocumento", &TkbTitulo::ValorDocumento, kLimiteDocumento)},
    {"140-142", N(3, "Cedente.ContaBancaria.Banco.Codigo", BancoCedente())},
    {"143-147", Zeros()},
    {"148-149", "09"},
    {"150-150", "N"},
    {"151-156", Data("ddmmyy", &TkbTitulo::DataDocumento)},
    {"157-160", Blanks()},
    {"161-218", Zeros()},
    {"219-220", InscricaoSacado("01", "02", "03")},
    {"221-234", Documento(14, "Sacado.NumeroCPFCGC", DoSacado(&TkbPessoa::NumeroCPFCGC))},
    {"235-274", A(40, DoSacado(&TkbPessoa::Nome))},
    {"275-314", EnderecoSacado(40)},
    {"315-326", A(12, DoEnderecoSacado(&TkbEndereco::Bairro))},
    {"327-334", CepSacado()},
    {"335-349", A(15, DoEnderecoSacado(&TkbEndereco::Cidade))},
    {"350-351", EstadoSacado()},
    {"352-367", Zeros()},
    {"368-389", Blanks()},
    {"390-393", "0000"},
    {"394-394", "1"},
    {"395-400", Contagem(6, "número do registro",
                         [](Contexto& c) -> long long { return c.indice + 2; })},
}; });

const Record& kTrailer = TrailerCnab400();

TTipoOcorrencia OcorrenciaRetorno(long long codigo) {
  switch (codigo) {
    case 1: return toRetornoRegistroConfirmado;
    case 2:
    case 23:
    case 24: return toRetornoBaixado;
    case 3: return toRetornoAbatimentoConcedido;
    case 4: return toRetornoAbatimentoCancelado;
    case 5: return toRetornoVencimentoAlterado;
    case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 30:
      return toRetornoDadosAlterados;
    case 20: return toRetornoTituloEmSer;
    case 21:
    case 22: return toRetornoLiquidado;
    case 25: return toRetornoProtestado;
    case 26: return toRetornoEncaminhadoACartorio;
    case 27: return toRetornoProtestoSustado;
    case 28:
    case 29: return toRetornoProtestoOuSustacaoEstornado;
    case 31:
    case 32: return toRetornoDebitoTarifas;
    case 33: return toRetornoBaixaOuLiquidacaoEstornada;
    case 99: return toRetornoRegistroRecusado;
    default: return toRetornoOutrasOcorrencias;
  }
}

// Whether the detail answers a title registered with a seu número of 25 positions (038-062)
// and a nosso número of 10 (063-072), as the records were before they carried the nosso número
// whole: 056-062 hold the seu número's end (a character that is neither a digit nor a blank),
// 063-072 digits only.
bool SeuNumeroLongo(const LinhaRetorno& l) {
  const std::string fim = l.Campo(56, 62);
  const std::string numero = l.Aparado(63, 72);
  auto digito = [](char ch) { return ch >= '0' && ch <= '9'; };
  return std::any_of(fim.begin(), fim.end(), [&](char ch) { return ch != ' ' && !digito(ch); }) &&
         !numero.empty() && std::all_of(numero.begin(), numero.end(), digito);
}

// One detail record (the file's bank and beneficiary name are set already); the payer's kind
// is not in the record and stays tiPessoaFisica.
void LerDetalhe(const LinhaRetorno& l, TkbTitulo& t) {
  l.Em(22, 32, t.Cedente.ContaBancaria.NumeroConta);
  l.Em(33, 33, t.Cedente.ContaBancaria.DigitoConta);
  if (SeuNumeroLongo(l)) {
    l.Em(38, 62, t.SeuNumero);
    t.NossoNumero = NumeroLido(l, 63, 72);
  } else {
    l.Em(38, 55, t.SeuNumero);
    // The 17 digits as registered; a number of fewer digits comes back without its zeros.
    t.NossoNumero = NumeroLido(l, 56, 72);
  }
  l.Em(80, 82, t.OcorrenciaOriginal);
  t.TipoOcorrencia = OcorrenciaRetorno(l.Inteiro(80, 82, "TipoOcorrencia"));
  t.MotivoRejeicaoComando = t.OcorrenciaOriginal;
  l.Em(107, 108, t.Carteira);
  LerComunsCnab400(l, t);
  t.DataCredito = l.Data(294, 296, 298, 2, "DataCredito");
}

}  // namespace

std::unique_ptr<EscritorRemessa> EscritorCNAB400(const TkbCobranca& ACobranca) {
  return EscritorCnab400(ACobranca, kHeader, kDetalhe, [](const TkbTitulo& t) {
    if (BancoDoTitulo(t) != "104")
      throw Exception(Mensagem("Titulo não pertence ao banco %s - %s", {"104", kNome}));
    // The record registers the title: any other occurrence would reach the bank as one.
    if (t.TipoOcorrencia != toRemessaRegistrar) OcorrenciaInvalida(t);
  });
}

bool GerarRemessaCNAB400(TkbCobranca& ACobranca, StringList& Remessa) {
  return GerarLinhas(EscritorCNAB400(ACobranca), ACobranca, Remessa);
}

std::unique_ptr<LeitorRetorno> LeitorCNAB400(TkbCobranca& ACobranca, const std::string* primeira) {
  const LinhaRetorno header(PrimeiraLinha(ACobranca, primeira, 400, laCNAB400));
  if (!header.Igual(1, 19, "02RETORNO01COBRANCA"))
    throw Exception(ACobranca.NomeArquivo +
                    " não é um arquivo de retorno de cobrança com layout CNAB400");
  if (!header.Igual(77, 79, "104")) RetornoDeOutroBanco("104", kNome);
  std::string cedente = header.Aparado(47, 76);
  ArquivoLido(header, ACobranca, 95, 2, 390, 394);
  return LeitorCnab400("104", std::move(cedente), &LerDetalhe);
}

bool LerRetornoCNAB400(TkbCobranca& ACobranca, const StringList& Retorno) {
  return LerDaLista(ACobranca, Retorno, [&](const std::string* primeira) {
    return LeitorCNAB400(ACobranca, primeira);
  });
}

Registros RegistrosCnab400() {
  return {{"header", &kHeader.get()}, {"detalhe", &kDetalhe.get()}, {"trailer", &kTrailer}};
}

}  // namespace kb::boleto::banco104
