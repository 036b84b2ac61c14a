// CNAB 240 collection files of bank 104 (Caixa Econômica Federal), and the plug-in's two entry
// points, which choose between its CNAB 240 and CNAB 400 layouts.
//
// Layout notes (positions 1-based, every record 240 characters and CR LF):
//   remittance: file header (0) / batch header "R01" (1) / for each title segments P and Q (3),
//   numbered 2i + 1 and 2i + 2 in the batch / batch trailer (5, the lines so far: 2n + 2) /
//   file trailer (9, one batch, 2n + 4 records). Segment P carries the nosso número whole, as
//   the boleto's barcode does: 17 digits at 041-057, the modality and then the 15 digits.
//   return: file header ("104", "0" at 008, "2" at 143) / batch header "T01" at 009-011 /
//   segments T and U. A T begins a title and the U after it completes it; a U without a T
//   before it is a title of its own; any other line (trailers, the headers and trailers of
//   further batches, other segments) ends the title being filled and is passed over, so every
//   batch's T/U pairs are read and every line is looked at. Segment T gives the nosso número
//   back where segment P registered it, 041-057 of the bank's "Identificação do Título no
//   Banco" (038-057).
#include <cstdio>
#include <cstdlib>

#include "boleto/arquivo_cobranca.h"
#include "boleto/digitos.h"
#include "boleto/texto.h"
#include "platform/errors.h"
#include "platform/format.h"

