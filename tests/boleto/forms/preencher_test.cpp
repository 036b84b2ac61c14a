// The fillers of the four boleto forms, asserted on the filled form (no PDF): the nosso-número
// check, the optional sections, bank names and logos, the bank code and payment-place rules,
// the value column, the instruction lines, the PIX QR code, the payer and the guarantor, and
// each bank form's own cells.
#include <gtest/gtest.h>

#include "boleto/forms/formularios.h"
#include "boleto/forms/forms_fixture.h"
#include "platform/errors.h"

namespace kb::boleto::testing {
namespace {

using forms::Formulario;

// Every test here runs with FormTest's fixed clock, so the processing-date cells can be compared
// with that one date. Each title comes from the fixture's bank-341 example, with the listed
// property changes applied after its defaults.
class Preencher : public FormTest {};

// A nosso número that is empty or made only of zeros stops filling on each of the four forms. The
// message quotes the value exactly as given, so "000" is shown as "000" and not as "0".
TEST_F(Preencher, BlankOrZeroNossoNumeroStopsBeforeAnyCellIsWritten) {
  struct Case {
    const char* nn;
    const char* erro;
  };
  const Case kCases[] = {
      {"0", "Nosso Número em branco ou Inválido (0)!"},
      {"000", "Nosso Número em branco ou Inválido (000)!"},
      {"", "Nosso Número em branco ou Inválido ()!"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.nn);
    for (Formulario f : {Formulario::Boleto, Formulario::Boleto021, Formulario::Boleto104,
                         Formulario::BoletoSemRegistro}) {
      auto t = Boleto({{"NossoNumero", c.nn}});
      auto form = forms::CriarFormulario(f);
      EXPECT_EQ(c.erro, Erro([&] { forms::Preencher(f, *t, *form); }));
      // The nosso-número cell still holds its design text and the report title is still empty,
      // which shows that the check runs before any cell or title is written.
      EXPECT_EQ("txtNossoNumero", Texto(*form, "txtNossoNumero3"));  // the design's text
      EXPECT_TRUE(form->ReportTitle.empty());
    }
  }
  // A nosso número with a letter passes the blank check but then fails numeric conversion, so
  // filling raises EConvertError and not the blank-number message.
  auto t = Boleto({{"NossoNumero", "12A"}});
  auto form = forms::CriarBoleto();
  EXPECT_THROW(forms::PreencherBoleto(*t, *form), EConvertError);
}

// The delivery-receipt band and the registration band follow the title's ImprimeComprovanteEntrega
// and ImprimeFichaRegistro flags. QRSubDetail1 and bandDetalhe stay enabled under every
// combination of those flags.
TEST_F(Preencher, OptionalSectionsFollowTheTitle) {
  struct Case {
    const char* entrega;
    const char* registro;
    bool banda_entrega, banda_registro;
  };
  const Case kCases[] = {
      {"aNao", "tNao", false, false},  // the title's defaults
      {"aSim", "tNao", true, false},
      {"aNao", "tSim", false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.entrega) + c.registro);
    // Banks 021 and 104 get their own forms (TBoleto021 and TBoleto104 below), so the band rule is
    // checked on three different designs.
    for (const char* banco : {"341", "021", "104"}) {
      auto t = Boleto({{"Cedente.ContaBancaria.Banco.Codigo", banco},
                       {"ImprimeComprovanteEntrega", c.entrega},
                       {"ImprimeFichaRegistro", c.registro}});
      auto form = Preenchido(*t);
      EXPECT_EQ(c.banda_entrega, form->GetBand("QRBandComprovanteEntrega").Enabled);
      EXPECT_EQ(c.banda_registro, form->GetBand("QRFichaRegistro").Enabled);
      EXPECT_TRUE(form->GetBand("QRSubDetail1").Enabled);
      EXPECT_TRUE(form->GetBand("bandDetalhe").Enabled);
      // A section left out is not written either.
      if (!c.banda_registro) {
        // If this cell held a filled value, the filler would be writing a section that it then
        // only hides.
        EXPECT_EQ("txtNossoNumero", Texto(*form, "txtNossoNumero2"));
      }
    }
  }
}

// The standard form's header of each section: bank name label, its font, the visible logo,
// the bank code and the payment-place caption.
TEST_F(Preencher, StandardFormBankNameLogoCodeAndPaymentPlace) {
  // Each case lists title changes together with the header expected in every section. The delivery
  // code and the other sections' code are kept apart because they can differ.
  struct Case {
    Mudancas mudancas;
    const char* nome;  // every section's name label
    double pontos;     // 0: the design's
    const char* logo;  // the logo image shown in the compensation section ("" none)
    const char* codigo_entrega;
    const char* codigo;
    const char* local;
  };
  // The fallback payment-place prefix. A case with an empty local expects this prefix closed at
  // once with ")", meaning the bank name put in it is empty.
  const std::string qualquer = "Local de Pagamento (Pagável preferencialmente em qualquer Agência ";
  // Bank 094 shows a different check digit on the delivery receipt than in the other sections.
  // Bank 237 shows digit 2 with correspondent 229 and digit 4 with correspondent 707, so the
  // correspondent changes the printed bank code.
  const Case kCases[] = {
      {{}, "", 0, "imgNomeBancoItau3", "341-7", "341-7",
       "Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)"},
      {{{"Cedente.ContaBancaria.Banco.Codigo", "594"}, {"Carteira", "109"}},
       "ASA", 19, "", "594-0", "594-0", "Local de Pagamento (Pagável preferencialmente em qualquer Agência ASA)"},
      {{{"Cedente.ContaBancaria.Banco.Codigo", "001"}, {"Carteira", "17"}},
       "Banco do Brasil SA", 10, "", "001-9", "001-9", "Local de Pagamento"},
      {{{"Cedente.ContaBancaria.Banco.Codigo", "004"}, {"NossoNumero", "1234567"}, {"Carteira", "21"}},
       "BANCO DO NORDESTE", 8, "", "004-3",
       "004-3", "Local de Pagamento (Pagável preferencialmente em qualquer Agência BANCO DO NORDESTE)"},
      {{{"Cedente.ContaBancaria.Banco.Codigo", "399"}}, "HSBC", 0, "imgNomeBanco03", "399-9",
       "399-9", "Local de Pagamento (Pagar preferencialmente em agência do HSBC)"},
      // A name over the frame keeps within its inside (132 less six 2-pixel pens).
      {{{"Cedente.ContaBancaria.Banco.Codigo", "356"}}, "Banco Real ABN AMRO", 7.75,
       "imgNomeBancoReal3", "356-5", "356-5",
       "Local de Pagamento (Pagável preferencialmente em qualquer Agência Banco Real ABN AMRO)"},
      {{{"Cedente.ContaBancaria.Banco.Codigo", "748"}, {"Carteira", "1"}}, "", 0, "imgNomeBancoSicredi3", "748-X",
       "748-X", ""},
      {{{"Cedente.ContaBancaria.Banco.Codigo", "094"}, {"Carteira", "01"}}, "", 0, "imgNomeBancoFinaxis3", "094-9",
       "094-1", ""},
      {{{"Cedente.ContaBancaria.Banco.Codigo", "237"}, {"Cedente.ContaBancaria.BancoCorrespondente", "229"}, {"Carteira", "09"}},
       "BRADESCO S.A.", 10, "", "237-2", "237-2", "Local de Pagamento"},
      {{{"Cedente.ContaBancaria.Banco.Codigo", "237"}, {"Cedente.ContaBancaria.BancoCorrespondente", "707"}, {"Carteira", "09"}},
       "BRADESCO S.A.", 10, "", "237-4", "237-4", "Local de Pagamento"},
      {{{"Cedente.ContaBancaria.Banco.Codigo", "707"}}, "", 0, "imgNomeBancoDaycoval3", "707-2",
       "707-2", ""},
  };
  for (const Case& c : kCases) {
    // Both optional sections are switched on so that all four headers (Entrega, receipt,
    // registration and compensation) are filled and can be checked.
    Mudancas m = c.mudancas;
    m.push_back({"ImprimeComprovanteEntrega", "aSim"});
    m.push_back({"ImprimeFichaRegistro", "tSim"});
    auto t = Boleto(m);
    SCOPED_TRACE(t->Cedente.ContaBancaria.Banco.Codigo());
    auto form = Preenchido(*t);
    EXPECT_EQ(c.codigo_entrega, Texto(*form, "txtCodigoBancoEntrega"));
    for (const char* s : {"Entrega", "", "2", "3"}) {
      const report::FormLabel& nome = form->Label(std::string("txtNomeBanco") + s);
      EXPECT_EQ(c.nome, nome.Caption) << s;
      if (c.pontos > 0) {
        EXPECT_EQ(c.pontos, nome.Font.Size) << s;
      }
      // For a bank that has both a logo and a name label, the name's text width must stay within
      // 120. In the 356 case that width is reached at font size 7.75 and not at the design's size.
      if (*c.logo && *c.nome) {
        EXPECT_LE(report::FormTextWidth(nome.Caption, nome.Font), 120) << s;
      }
      EXPECT_EQ(*c.local ? c.local : qualquer + ")",
                Texto(*form, std::string("lblLocalPagamento") + s))
          << s;
      // The delivery section's code was already checked against codigo_entrega. Skipping suffix
      // "Entrega" keeps the 094 case, whose two codes differ, from failing here.
      if (*s != 'E') {
        EXPECT_EQ(c.codigo, Texto(*form, std::string("txtCodigoBanco") + s)) << s;
      }
    }
    // Only the bank's own logo keeps its picture; a logo bank's image is in front of its label.
    int com_figura = 0;
    for (const auto& e : form->GetBand("bandDetalhe").Elements()) {
      // rfind with position 0 returns 0 only when the name begins with "imgNomeBanco". Any nonzero
      // result means the element is some other image and is skipped.
      if (e->GetKind() != report::FormElement::Kind::Image || e->Name().rfind("imgNomeBanco", 0))
        continue;
      const auto& img = static_cast<const report::FormImage&>(*e);
      if (!img.Picture.Empty()) {
        ++com_figura;
        EXPECT_EQ(c.logo, img.Name());
      }
    }
    // A bank with a logo keeps exactly one picture, the one named in the case. A bank printed by
    // name label keeps none.
    EXPECT_EQ(*c.logo ? 1 : 0, com_figura);
    // Bank 594's name label sits at a different top in each section (5, 4, 1, 5), which pins each
    // section's vertical placement.
    if (std::string(c.nome) == "ASA") {
      EXPECT_EQ(5, form->Label("txtNomeBancoEntrega").Top);
      EXPECT_EQ(4, form->Label("txtNomeBanco").Top);
      EXPECT_EQ(1, form->Label("txtNomeBanco2").Top);
      EXPECT_EQ(5, form->Label("txtNomeBanco3").Top);
    }
  }
}

// Bank 229 has no registered handler, so filling raises a message naming the code instead of
// writing cells.
TEST_F(Preencher, ABankWithoutPluginStopsAtItsName) {
  auto t = Boleto({{"Cedente.ContaBancaria.Banco.Codigo", "229"}, {"Carteira", "09"}});
  auto form = forms::CriarBoleto();
  EXPECT_EQ("O banco 229 não está disponível", Erro([&] { forms::PreencherBoleto(*t, *form); }));
}

// The carteira cell and the value column, checked on both the receipt and the compensation
// section.
TEST_F(Preencher, StandardFormValueColumn) {
  struct Case {
    Mudancas mudancas;
    const char* carteira;
    const char* desconto;
    const char* cobrado;
    const char* outros;
    const char* legenda_deducoes;
  };
  // Values print with a comma for decimals, two places and dots for thousands: "10,5" becomes
  // "10,50" and "1.234,5" becomes "1.234,50". A negative discount leaves the discount cell blank,
  // and values never set stay blank.
  const Case kCases[] = {
      {{{"DescontoAbatimento", "10,5"}, {"ValorCobrado", "1.234,5"}, {"ValorOutrosCreditos", "2"}},
       "110", "10,50", "1.234,50", "2,00", "(-) Outras Deduções"},
      {{{"DescontoAbatimento", "-1"}}, "110", "", "", "", "(-) Outras Deduções"},
      // Itaú unregistered: the column and its two captions are gone.
      {{{"CobrancaRegistrada", "0"}, {"DescontoAbatimento", "10"}, {"ValorCobrado", "5"}},
       "", "", "", "", ""},
      // Santander's portfolio 101 prints as RCR.
      {{{"Cedente.ContaBancaria.Banco.Codigo", "033"}, {"Carteira", "101"},
        {"Cedente.CodigoCedente", "7654321"}},
       "RCR", "", "", "", "(-) Outras Deduções"},
  };
  for (const Case& c : kCases) {
    auto t = Boleto(c.mudancas);
    SCOPED_TRACE(c.carteira);
    auto form = Preenchido(*t);
    for (const std::string s : {"", "3"}) {
      EXPECT_EQ(c.carteira, Texto(*form, "txtCarteira" + s));
      EXPECT_EQ(c.desconto, Texto(*form, "txtValorDescontoAbatimento" + s));
      EXPECT_EQ(c.cobrado, Texto(*form, "txtValorCobrado" + s));
      EXPECT_EQ(c.outros, Texto(*form, "txtValorMoraMultaB" + s));
      EXPECT_EQ(c.legenda_deducoes, Texto(*form, "lblOutrasDeducoes" + s));
      // Other credits always land in the B column of txtValorMoraMulta.
      // txtValorDescontoAbatimentoB and the plain mora cell stay empty in every case.
      EXPECT_EQ("", Texto(*form, "txtValorDescontoAbatimentoB" + s));
      EXPECT_EQ("", Texto(*form, "txtValorMoraMulta" + s));
      // The write-off code shows the printed nosso número whatever the column does.
      EXPECT_EQ(Texto(*form, "txtNossoNumero" + s), Texto(*form, "txtCodigoBaixa" + s));
    }
  }
}

// The instruction memo holds the standard lines built from the title's values, followed by the
// title's own Instrucoes. Some banks and correspondents change that order.
TEST_F(Preencher, InstructionLines) {
  const std::string titulo = "Não receber após o vencimento\n";
  struct Case {
    Mudancas mudancas;
    std::string want;
  };
  // Without DataAbatimento, the abatement line takes the due date. When a discount or interest
  // date is set, its line gains a "para pagamento até" or "a partir de" suffix. "1.000" prints as
  // "1.000,00".
  const Case kCases[] = {
      {{}, titulo},
      // The standard lines only with GeraObsevacaoPadraoVariaveis 1, each only when set.
      {{{"ValorDesconto", "1"}, {"DataProtesto", "01/03/2025"}}, titulo},
      {{{"GeraObsevacaoPadraoVariaveis", "1"}, {"DataProtesto", "01/03/2025"},
        {"ValorAbatimento", "2,5"}, {"ValorDesconto", "1"}, {"ValorMoraJuros", "0,05"}},
       "Protestar em 01/03/2025\n"
       "Conceder abatimento de R$ 2,50 para pagamento até 22/02/2025\n"
       "Conceder desconto de R$ 1,00\n"
       "Cobrar juros de R$ 0,05 por dia de atraso\n" + titulo},
      {{{"GeraObsevacaoPadraoVariaveis", "1"}, {"ValorAbatimento", "2,5"},
        {"DataAbatimento", "20/02/2025"}, {"ValorDesconto", "1.000"}, {"DataDesconto", "15/02/2025"},
        {"ValorMoraJuros", "0,05"}, {"DataMoraJuros", "23/02/2025"}},
       "Conceder abatimento de R$ 2,50 para pagamento até 20/02/2025\n"
       "Conceder desconto de R$ 1.000,00 para pagamento até 15/02/2025\n"
       "Cobrar juros de R$ 0,05 por dia de atraso para pagamento a partir de 23/02/2025\n" +
           titulo},
      // Bank 329 puts the title's lines first.
      {{{"Cedente.ContaBancaria.Banco.Codigo", "329"}, {"Carteira", "09"},
        {"GeraObsevacaoPadraoVariaveis", "1"}, {"DataProtesto", "01/03/2025"}},
       titulo + "Protestar em 01/03/2025\n"},
      // The correspondent 320's three lines come last.
      {{{"Cedente.ContaBancaria.BancoCorrespondente", "320"}, {"Cedente.RazaoSocial", "Kemto SA"},
        {"Cedente.NumeroCPFCGC", "11222333000181"}, {"Cedente.Endereco.Rua", "Rua A"},
        {"Cedente.Endereco.Numero", "1"}, {"Cedente.Endereco.CEP", "13201000"},
        {"Cedente.Endereco.Bairro", "Centro"}, {"Cedente.Endereco.Cidade", "Jundiaí"},
        {"Cedente.Endereco.Estado", "SP"}},
       titulo + "Titulo cedido fiduciariamente, não pagar diretamente a Kemto SA\n"
                "Kemto SA CNPJ: 11222333000181\nRua A, 1 - 13201000 Centro Jundiaí SP\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.want);
    auto t = Boleto(c.mudancas);
    auto form = Preenchido(*t);
    // Linhas ends every line with "\n", which is why each expected text ends with a newline. The
    // receipt and compensation memos must match line for line.
    EXPECT_EQ(c.want, Linhas(form->Memo("txtInstrucoes")));
    EXPECT_EQ(c.want, Linhas(form->Memo("txtInstrucoes3")));
  }
}

// The QR image appears only when EmissaoQrCode.Gerar is "1" and the QR text is not empty. When it
// appears, the instruction memo narrows from 502 to 368 and its font drops from 7 to 6 to make
// room in all three sections.
TEST_F(Preencher, PixQrCodeShownOnlyWithAChargeAndAText) {
  struct Case {
    const char* gerar;
    const char* qr;
    bool visivel;
  };
  const Case kCases[] = {{"1", "00020101021126", true}, {"1", "", false}, {"0", "000201", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.gerar) + c.qr);
    auto t = Boleto({{"EmissaoQrCode.Gerar", c.gerar}, {"QRCodePix.QrCode", c.qr},
                     {"ImprimeFichaRegistro", "tSim"}});
    auto form = Preenchido(*t);
    for (const std::string s : {"", "2", "3"}) {
      const report::FormImage& img = form->Image("ImgQRCode" + s);
      const report::FormMemo& memo = form->Memo("txtInstrucoes" + s);
      EXPECT_EQ(c.visivel, img.Visible);
      EXPECT_EQ(c.visivel ? 368 : 502, memo.Width);
      EXPECT_EQ(c.visivel ? 6 : 7, memo.Font.Size);
      if (c.visivel) {
        // Square and centred in its 123 × 97 cell, one module of quiet zone.
        EXPECT_TRUE(img.Proportional && img.Center && img.Stretch);
        EXPECT_EQ(img.Picture.Width(), img.Picture.Height());
        // 21 modules plus one quiet module on each side give 21 + 2 = 23 pixels per side.
        EXPECT_EQ(23, img.Picture.Width());  // version 1 (21 modules) and the quiet zone
      }
    }
  }
}

// Payer and guarantor cells: names are upper-cased, documents are masked as CPF or CNPJ, and the
// guarantor's caption appears only when a guarantor is set.
TEST_F(Preencher, PayerBeneficiaryAndGuarantor) {
  struct Case {
    Mudancas mudancas;
    const char* documento;
    const char* avalista;
    const char* documento_avalista;
    const char* legenda_avalista;
  };
  // A payer of type tiOutro prints the number as stored, with no label. With no guarantor, the
  // guarantor's name, document and caption stay empty.
  const Case kCases[] = {
      {{}, "CNPJ: 12.345.678/0001-90", "", "", ""},
      {{{"Sacado.TipoInscricao", "tiPessoaFisica"}, {"Sacado.NumeroCPFCGC", "12345678909"},
        {"SacadoAvalista.Nome", "João Avalista"}, {"SacadoAvalista.NumeroCPFCGC", "12345678909"}},
       "CPF: 123.456.789-09", "JOÃO AVALISTA", "CPF: 123.456.789-09", "Sacador / Avalista "},
      {{{"Sacado.TipoInscricao", "tiOutro"}, {"Sacado.NumeroCPFCGC", "X-1"},
        {"SacadoAvalista.Nome", "Avalista SA"}, {"SacadoAvalista.TipoInscricao", "tiPessoaJuridica"},
        {"SacadoAvalista.NumeroCPFCGC", "11222333000181"}},
       "X-1", "AVALISTA SA", "CNPJ: 11.222.333/0001-81", "Sacador / Avalista "},
      // A number that cannot be what its type says prints as its length says: a guarantor
      // given a CNPJ and no type (a person by default), a payer given a CPF as a company.
      {{{"Sacado.TipoInscricao", "tiPessoaJuridica"}, {"Sacado.NumeroCPFCGC", "12345678909"},
        {"SacadoAvalista.Nome", "Fiadora Ltda"}, {"SacadoAvalista.NumeroCPFCGC", "88777000166200"}},
       "CPF: 123.456.789-09", "FIADORA LTDA", "CNPJ: 88.777.000/1662-00", "Sacador / Avalista "},
      // A length that fits neither keeps the type's mask.
      {{{"Sacado.TipoInscricao", "tiPessoaFisica"}, {"Sacado.NumeroCPFCGC", "123456789"}},
       "CPF:   1.234.567-89", "", "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.documento);
    auto t = Boleto(c.mudancas);
    auto form = Preenchido(*t);
    for (const std::string s : {"", "3"}) {
      EXPECT_EQ("COMERCIAL SÃO JORGE", Texto(*form, "txtSacadoNome" + s));
      EXPECT_EQ(c.documento, Texto(*form, "txtSacadoCPFCGC" + s));
      // The street and number are joined by ", " with the complement three blanks later. The CEP
      // gets a hyphen after its fifth digit, and its parts are separated by four blanks, all
      // upper-cased.
      EXPECT_EQ("RUA IPÊ, 15   SALA 2", Texto(*form, "txtSacadoRuaNumeroComplemento" + s));
      EXPECT_EQ("13201-000    CENTRO    JUNDIAÍ    SP",
                Texto(*form, "txtSacadoCEPBairroCidadeEstado" + s));
      EXPECT_EQ(c.avalista, Texto(*form, "txtSacadoAvalistaNome" + s));
      EXPECT_EQ(c.documento_avalista, Texto(*form, "txtSacadoAvalistaCPFCGC" + s));
      EXPECT_EQ(c.legenda_avalista, Texto(*form, "lblSacadoAvalista" + s));
    }
  }
}

// Cells shared by the receipt, registration and compensation sections, plus the receipt header and
// the address layout, filled with and without a beneficiary address.
TEST_F(Preencher, StandardFormCommonCellsReceiptHeaderAndAddress) {
  auto t = Boleto({{"Cedente.EnderecoCedente", "Rua das Flores, 100"},
                   {"Cedente.LinhaDigitavelRecibPagador", "1"},
                   {"Cedente.ContaBancaria.BoletoResponsabilidade", "S"},
                   {"Cedente.ContaBancaria.CIP", "130"},
                   {"Cedente.ContaBancaria.BancoCorrespondente", "707"},
                   {"AceiteDocumento", "adSim"},
                   {"LocalPagamento", "Pagável em qualquer banco"},
                   {"ImprimeComprovanteEntrega", "aSim"},
                   {"ImprimeFichaRegistro", "tSim"}});
  auto form = Preenchido(*t);
  const report::FormReport& f = *form;
  const std::string linha = t->CodigoBarra().LinhaDigitavel();
  // The report title starts with a blank, then the document number, the bank's full name and the
  // payer's name as stored, not upper-cased.
  EXPECT_EQ(" Cobrança - NF10  Banco Itaú S.A. - Sacado: Comercial São Jorge", f.ReportTitle);
  for (const std::string s : {"", "2", "3"}) {
    SCOPED_TRACE(s);
    EXPECT_EQ("22/02/2025", Texto(f, "txtDataVencimento" + s));
    EXPECT_EQ("02/02/2025", Texto(f, "txtDataDocumento" + s));
    // The processing date comes from the fixed clock and not from the document or due date.
    EXPECT_EQ("14/12/2026", Texto(f, "txtDataProcessamento" + s));
    EXPECT_EQ("NF10", Texto(f, "txtNumeroDocumento" + s));
    EXPECT_EQ("110/12345678-8", Texto(f, "txtNossoNumero" + s));
    EXPECT_EQ("0057/98765-4", Texto(f, "txtAgenciaCodigoCedente" + s));
    EXPECT_EQ("DM", Texto(f, "txtEspecieDocumento" + s));
    EXPECT_EQ("S", Texto(f, "txtAceite" + s));
    EXPECT_EQ("130", Texto(f, "txtCIP" + s));
    EXPECT_EQ("R$", Texto(f, "txtEspecieMoeda" + s));
    EXPECT_EQ("", Texto(f, "txtQuantidadeMoeda" + s));
    EXPECT_EQ("1,00", Texto(f, "txtValorDocumento" + s));
    EXPECT_EQ("PAGÁVEL EM QUALQUER BANCO", Texto(f, "txtLocalPagamento" + s));
    // With correspondent 707, the upper-cased beneficiary name is followed by " / " and the
    // correspondent's name, in every section and on the delivery receipt.
    EXPECT_EQ("KEMTO INDÚSTRIA LTDA / BANCO DAYCOVAL S.A", Texto(f, "txtNomeCedente" + s));
    EXPECT_EQ("Rua das Flores, 100", Texto(f, "txtEnderecoCedente" + s));
    EXPECT_TRUE(f.Label("txtEnderecoCedente" + s).Visible);
    // With an address shown, the name cell starts at left 48 in each section. Its top is 61 on the
    // receipt and 63 on the compensation section.
    EXPECT_EQ(48, f.Label("txtNomeCedente" + s).Left);
    EXPECT_EQ("Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade "
              "do Sacador/Avalista.)",
              Texto(f, "lblInstrucoes" + s));
  }
  EXPECT_EQ(61, f.Label("txtNomeCedente").Top);
  EXPECT_EQ(63, f.Label("lblNomeCedente").Top);
  EXPECT_EQ(63, f.Label("txtNomeCedente3").Top);
  // The receipt shows the digitable line under "Recibo Pagador".
  EXPECT_EQ(linha, Texto(f, "txtLinhaDigitavel"));
  EXPECT_TRUE(f.Label("txtLinhaDigitavel").Visible);
  // LinhaDigitavelRecibPagador "1" shows the digitable line and the lblReciboPagador caption and
  // hides lblReciboSacado. The second title shows the reverse.
  EXPECT_FALSE(f.Label("lblReciboSacado").Visible);
  EXPECT_EQ("Recibo Pagador", Texto(f, "lblReciboPagador"));
  EXPECT_EQ(linha, Texto(f, "txtLinhaDigitavel3"));
  EXPECT_FALSE(f.Image("imgCodigoBarras3").Picture.Empty());
  // The delivery receipt: the 707 rule, today's date.
  EXPECT_EQ("KEMTO INDÚSTRIA LTDA / BANCO DAYCOVAL S.A", Texto(f, "txtNomeCedenteEntrega"));
  EXPECT_EQ("14/12/2026", Texto(f, "txtDataProcessamentoEntrega"));
  EXPECT_EQ("COMERCIAL SÃO JORGE", Texto(f, "txtSacadoNomeEntrega"));

  // Without an address and without the receipt's line.
  auto t2 = Boleto({{"Cedente.ContaBancaria.BancoCorrespondente", "637"},
                    {"Cedente.NumeroCPFCGC", "11222333000181"},
                    {"Cedente.ContaBancaria.Banco.Codigo", "409"},
                    {"LocalPagamento", "Pagável em qualquer banco"}});
  // This title has no LinhaDigitavelRecibPagador, uses correspondent 637 with a CNPJ, and sets no
  // beneficiary address.
  auto f2 = Preenchido(*t2);
  EXPECT_FALSE(f2->Label("txtEnderecoCedente3").Visible);
  // Without an address, the compensation name cell moves to left 8 and drops to top 72, below its
  // label at 61.
  EXPECT_EQ(8, f2->Label("txtNomeCedente3").Left);
  EXPECT_EQ(72, f2->Label("txtNomeCedente3").Top);
  EXPECT_EQ(61, f2->Label("lblNomeCedente3").Top);
  // Correspondent 637 puts six blanks, "CNPJ:" and the unmasked number after the upper-cased name.
  EXPECT_EQ("KEMTO INDÚSTRIA LTDA      CNPJ: 11222333000181", Texto(*f2, "txtNomeCedente3"));
  EXPECT_EQ("Pagável em qualquer banco", Texto(*f2, "txtLocalPagamento3"));  // 409: as stored
  EXPECT_EQ("", Texto(*f2, "txtLinhaDigitavel"));
  EXPECT_FALSE(f2->Label("txtLinhaDigitavel").Visible);
  EXPECT_TRUE(f2->Label("lblReciboSacado").Visible);
  EXPECT_FALSE(f2->Label("lblReciboPagador").Visible);
}

// Bank 756 pads the nosso número to seven digits. rfind with position 0 checks only the prefix, so
// with ImprimirDigitoBoleto "1" the hyphen is pinned but the digit that follows is not.
TEST_F(Preencher, NossoNumeroDigitFollowsTheAccountWhereThePlugInKeepsIt) {
  struct Case {
    const char* imprimir;
    const char* want;
  };
  // Bank 756 prints its nosso número with the digit only when the account asks for it.
  for (const Case& c : {Case{"0", "0000123"}, Case{"1", "0000123-"}}) {
    auto t = Boleto({{"Cedente.ContaBancaria.Banco.Codigo", "756"},
                     {"Cedente.ContaBancaria.ImprimirDigitoBoleto", c.imprimir},
                     {"NossoNumero", "123"},
                     {"Carteira", "1"}});
    auto form = Preenchido(*t);
    EXPECT_EQ(0u, Texto(*form, "txtNossoNumero3").rfind(c.want, 0)) << c.imprimir;
  }
}

// ---- Bank 021 ----

TEST_F(Preencher, Banestes021KeyCellsAndItsRules) {
  // Bank 021 gets its own form. The correspondent, the address and both optional sections are set
  // to show where each of them is printed.
  auto t = Boleto({{"Cedente.ContaBancaria.Banco.Codigo", "021"},
                   {"Cedente.ContaBancaria.CodigoAgencia", "0127"},
                   {"Cedente.ContaBancaria.NumeroConta", "1234567890"},
                   {"Cedente.ContaBancaria.DigitoConta", "1"},
                   {"Cedente.CodigoCedente", "1234567890"},
                   {"Cedente.DigitoCodigoCedente", "1"},
                   {"Cedente.EnderecoCedente", "Rua das Flores, 100"},
                   {"Cedente.ContaBancaria.BancoCorrespondente", "707"},
                   {"NossoNumero", "00012345"},
                   {"Carteira", "11"},
                   {"EspecieDocumento", "edRecibo"},
                   {"ValorCobrado", "0"},
                   {"ValorDesconto", "5"},
                   {"ImprimeComprovanteEntrega", "aSim"},
                   {"ImprimeFichaRegistro", "tSim"}});
  auto form = Preenchido(*t);
  const report::FormReport& f = *form;
  EXPECT_EQ("TBoleto021", f.Name);
  // The barcode's free field is the 25-character ASBACE key. The title stores it, three labels
  // print it after "CHAVE ASBACE: ", and the barcode from position 19 to its end must equal it.
  const std::string chave = GetCampoLivreCodigoBarra(*t);
  ASSERT_EQ(25u, chave.size());
  EXPECT_EQ(chave, t->ChaveASBACE);
  for (const char* c : {"txtChaveASBACE1", "txtChaveASBACE2", "txtChaveASBACE3"})
    EXPECT_EQ("CHAVE ASBACE: " + chave, Texto(f, c)) << c;
  EXPECT_EQ(chave, t->CodigoBarra().Codigo.substr(19));
  for (const char* s : {"Entrega", "", "2", "3"}) {
    // Here the nosso número carries two check digits after a hyphen, in all four sections
    // including the delivery receipt.
    EXPECT_EQ("00012345-52", Texto(f, std::string("txtNossoNumero") + s)) << s;
    EXPECT_EQ("021-3", Texto(f, std::string("txtCodigoBanco") + s)) << s;
  }
  for (const char* s : {"", "2", "3"}) {
    // On this form an edRecibo title still prints "DM", a charged value of 0 prints empty, and the
    // payment place uses font size 8.
    EXPECT_EQ("DM", Texto(f, std::string("txtEspecieDocumento") + s)) << s;
    EXPECT_EQ("", Texto(f, std::string("txtValorCobrado") + s)) << s;
    EXPECT_EQ(8, f.Label(std::string("txtLocalPagamento") + s).Font.Size) << s;
  }
  // No bank-name labels, no QR images: the bank's logo in each section.
  EXPECT_EQ(nullptr, f.Find("txtNomeBanco3"));
  EXPECT_EQ(nullptr, f.Find("ImgQRCode3"));
  EXPECT_FALSE(f.Image("imgNomeBancoBanestes3").Picture.Empty());
  // The address on the receipt and the registration section, never on the compensation one.
  EXPECT_TRUE(f.Label("txtEnderecoCedente").Visible);
  EXPECT_TRUE(f.Label("txtEnderecoCedente2").Visible);
  EXPECT_FALSE(f.Label("txtEnderecoCedente3").Visible);
  // The correspondent changes the name on the registration section only.
  EXPECT_EQ("KEMTO INDÚSTRIA LTDA", Texto(f, "txtNomeCedente"));
  EXPECT_EQ("KEMTO INDÚSTRIA LTDA / BANCO DAYCOVAL S.A", Texto(f, "txtNomeCedente2"));
  EXPECT_EQ("KEMTO INDÚSTRIA LTDA", Texto(f, "txtNomeCedente3"));
  EXPECT_EQ("KEMTO INDÚSTRIA LTDA", Texto(f, "txtNomeCedenteEntrega"));
  // Only the title's instructions without GeraObsevacaoPadraoVariaveis 1.
  EXPECT_EQ("Não receber após o vencimento\n", Linhas(f.Memo("txtInstrucoes3")));
  // The compensation memo has height 95 on this design.
  EXPECT_EQ(95, f.Memo("txtInstrucoes3").Height);
}

// ---- Bank 104 ----

TEST_F(Preencher, Caixa104DigitableLineNoticeAndItsRules) {
  struct Case {
    const char* linha_recibo;
    const char* responsabilidade;
    const char* cabecalho;
    const char* cabecalho_registro;
  };
  // With no BoletoResponsabilidade, the captions name the beneficiary. With "S" they name the
  // guarantor, and only the registration section's caption ends with a period.
  const Case kCases[] = {
      {"0", "", "Instruções (Texto de Responsabilidade do Beneficiário)",
       "Instruções (Texto de Responsabilidade do Beneficiário)"},
      {"1", "S", "Instruções (Texto de Responsabilidade do Sacador/Avalista)",
       "Instruções (Texto de Responsabilidade do Sacador/Avalista.)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.responsabilidade);
    auto t = Boleto({{"Cedente.ContaBancaria.Banco.Codigo", "104"},
                     {"Cedente.ContaBancaria.CodigoAgencia", "1234"},
                     {"Cedente.CodigoCedente", "123456"},
                     {"Cedente.DigitoCodigoCedente", "7"},
                     {"Cedente.LinhaDigitavelRecibPagador", c.linha_recibo},
                     {"Cedente.ContaBancaria.BoletoResponsabilidade", c.responsabilidade},
                     {"Cedente.ContaBancaria.BancoCorrespondente", "637"},
                     {"Cedente.NumeroCPFCGC", "11222333000181"},
                     {"NossoNumero", "14000000000000151"},
                     {"Carteira", "RG"},
                     {"ImprimeComprovanteEntrega", "aSim"},
                     {"ImprimeFichaRegistro", "tSim"}});
    auto form = Preenchido(*t);
    const report::FormReport& f = *form;
    EXPECT_EQ("TBoleto104", f.Name);
    const std::string linha = t->CodigoBarra().LinhaDigitavel();
    // The 104 design prints the digitable line in txtLinhaDigitavel4 and txtLinhaDigitavel3. It
    // has neither the plain receipt label nor a compensation CIP cell, so Find returns null for
    // both.
    EXPECT_EQ(linha, Texto(f, "txtLinhaDigitavel4"));
    EXPECT_EQ(linha, Texto(f, "txtLinhaDigitavel3"));
    EXPECT_EQ(nullptr, f.Find("txtLinhaDigitavel"));
    EXPECT_EQ(nullptr, f.Find("txtCIP3"));
    EXPECT_EQ("SAC CAIXA: 0800 726 0101 (informações, reclamações, sugestões e elogios)",
              f.Memo("QRMemo1").Lines[0]);
    EXPECT_EQ(c.cabecalho, Texto(f, "lblInstrucoes"));
    EXPECT_EQ(c.cabecalho_registro, Texto(f, "lblInstrucoes2"));
    EXPECT_EQ(c.cabecalho, Texto(f, "lblInstrucoes3"));
    for (const char* s : {"Entrega", "", "2", "3"}) {
      EXPECT_EQ("", Texto(f, std::string("txtNomeBanco") + s)) << s;
      EXPECT_FALSE(f.Image(std::string("imgNomeBanco") + s).Picture.Empty()) << s;
      EXPECT_EQ("Local de Pagamento", Texto(f, std::string("lblLocalPagamento") + s)) << s;
      // Each section prints the full nosso número, a hyphen and the title's own DigitoNossoNumero,
      // so the digit is whatever the title computes.
      EXPECT_EQ("14000000000000151-" + t->DigitoNossoNumero(),
                Texto(f, std::string("txtNossoNumero") + s))
          << s;
    }
    EXPECT_EQ("KEMTO INDÚSTRIA LTDA", Texto(f, "txtNomeCedenteEntrega"));
    // Correspondent 637 adds the CNPJ to the registration section's name, while the delivery
    // receipt shows the name alone.
    EXPECT_EQ("KEMTO INDÚSTRIA LTDA      CNPJ: 11222333000181", Texto(f, "txtNomeCedente2"));
    EXPECT_EQ("(+) Mora/Multa/Juros", Texto(f, "lblMoraMulta3"));
    EXPECT_EQ("1234/123456-7", Texto(f, "txtAgenciaCodigoCedente3"));
  }
}

// ---- Bank 399, unregistered ----

TEST_F(Preencher, Hsbc399UnregisteredEmptyCellsAndItsRules) {
  // Bank 399 with CobrancaRegistrada "0" selects TBoletoSemRegistro. That design leaves several
  // standard cells empty and has no CIP or address cells.
  struct Case {
    const char* correspondente;
    const char* nome;
    const char* nome_entrega;
  };
  // Without a correspondent, the name carries the CNPJ in the sections but not on the delivery
  // receipt. With 707, every section and the delivery receipt show " / " and the correspondent.
  const Case kCases[] = {
      {"", "KEMTO INDÚSTRIA LTDA      CNPJ: 11222333000181", "KEMTO INDÚSTRIA LTDA"},
      {"707", "KEMTO INDÚSTRIA LTDA / BANCO DAYCOVAL S.A",
       "KEMTO INDÚSTRIA LTDA / BANCO DAYCOVAL S.A"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.correspondente);
    auto t = Boleto({{"Cedente.ContaBancaria.Banco.Codigo", "399"},
                     {"Cedente.ContaBancaria.CodigoAgencia", "0108"},
                     {"Cedente.ContaBancaria.ImprimirDigitoBoleto", "1"},
                     {"Cedente.ContaBancaria.BancoCorrespondente", c.correspondente},
                     {"Cedente.CodigoCedente", "1234567"},
                     {"Cedente.NumeroCPFCGC", "11222333000181"},
                     {"Cedente.Endereco.Rua", "rua das flores, 100"},
                     {"Cedente.Endereco.Complemento", "13213-000 jundiaí"},
                     {"CobrancaRegistrada", "0"},
                     {"DataJuliana", "1815"},
                     {"Parcela", "1/3"},
                     {"NossoNumero", "0000012345"},
                     {"Carteira", "CNR"},
                     {"ImprimeComprovanteEntrega", "aSim"},
                     {"ImprimeFichaRegistro", "tSim"}});
    auto form = Preenchido(*t);
    const report::FormReport& f = *form;
    EXPECT_EQ("TBoletoSemRegistro", f.Name);
    // This form's title has no leading blank, uses " - " between its parts, and shows the short
    // bank name.
    EXPECT_EQ("Cobrança - NF10 - HSBC - Sacado: Comercial São Jorge", f.ReportTitle);
    for (const char* s : {"", "2", "3"}) {
      SCOPED_TRACE(s);
      const std::string x = s;
      for (const char* vazio :
           {"txtAceite", "txtEspecieDocumento", "txtDataProcessamento", "txtCodigoBaixa"})
        EXPECT_EQ("", Texto(f, vazio + x)) << vazio;
      EXPECT_EQ("0000012345", Texto(f, "txtNossoNumero" + x));  // never with its digit
      // The agency-code cell shows only the beneficiary code, with no agency and no digit, and the
      // currency cell prints "REAL" instead of "R$".
      EXPECT_EQ("1234567", Texto(f, "txtAgenciaCodigoCedente" + x));
      EXPECT_EQ("REAL", Texto(f, "txtEspecieMoeda" + x));
      EXPECT_EQ("1/3", Texto(f, "txtParcela" + x));
      EXPECT_EQ("HSBC", Texto(f, "txtNomeBanco" + x));
      EXPECT_EQ(c.nome, Texto(f, "txtNomeCedente" + x));
      EXPECT_EQ(nullptr, f.Find("txtCIP" + x));
      EXPECT_EQ(nullptr, f.Find("txtEnderecoCedente" + x));
    }
    EXPECT_EQ("14/12/2026", Texto(f, "txtDataProcessamentoEntrega"));
    EXPECT_EQ("REAL", Texto(f, "txtEspecieMoedaEntrega"));
    EXPECT_EQ(c.nome_entrega, Texto(f, "txtNomeCedenteEntrega"));
    // The beneficiary's address lines as stored.
    EXPECT_EQ("rua das flores, 100", Texto(f, "txtCedenteRuaNumeroComplementoBairro"));
    EXPECT_EQ("13213-000 jundiaí", Texto(f, "txtCedenteCEPEstado"));
    EXPECT_EQ("CNR - COBRANÇA NÃO REGISTRADA", Texto(f, "lblCNR"));
    EXPECT_EQ(t->CodigoBarra().LinhaDigitavel(), Texto(f, "txtLinhaDigitavel3"));
  }
}

TEST_F(Preencher, Hsbc399UnregisteredInstructionsAndTheTwoLinesOf320) {
  auto t = Boleto({{"Cedente.ContaBancaria.Banco.Codigo", "399"},
                   {"Cedente.CodigoCedente", "1234567"},
                   {"Cedente.ContaBancaria.BancoCorrespondente", "320"},
                   {"Cedente.RazaoSocial", "Kemto SA"},
                   {"Cedente.NumeroCPFCGC", "1"},
                   {"CobrancaRegistrada", "0"},
                   {"DataJuliana", "1815"},
                   {"NossoNumero", "0000012345"},
                   {"DataProtesto", "01/03/2025"}});
  // Correspondent 320 adds only its name line and its address line here, and the number prints
  // unmasked. Empty address fields keep their separators: "" + ", " + "" + " - " + "" and three
  // blanks give ",  -    ".
  auto form = Preenchido(*t);
  // No standard lines without GeraObsevacaoPadraoVariaveis 1; no "Titulo cedido" line here.
  EXPECT_EQ("Não receber após o vencimento\nKemto SA CNPJ: 1\n,  -    \n",
            Linhas(form->Memo("txtInstrucoes3")));
}

}  // namespace
}  // namespace kb::boleto::testing