namespace kb::boleto::banco104 {

namespace {

using namespace arquivo;  // NOLINT: the tables read as the layout
using record::Blanks;
using record::Fn;
using record::Join;
using record::LazyRecord;
using record::Record;
using record::Value;
using record::When;
using record::Zeros;

constexpr const char* kNome = "Caixa Econ. Federal";

// Movement codes of segments P and Q; "" refuses the title.
const char* CodigoMovimento(TTipoOcorrencia o) {
  // Two occurrences share one code: dispensing interest and changing the payer's name or address
  // both go out as "31". Any occurrence not listed falls to "", which the detail check in
  // EscritorCNAB240 detects by its first character and passes to OcorrenciaInvalida.
  switch (o) {
    case toRemessaRegistrar: return "01";
    case toRemessaBaixar: return "02";
    case toRemessaConcederAbatimento: return "04";
    case toRemessaCancelarAbatimento: return "05";
    case toRemessaAlterarVencimento: return "06";
    case toRemessaConcederDesconto: return "07";
    case toRemessaCancelarDesconto: return "08";
    case toRemessaProtestar: return "09";
    case toRemessaCancelarInstrucaoProtesto: return "10";
    case toRemessaDispensarJuros:
    case toRemessaAlterarNomeEnderecoSacado: return "31";
    default: return "";
  }
}

// Who prints the boleto (segment P, 061-062); "" refuses the title.
const char* CodigoEmissao(TEmissaoBoleto e) {
  // The switch has no default, so a value outside the four listed reaches the return below and
  // gets "", which EscritorCNAB240 refuses with its own message naming the nosso número and seu
  // número.
  switch (e) {
    case ebBancoEmite: return "11";
    case ebClienteEmite: return "22";
    case ebBancoReemite: return "41";
    case ebBancoNaoReemite: return "52";
  }
  return "";
}

// Gives the document kind for segment P, 107-108. An unlisted kind is not refused like the
// movement and issuer codes above; it is sent as "99".
const char* CodigoEspecie(TEspecieDocumento e) {
  switch (e) {
    case edCheque: return "01";
    case edDuplicataMercantil: return "02";
    case edDuplicataMercantialIndicacao: return "03";
    case edDuplicataServico: return "04";
    case edDuplicataServicoIndicacao: return "05";
    case edDuplicataRural: return "06";
    case edLetraCambio: return "07";
    case edNotaCreditoComercial: return "08";
    case edNotaCreditoExportacao: return "09";
    case edNotaCreditoIndustrial: return "10";
    case edNotaCreditoRural: return "11";
    case edNotaPromissoria: return "12";
    case edNotaPromissoriaRural: return "13";
    case edTriplicataMercantil: return "14";
    case edTriplicataServico: return "15";
    case edNotaSeguro: return "16";
    case edRecibo: return "17";
    case edFatura: return "18";
    case edNotaDebito: return "19";
    case edApoliceSeguro: return "20";
    case edMensalidadeEscolar: return "21";
    case edParcelaConsorcio: return "22";
    default: return "99";
  }
}

// The agency-and-account check digit: modulus 11 of agency(5) + account(12), fitted as their
// fields just before it are (which refuse an agency or account that does not fit).
Value DV() {
  // Builds the 17 characters again from the title's beneficiary, agency first and account after,
  // at the moment the field is written. DigitoModulo11 then gives the single digit that fills the
  // last position of the account block.
  return Fn([](Contexto& c) {
    const TkbContaBancaria& conta = c.titulo->Cedente.ContaBancaria;
    std::string s;
    NumeroEm(s, conta.CodigoAgencia, 5);
    NumeroEm(s, conta.NumeroConta, 12);
    return DigitoModulo11(s, 9, false);
  });
}

// The whole days between two date-times (a time of day on either counts).
long long DiasEntre(TDateTime a, TDateTime b) {
  // llabs makes the order of the arguments irrelevant, and the integer division truncates. A due
  // date at 10:00 on day 1 and a protest date at 00:00 on day 5 are 3 days 14 hours apart, so this
  // gives 3.
  return std::llabs(ToMilliseconds(a) - ToMilliseconds(b)) / 86'400'000;
}

// True when the date falls on or before the due date, compared to the millisecond; an equal date
// counts as within it.
bool Ate(TDateTime vencimento, TDateTime data) {
  return ToMilliseconds(vencimento) >= ToMilliseconds(data);
}

// The beneficiary's account: agency(5), its digit, account(12), its digit, DV.
Record ContaCedente(int de) {
  // Turns 1-based start and end positions into the "aaa-bbb" keys the record tables use, so 53 and
  // 57 give "053-057".
  auto pos = [](int a, int b) {
    char t[16];
    std::snprintf(t, sizeof t, "%03d-%03d", a, b);
    return std::string(t);
  };
  // Fills twenty positions from de. With de=53 in the file header the block is 053-072, with de=54
  // in the batch header 054-073, and with de=18 in segment P 018-037; the DV is the last position
  // each time.
  return {
      {pos(de, de + 4), Digitos(5, "Cedente.ContaBancaria.CodigoAgencia",
                                DaContaCedente(&TkbContaBancaria::CodigoAgencia))},
      {pos(de + 5, de + 5), Digitos(1, "Cedente.ContaBancaria.DigitoAgencia",
                                    DaContaCedente(&TkbContaBancaria::DigitoAgencia))},
      {pos(de + 6, de + 17), Digitos(12, "Cedente.ContaBancaria.NumeroConta",
                                     DaContaCedente(&TkbContaBancaria::NumeroConta))},
      {pos(de + 18, de + 18), Digitos(1, "Cedente.ContaBancaria.DigitoConta",
                                      DaContaCedente(&TkbContaBancaria::DigitoConta))},
      {pos(de + 19, de + 19), DV()},
  };
}

// Supplies the movement code at 016-017 of both segments. An empty code is the one the detail
// check in EscritorCNAB240 rejects.
Value Movimento() {
  return Fn([](Contexto& c) { return CodigoMovimento(c.titulo->TipoOcorrencia); });
}

// The first positions of a detail: bank, batch 1, "3", the record's number, the segment.
Record Segmento(const char* segmento, int primeiro) {
  // primeiro is 1 for P and 2 for Q, so each title takes two consecutive record numbers in the
  // batch.
  return {
      {"001-003", "104"},
      {"004-007", "0001"},
      {"008-008", "3"},
      {"009-013", Contagem(5, "número do registro no lote",
                           [primeiro](Contexto& c) -> long long {
                             // c.indice counts the titles from zero. The fourth title (indice 3)
                             // gets 7 for its P and 8 for its Q.
                             return 2LL * c.indice + primeiro;
                           })},
      {"014-014", segmento},
      {"015-015", Blanks()},
      {"016-017", Movimento()},
  };
}

// Builds the file header: the beneficiary's inscription, document, code and account, its name and
// the bank's, the generation date and time, and the file's sequence number in six digits.
const LazyRecord kHeaderArquivo([] { return Join({
    Record{
        {"001-003", "104"},
        {"004-007", "0000"},
        {"008-008", "0"},
        {"009-017", Blanks()},
        {"018-018", InscricaoCedente("1", "2", "3")},
        {"019-032", Documento(14, "Cedente.NumeroCPFCGC", DoCedente(&TkbCedente::NumeroCPFCGC))},
        {"033-048", Digitos(16, "Cedente.CodigoCedente", DoCedente(&TkbCedente::CodigoCedente))},
        {"049-052", Blanks()},
    },
    ContaCedente(53),
    Record{
        {"073-102", A(30, DoCedente(&TkbCedente::Nome))},
        {"103-132", A(30, "CAIXA ECONOMICA FEDERAL")},
        {"133-142", Blanks()},
        {"143-143", "1"},
        {"144-151", DataDoArquivo("ddmmyyyy")},
        {"152-157", DataDoArquivo("hhnnss")},
        {"158-163", NumeroDoArquivo(6)},
        {"164-166", "030"},
        {"167-171", Zeros()},
        {"172-191", Blanks()},
        {"192-211", When([](Contexto& c) { return c.cobranca->TipoMovimento == tmRemessaTeste; },
                         A(20, "REMESSA-TESTE"), Blanks())},
        {"212-240", Blanks()},
    },
}); });

// The batch header repeats the beneficiary one position further right than the file header
// (document of 15 at 019-033, account from 054). It carries the file number again, in eight
// digits, with the date after it.
const LazyRecord kHeaderLote([] { return Join({
    Record{
        {"001-003", "104"},
        {"004-007", "0001"},
        {"008-008", "1"},
        {"009-009", "R"},
        {"010-011", "01"},
        {"012-013", "00"},
        {"014-016", "020"},
        {"017-017", Blanks()},
        {"018-018", InscricaoCedente("1", "2", "3")},
        {"019-033", Documento(15, "Cedente.NumeroCPFCGC", DoCedente(&TkbCedente::NumeroCPFCGC))},
        {"034-049", Digitos(16, "Cedente.CodigoCedente", DoCedente(&TkbCedente::CodigoCedente))},
        {"050-053", Blanks()},
    },
    ContaCedente(54),
    Record{
        {"074-103", A(30, DoCedente(&TkbCedente::Nome))},
        {"104-183", Blanks()},
        {"184-191", NumeroDoArquivo(8)},
        {"192-199", DataDoArquivo("ddmmyyyy")},
        {"200-240", Blanks()},
    },
}); });

// Interest and discount are switched on only by a value above zero. Their dates and amounts in
// segment P are then written; otherwise those fields are zeros.
bool ComJuros(Contexto& c) { return c.titulo->ValorMoraJuros > Currency(); }
bool ComDesconto(Contexto& c) { return c.titulo->ValorDesconto > Currency(); }
// Protest and write-off instructions ("1") are sent only when their date is after the due date. A
// date on or before it gives "3" or "2" and zero days.
bool Protesto(Contexto& c) { return !Ate(c.titulo->DataVencimento, c.titulo->DataProtesto); }
bool Baixa(Contexto& c) { return !Ate(c.titulo->DataVencimento, c.titulo->DataBaixa); }

// A date of the title when it is not 0, else eight zeros.
Value DataOuZeros(TDateTime TkbTitulo::*data) {
  // A zero date means none was set and is not formatted as a day. So interest or a discount with a
  // value but no date still writes eight zeros.
  return When([data](Contexto& c) { return c.titulo->*data != 0; }, Data("ddmmyyyy", data),
              "00000000");
}

// Builds segment P, the title's registration data. Its account block at 018-037 comes from the
// same ContaCedente as the headers. The seu número appears twice: at 063-073 as 11 digits and at
// 196-220 as up to 25 characters.
const LazyRecord kSegmentoP([] { return Join({
    Segmento("P", 1),
    ContaCedente(18),
    Record{
        {"038-040", Blanks()},
        // The nosso número of 17 digits as the boleto carries it: the modality (041-042) and
        // its 15 digits (043-057).
        {"041-057", Digitos(17, "NossoNumero", DoTitulo(&TkbTitulo::NossoNumero))},
        {"058-058", "1"},
        {"059-059", "1"},
        {"060-060", "1"},
        {"061-062", Fn([](Contexto& c) { return CodigoEmissao(c.titulo->EmissaoBoleto); })},
        {"063-073", N(11, "SeuNumero", DoTitulo(&TkbTitulo::SeuNumero))},
        {"074-077", Blanks()},
        {"078-085", Vencimento("ddmmyyyy")},
        {"086-100",
         Centavos(15, "ValorDocumento", &TkbTitulo::ValorDocumento, kLimiteDocumento)},
        {"101-105", Zeros()},
        {"106-106", Blanks()},
        {"107-108", Fn([](Contexto& c) { return CodigoEspecie(c.titulo->EspecieDocumento); })},
        {"109-109", Aceite()},
        {"110-117", Data("ddmmyyyy", &TkbTitulo::DataDocumento)},
        {"118-118", When(ComJuros, "1", "4")},
        {"119-126", When(ComJuros, DataOuZeros(&TkbTitulo::DataMoraJuros), Zeros())},
        {"127-141",
         When(ComJuros, Centavos(15, "ValorMoraJuros", &TkbTitulo::ValorMoraJuros), Zeros())},
        {"142-142", When(ComDesconto, "1", "0")},
        {"143-150", When(ComDesconto, DataOuZeros(&TkbTitulo::DataDesconto), Zeros())},
        {"151-165",
         When(ComDesconto, Centavos(15, "ValorDesconto", &TkbTitulo::ValorDesconto), Zeros())},
        {"166-180", Centavos(15, "ValorIOF", &TkbTitulo::ValorIOF)},
        {"181-195", Centavos(15, "ValorAbatimento", &TkbTitulo::ValorAbatimento)},
        {"196-220", A(25, DoTitulo(&TkbTitulo::SeuNumero))},
        {"221-221", When(Protesto, "1", "3")},
        {"222-223", When(Protesto, Dias(2, "DataProtesto", [](Contexto& c) -> long long {
                           // A due date on the 10th and a protest date on the 15th give 05 in two
                           // digits.
                           return DiasEntre(c.titulo->DataVencimento, c.titulo->DataProtesto);
                         }),
                         "00")},
        {"224-224", When(Baixa, "1", "2")},
        {"225-227", When(Baixa, Dias(3, "DataBaixa", [](Contexto& c) -> long long {
                           // Counts days the same way for the write-off, in three digits: a
                           // write-off 120 days after the due date gives 120.
                           return DiasEntre(c.titulo->DataVencimento, c.titulo->DataBaixa);
                         }),
                         "000")},
        {"228-229", "09"},
        {"230-240", Blanks()},
    },
}); });

const LazyRecord kSegmentoQ([] { return Join({
    Segmento("Q", 2),
    Record{
        {"018-018", InscricaoSacado("1", "2", "9")},
        {"019-033", Documento(15, "Sacado.NumeroCPFCGC", DoSacado(&TkbPessoa::NumeroCPFCGC))},
        {"034-073", A(40, DoSacado(&TkbPessoa::Nome))},
        {"074-113", EnderecoSacado(40)},
        {"114-128", A(15, DoEnderecoSacado(&TkbEndereco::Bairro))},
        {"129-136", CepSacado()},
        {"137-151", A(15, DoEnderecoSacado(&TkbEndereco::Cidade))},
        {"152-153", EstadoSacado()},
        {"154-154", "0"},
        {"155-169", Zeros()},
        {"170-240", Blanks()},
    },
}); });

// c.linhas is the number of lines before this trailer. With n titles that is the file header, the
// batch header and 2n segments, so two titles give 6.
const LazyRecord kTrailerLote([] { return Record{
    {"001-003", "104"},
    {"004-007", "0001"},
    {"008-008", "5"},
    {"009-017", Blanks()},
    {"018-023", Contagem(6, "quantidade de registros do lote",
                         [](Contexto& c) -> long long { return c.linhas; })},
    {"024-046", Zeros()},
    {"047-069", Blanks()},
    {"070-092", Zeros()},
    {"093-240", Blanks()},
}; });

// Only one batch is written, hence the fixed "000001". The record count adds this trailer itself
// to the lines before it, so two titles give 8.
const LazyRecord kTrailerArquivo([] { return Record{
    {"001-003", "104"},
    {"004-007", "9999"},
    {"008-008", "9"},
    {"009-017", Blanks()},
    {"018-023", "000001"},
    {"024-029", Contagem(6, "quantidade de registros do arquivo",
                         [](Contexto& c) -> long long { return c.linhas + 1; })},
    {"030-240", Blanks()},
}; });

// Thrown for a title whose bank, as BancoDoTitulo reports it, is not 104. The message carries the
// nosso número so the title can be found.
[[noreturn]] void TituloDeOutroBanco(const TkbTitulo& t) {
  throw Exception(Mensagem("O título (Nosso Número: %s) não pertence ao banco %s (%s)",
                           {t.NossoNumero, "104", kNome}));
}

// ---- The return ----

TTipoOcorrencia OcorrenciaRetorno(long long codigo) {
  // Several return codes share one occurrence: 3 and 30 are refused, 6 and 17 are paid. Any code
  // not listed becomes toRetornoOutrasOcorrencias.
  switch (codigo) {
    case 2: return toRetornoRegistroConfirmado;
    case 3:
    case 30: return toRetornoRegistroRecusado;
    case 6:
    case 17: return toRetornoLiquidado;
    case 9: return toRetornoBaixado;
    case 12: return toRetornoRecebimentoInstrucaoConcederAbatimento;
    case 13: return toRetornoRecebimentoInstrucaoCancelarAbatimento;
    case 14: return toRetornoRecebimentoInstrucaoAlterarVencimento;
    case 19: return toRetornoRecebimentoInstrucaoProtestar;
    case 20: return toRetornoRecebimentoInstrucaoSustarProtesto;
    case 23: return toRetornoEncaminhadoACartorio;
    case 24: return toRetornoRetiradoDeCartorio;
    case 25: return toRetornoProtestado;
    case 26: return toRetornoComandoRecusado;
    case 27: return toRetornoRecebimentoInstrucaoAlterarDados;
    case 28: return toRetornoDebitoTarifas;
    case 36: return toRetornoRecebimentoInstrucaoConcederDesconto;
    case 37: return toRetornoRecebimentoInstrucaoCancelarDesconto;
    case 43: return toRetornoProtestoOuSustacaoEstornado;
    case 44: return toRetornoBaixaOuLiquidacaoEstornada;
    case 45: return toRetornoDadosAlterados;
    default: return toRetornoOutrasOcorrencias;
  }
}

void LerSegmentoT(const LinhaRetorno& l, TkbTitulo& t) {
  // Keeps the two characters as read, before they are mapped, so a code that maps to
  // toRetornoOutrasOcorrencias is still available.
  l.Em(16, 17, t.OcorrenciaOriginal);
  t.TipoOcorrencia = OcorrenciaRetorno(l.Inteiro(16, 17, "TipoOcorrencia"));
  // The 17 digits as registered; a number of fewer digits comes back without its zeros.
  t.NossoNumero = NumeroLido(l, 41, 57);
  l.Em(59, 69, t.SeuNumero);
  // Reads the due date as day, month and a four-digit year starting at 74, 76 and 78, the same
  // ddmmyyyy order the remittance writes.
  t.DataVencimento = l.Data(74, 76, 78, 4, "DataVencimento");
  t.ValorDocumento = l.Valor(82, 96, "ValorDocumento");
  // "1" and "2" are the two inscription kinds this reader tells apart; the payer's document
  // follows at 134-148.
  t.Sacado.TipoInscricao = InscricaoLida(l.Campo(133, 133), "1", "2");
  l.Em(134, 148, t.Sacado.NumeroCPFCGC);
  t.Sacado.Nome = l.Aparado(149, 188);
  t.ValorDespesaCobranca = l.Valor(199, 213, "ValorDespesaCobranca");
  l.Em(214, 223, t.MotivoRejeicaoComando);
}

// Segment U adds the money values and the credit date to the title opened by T. It overwrites
// those values, which is why Linha opens a new title rather than letting a second U replace the
// first one's data.
void LerSegmentoU(const LinhaRetorno& l, TkbTitulo& t) {
  t.ValorMoraJuros = l.Valor(18, 32, "ValorMoraJuros");
  t.ValorDesconto = l.Valor(33, 47, "ValorDesconto");
  t.ValorAbatimento = l.Valor(48, 62, "ValorAbatimento");
  t.ValorIOF = l.Valor(63, 77, "ValorIOF");
  t.ValorOutrasDespesas = l.Valor(108, 122, "ValorOutrasDespesas", true);
  t.ValorOutrosCreditos = l.Valor(123, 137, "ValorOutrosCreditos", true);
  t.DataCredito = l.Data(146, 148, 150, 4, "DataCredito");
}

}  // namespace

// The plug-in entry point: the collection's layout picks the CNAB 240 or CNAB 400 generator.
// laOutro produces no file and returns false.
bool GerarRemessa(const PluginBanco&, TkbCobranca& ACobranca, StringList& Remessa) {
  switch (ACobranca.LayoutArquivo) {
    case laCNAB240: return GerarRemessaCNAB240(ACobranca, Remessa);
    case laCNAB400: return GerarRemessaCNAB400(ACobranca, Remessa);
    case laOutro: break;
  }
  return false;
}

// Makes the same choice as GerarRemessa but returns the writer itself, or nullptr for laOutro.
std::unique_ptr<EscritorRemessa> Escritor(const PluginBanco&, const TkbCobranca& ACobranca) {
  switch (ACobranca.LayoutArquivo) {
    case laCNAB240: return EscritorCNAB240(ACobranca);
    case laCNAB400: return EscritorCNAB400(ACobranca);
    case laOutro: break;
  }
  return nullptr;
}

std::unique_ptr<LeitorRetorno> Leitor(const PluginBanco&, TkbCobranca& ACobranca,
                                      const std::string* primeira) {
  // Takes the layout from the first line's length, not from ACobranca, and stores it back into the
  // collection.
  const size_t tamanho = LinhaRetorno(PrimeiraLinha(ACobranca, primeira)).Tamanho();
  if (tamanho == 240) {
    ACobranca.LayoutArquivo = laCNAB240;
    return LeitorCNAB240(ACobranca, primeira);
  }
  if (tamanho == 400) {
    ACobranca.LayoutArquivo = laCNAB400;
    return LeitorCNAB400(ACobranca, primeira);
  }
  // The layout is set to laOutro before throwing, so a collection refused here does not keep the
  // layout of an earlier file.
  ACobranca.LayoutArquivo = laOutro;
  throw Exception("Tamanho de registro inválido: " + std::to_string(tamanho));
}

std::unique_ptr<EscritorRemessa> EscritorCNAB240(const TkbCobranca& ACobranca) {
  auto do_banco = [](const TkbTitulo& t) {
    // Checks the title's bank; this runs inside the detail check below and is also passed on its
    // own as the writer's last argument.
    if (BancoDoTitulo(t) != "104") TituloDeOutroBanco(t);
  };
  return std::make_unique<EscritorDeTabelas>(
      ACobranca, 240, std::vector{&kHeaderArquivo.get(), &kHeaderLote.get()},
      std::vector{&kSegmentoP.get(), &kSegmentoQ.get()}, std::vector{&kTrailerLote.get(), &kTrailerArquivo.get()},
      [do_banco](const TkbTitulo& t) {
        // Refusals come in this order: another bank first, then an occurrence with no movement
        // code, then an unknown issuer.
        do_banco(t);
        if (!*CodigoMovimento(t.TipoOcorrencia)) OcorrenciaInvalida(t);
        if (!*CodigoEmissao(t.EmissaoBoleto))
          throw Exception(Mensagem(
              "Identificação inválida de emissão de boleto em remessa - Nosso número: %s / Seu "
              "número: %s",
              {t.NossoNumero, t.SeuNumero}));
      },
      do_banco);
}

bool GerarRemessaCNAB240(TkbCobranca& ACobranca, StringList& Remessa) {
  // The list is cleared before the empty check, so a collection with no titles ends with an empty
  // list as well as the exception.
  Remessa.Clear();
  if (ACobranca.Titulos.Count() == 0) throw Exception("Não há títulos para gerar remessa");
  return GerarLinhas(EscritorCNAB240(ACobranca), ACobranca, Remessa);
}

namespace {

// The segments T and U of every batch, after the file header and the first batch header.
class Leitor240 : public LeitorRetorno {
 public:
  // The beneficiary is read once from the file header by LeitorCNAB240 and copied into every
  // title.
  Leitor240(TkbCobranca& cobranca, TkbCedente cedente)
      : cobranca_(cobranca), cedente_(std::move(cedente)) {}

  void Linha(const std::string& linha, size_t numero, const TituloLido& lido) override {
    const LinhaRetorno l(linha);
    if (numero == 2) {
      Lote(l);
      return;
    }
    const std::string segmento = l.Campo(14, 14);
    if (segmento == "T") {
      Novo(lido);
      LerSegmentoT(l, *titulo_);
    } else if (segmento == "U") {
      // A U opens a title of its own when no title is pending or the pending one already had its
      // U.
      if (!titulo_ || com_u_) Novo(lido);
      LerSegmentoU(l, *titulo_);
      com_u_ = true;
    } else {
      Fechar(lido);
    }
  }
  // A file that ended before its second line is checked against an empty line, which cannot hold
  // "T01", so it is refused. Otherwise the last pending title is handed on.
  void Fim(const TituloLido& lido) override {
    if (!lote_) Lote(LinhaRetorno(kVazia));
    Fechar(lido);
  }
  bool Trailer(const std::string& linha) const override {
    // Position 8 holds "9" on the file trailer, the record type the remittance's file trailer also
    // writes there.
    return LinhaRetorno(linha).Igual(8, 8, "9");
  }

 private:
  inline static const std::string kVazia;

  // The batch header, the second line.
  void Lote(const LinhaRetorno& l) {
    // Refuses a return whose batch header is not "T01". ArquivoLido is given the positions where
    // the remittance batch header writes the file number (184-191) and the date (from 192).
    if (!l.Igual(9, 11, "T01")) throw Exception("Este não é um lote de retorno de cobrança");
    ArquivoLido(l, cobranca_, 192, 4, 184, 191);
    lote_ = true;
  }
  void Fechar(const TituloLido& lido) {
    // lido receives the finished title; the reset afterwards means a title is handed on only once.
    if (titulo_) lido(titulo_);
    titulo_.reset();
  }
  void Novo(const TituloLido& lido) {
    Fechar(lido);
    titulo_ = std::make_unique<TkbTitulo>();
    // Each title starts as a copy of the file's beneficiary before T or U fills the title's own
    // fields.
    titulo_->Cedente.Assign(cedente_);
    com_u_ = false;
  }

  TkbCobranca& cobranca_;
  const TkbCedente cedente_;          // the beneficiary of every title of the file
  bool lote_ = false;                 // the batch header was read
  std::unique_ptr<TkbTitulo> titulo_;  // the title being filled
  bool com_u_ = false;                // it has had its segment U
};

}  // namespace

std::unique_ptr<LeitorRetorno> LeitorCNAB240(TkbCobranca& ACobranca, const std::string* primeira) {
  // Checks run in this order: 143 must be "2" (the remittance writes "1" there), the bank must be
  // 104, and 008 must be "0", a file header. The beneficiary is then read from the positions where
  // the remittance's file header writes it.
  const LinhaRetorno header(PrimeiraLinha(ACobranca, primeira, 240, laCNAB240));
  if (!header.Igual(143, 143, "2"))
    throw Exception(ACobranca.NomeArquivo +
                    " não é um arquivo de retorno de cobrança com layout CNAB240");
  if (!header.Igual(1, 3, "104")) RetornoDeOutroBanco("104", kNome);
  if (!header.Igual(8, 8, "0"))
    throw Exception(
        "Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout "
        "CNAB240");
  TkbCedente ced;
  ced.TipoInscricao = InscricaoLida(header.Campo(18, 18), "1", "2");
  ced.NumeroCPFCGC = header.Campo(19, 32);
  ced.CodigoCedente = header.Campo(33, 48);
  ced.ContaBancaria.CodigoAgencia = header.Campo(53, 57);
  ced.ContaBancaria.DigitoAgencia = header.Campo(58, 58);
  ced.ContaBancaria.NumeroConta = header.Campo(59, 70);
  ced.ContaBancaria.DigitoConta = header.Campo(71, 71);
  ced.Nome = header.Aparado(73, 102);
  ced.ContaBancaria.Banco.SetCodigo("104");
  return std::make_unique<Leitor240>(ACobranca, std::move(ced));
}

bool LerRetornoCNAB240(TkbCobranca& ACobranca, const StringList& Retorno) {
  // The list form: LerDaLista is handed Retorno and builds its reader through LeitorCNAB240 from
  // the first line.
  return LerDaLista(ACobranca, Retorno, [&](const std::string* primeira) {
    return LeitorCNAB240(ACobranca, primeira);
  });
}

// Returns the six record tables, each with a name, in the order they appear in a remittance file.
Registros RegistrosCnab240() {
  return {{"header de arquivo", &kHeaderArquivo.get()}, {"header de lote", &kHeaderLote.get()},
          {"segmento P", &kSegmentoP.get()},             {"segmento Q", &kSegmentoQ.get()},
          {"trailer de lote", &kTrailerLote.get()},      {"trailer de arquivo", &kTrailerArquivo.get()}};
}

}  // namespace kb::boleto::banco104
