// The collection file report: the file's block, a whole title block, and each conditional line
// with the title's data that shows or hides it.
#include <algorithm>

#include "boleto/cobranca_fixture.h"

namespace kb::boleto {
namespace {

using namespace testing;  // NOLINT

// The report's lines (the plug-ins registered first: the report asks them for bank names).
std::vector<std::string> Linhas(const TkbCobranca& c) {
  // Registering on every call costs nothing: the registry test shows that a second call to
  // RegistrarBancos changes nothing, so each test may build reports in any order.
  RegistrarBancos();
  return c.Relatorio().lines();
}

// Matches a whole line exactly, unlike TemRotulo below, which only checks how a line begins.
bool Tem(const std::vector<std::string>& linhas, const std::string& linha) {
  return std::find(linhas.begin(), linhas.end(), linha) != linhas.end();
}

// Whether any line begins with the label.
bool TemRotulo(const std::vector<std::string>& linhas, const std::string& rotulo) {
  return std::any_of(linhas.begin(), linhas.end(),
                     [&](const std::string& l) { return l.starts_with(rotulo); });
}

// With nothing set, the report is a rule of 80 '=' and a blank line, then the five file fields,
// then a blank line and the rule again. The defaults show as an empty name, number 0, CNAB400,
// Retorno, and the zero date printed as 30/12/1899.
TEST(RelatorioCobranca, AnEmptyCollectionGivesNineLines) {
  TkbCobranca c;
  const std::vector<std::string> esperado = {
      std::string(80, '='),
      "",
      "Nome do arquivo  : ",
      "Número do arquivo: 0",
      "Data do arquivo  : 30/12/1899",
      "Layout do arquivo: CNAB400",
      "Tipo de movimento: Retorno",
      "",
      std::string(80, '='),
  };
  EXPECT_EQ(esperado, Linhas(c));
  c.NomeArquivo = "/tmp/CB0503.REM";
  c.NumeroArquivo = 42;
  // A date with a time part prints the time after it; the default value above printed only the
  // date.
  c.DataArquivo = Dia(5, 3, 2025) + EncodeTime(10, 20, 30);
  c.LayoutArquivo = laCNAB240;
  c.TipoMovimento = tmRemessaTeste;
  // Indices 2 to 6 are the five field lines between the opening rule plus blank line and the
  // closing blank line plus rule.
  const auto l = Linhas(c);
  EXPECT_EQ("Nome do arquivo  : /tmp/CB0503.REM", l[2]);
  EXPECT_EQ("Número do arquivo: 42", l[3]);
  EXPECT_EQ("Data do arquivo  : 05/03/2025 10:20:30", l[4]);
  EXPECT_EQ("Layout do arquivo: CNAB240", l[5]);
  EXPECT_EQ("Tipo de movimento: Remessa - Teste", l[6]);
  const std::pair<TTipoMovimento, const char*> kMovimentos[] = {
      {tmRemessa, "Remessa"}, {tmRetornoTeste, "Retorno - Teste"}, {tmOutro, "Outro"}};
  for (const auto& [m, texto] : kMovimentos) {
    c.TipoMovimento = m;
    EXPECT_EQ(std::string("Tipo de movimento: ") + texto, Linhas(c)[6]);
  }
  c.LayoutArquivo = laOutro;
  EXPECT_EQ("Layout do arquivo: Outro", Linhas(c)[5]);
}

// A title block follows the nine file lines; it ends with a blank line and a rule of 80 '-'. The
// agency " 0057 " is printed trimmed, the beneficiary's 11-digit number gets the CPF mask, and a
// payer of tiOutro is labelled "Inscrição" with its number unmasked.
TEST(RelatorioCobranca, ATitleWithNothingButItsBanks) {
  TkbCobranca c;
  TkbTitulo t;
  t.Cedente.Nome = "Kemto";
  t.Cedente.NumeroCPFCGC = "12345678909";
  t.Cedente.ContaBancaria.Banco.SetCodigo("341");
  t.Cedente.ContaBancaria.CodigoAgencia = " 0057 ";
  t.Cedente.ContaBancaria.NumeroConta = "12345";
  t.Cedente.ContaBancaria.DigitoConta = "6";
  t.Sacado.TipoInscricao = tiOutro;
  t.Sacado.Nome = "Órgão";
  t.Sacado.NumeroCPFCGC = "12345678909";
  c.Titulos.Add(t);
  const auto l = Linhas(c);
  // Skips the nine lines of the file block traced in the test above.
  const std::vector<std::string> bloco(l.begin() + 9, l.end());
  const std::vector<std::string> esperado = {
      "",
      "Tipo ocorrência  : Registrar o título no banco",
      "Valor documento  : 0,00",
      "CEDENTE",
      " Nome / CPF      : Kemto / 123.456.789-09",
      " Banco/Ag./Conta : 341-7 - Banco Itaú S.A. / 0057 / 12345-6",
      "SACADO",
      " Nome / Inscrição: Órgão / 12345678909",
      "",
      std::string(80, '-'),
  };
  EXPECT_EQ(esperado, bloco);
}

TEST(RelatorioCobranca, ConditionalLines) {
  // `com` holds whole lines that must appear; `sem` holds label prefixes that no line may start
  // with, checked through TemRotulo.
  struct Caso {
    const char* nome;
    void (*mudar)(TkbTitulo&);
    std::vector<std::string> com;      // lines that must be there
    std::vector<std::string> sem = {};  // labels that must not
  };
  const Caso kCasos[] = {
      {"a reason", [](TkbTitulo& t) { t.MotivoRejeicaoComando = "A1"; },
       {"Motivo rejeição  : A1"}},
      {"blank texts count as empty",
       [](TkbTitulo& t) {
         // Texts made only of blanks, tabs or CR/LF count as empty, so their lines are left out
         // entirely.
         t.MotivoRejeicaoComando = " \t";
         t.SeuNumero = "   ";
         t.Carteira = "\r\n";
       },
       {}, {"Motivo rejeição", "Seu número", "Carteira"}},
      {"texts written as they stand",
       [](TkbTitulo& t) {
         // Non-blank texts keep their own spaces: " NF 1 " prints after the ": " separator as it
         // stands.
         t.SeuNumero = " NF 1 ";
         t.NumeroDocumento = "DOC";
         t.Carteira = "109";
       },
       {"Seu número       :  NF 1 ", "Número documento : DOC", "Carteira         : 109"}},
      {"nosso número without its digit", [](TkbTitulo& t) { t.NossoNumero = "12345678"; },
       {"Nosso número     : 12345678"}},
      {"nosso número with its digit",
       [](TkbTitulo& t) {
         // With ImprimirDigitoBoleto set, the nosso número is followed by "-" and the digit that
         // bank 341's plug-in computes from the title's data.
         t.NossoNumero = "12345678";
         t.Carteira = "110";
         t.Cedente.ContaBancaria.ImprimirDigitoBoleto = 1;
       },
       {"Nosso número     : 12345678-8"}},
      {"dates",
       [](TkbTitulo& t) {
         // Without a DataCredito, neither credit line appears, even with every other date set.
         t.DataDocumento = Dia(1, 3, 2025);
         t.DataVencimento = Dia(10, 4, 2025);
         t.DataOcorrencia = Dia(11, 4, 2025);
         t.DataAbatimento = Dia(2, 4, 2025);
         t.DataProtesto = Dia(15, 4, 2025);
         t.DataBaixa = Dia(10, 5, 2025);
       },
       {"Data documento   : 01/03/2025", "Data vencimento  : 10/04/2025",
        "Data ocorrência  : 11/04/2025", "Abatimento até   : 02/04/2025",
        "Protestar em     : 15/04/2025", "Baixar em        : 10/05/2025"},
       {"Data crédito", "Valor do crédito"}},
      {"a discount without its date", [](TkbTitulo& t) { t.ValorDesconto = Valor(12'345); },
       {"Valor desconto   : 1,23"}, {"Desconto até", "Vr. desconto/dia"}},
      {"a discount a day until a date",
       [](TkbTitulo& t) {
         // Valor counts ten-thousandths, so 12'350 is 1,235 and prints 1,24, while 12'250 below
         // prints 1,22: a half rounds to the even cent. With a date, the discount appears as a
         // per-day amount up to that date instead of "Valor desconto".
         t.ValorDesconto = Valor(12'350);
         t.DataDesconto = Dia(5, 4, 2025);
       },
       {"Desconto até     : 05/04/2025", "Vr. desconto/dia : 1,24"}, {"Valor desconto"}},
      {"a discount date without a discount", [](TkbTitulo& t) { t.DataDesconto = Dia(5, 4, 2025); },
       {}, {"Desconto até", "Valor desconto"}},
      {"interest without its date", [](TkbTitulo& t) { t.ValorMoraJuros = Valor(12'250); },
       {"Valor mora/juros : 1,22"}, {"Juros a partir de", "Valor juros/dia"}},
      {"interest a day from a date",
       [](TkbTitulo& t) {
         // 123.456,789 prints as 123.456,79, with a dot every three integer digits and a comma
         // before the cents.
         t.ValorMoraJuros = Valor(1'234'567'890);
         t.DataMoraJuros = Dia(11, 4, 2025);
       },
       {"Juros a partir de: 11/04/2025", "Valor juros/dia  : 123.456,79"}, {"Valor mora/juros"}},
      {"amounts above 0 only",
       [](TkbTitulo& t) {
         // An amount of zero or below is left out, so the negative expense has no line;
         // ValorOutrosCreditos is labelled "Outros acréscimos".
         t.ValorDespesaCobranca = Valor(-10'000);
         t.ValorAbatimento = Valor(20'000);
         t.ValorOutrosCreditos = Valor(30'000);
         t.ValorIOF = Valor(100);
       },
       {"Valor abatimento : 2,00", "Outros acréscimos: 3,00", "Valor IOF        : 0,01"},
       {"Despesa cobrança"}},
      {"the beneficiary's code", [](TkbTitulo& t) { t.Cedente.DigitoCodigoCedente = " 4 "; },
       {" Código cedente  : -4"}},
      {"a company with an address",
       [](TkbTitulo& t) {
         // A legal person gets the CNPJ label and mask. The address joins its fields with " - ",
         // and the 8-digit CEP becomes 11010-000.
         t.Sacado.TipoInscricao = tiPessoaJuridica;
         t.Sacado.Nome = "ABC";
         t.Sacado.NumeroCPFCGC = "12345678000195";
         t.Sacado.Endereco.Rua = "Rua A";
         t.Sacado.Endereco.Numero = "1";
         t.Sacado.Endereco.Bairro = "Centro";
         t.Sacado.Endereco.Cidade = "Santos";
         t.Sacado.Endereco.Estado = "SP";
         t.Sacado.Endereco.CEP = "11010000";
       },
       {" Nome / CNPJ     : ABC / 12.345.678/0001-95",
        " Endereço        : Rua A 1  - Centro - Santos - SP - 11010-000"}},
      {"an address of a postal code only", [](TkbTitulo& t) { t.Cedente.Endereco.CEP = "1234"; },
       {" Endereço        :    -  -  -  - 1234 -   "}},
      {"the payer's bank",
       [](TkbTitulo& t) {
         // Setting the payer's bank code adds a bank line for the payer; its empty agency and
         // account digit leave their separators with nothing between them.
         t.Sacado.ContaBancaria.Banco.SetCodigo("104");
         t.Sacado.ContaBancaria.NumeroConta = "99";
       },
       {" Banco/Ag./Conta : 104-0 - Caixa Econ. Federal /  / 99-"}},
      {"occurrences without a text of their own",
       [](TkbTitulo& t) { t.TipoOcorrencia = toRemessaAlterarNumeroControle; },
       {"Tipo ocorrência  : Outra ocorrência não identificada"}},
      {"a return occurrence", [](TkbTitulo& t) { t.TipoOcorrencia = toRetornoOutrasOcorrencias; },
       {"Tipo ocorrência  : Outra ocorrência de retorno"}},
  };
  // Each case starts from a fresh collection with bank 341, so the bank line always resolves and
  // each case's lines are checked in isolation.
  for (const Caso& caso : kCasos) {
    SCOPED_TRACE(caso.nome);
    TkbCobranca c;
    TkbTitulo t;
    t.Cedente.ContaBancaria.Banco.SetCodigo("341");
    t.Cedente.ContaBancaria.CodigoAgencia = "0057";
    t.Cedente.ContaBancaria.NumeroConta = "12345";
    c.Titulos.Add(t);
    caso.mudar(c.Titulos[0]);  // on the entry: Add's copy leaves ImprimirDigitoBoleto out
    const auto l = Linhas(c);
    for (const std::string& linha : caso.com) EXPECT_TRUE(Tem(l, linha)) << linha;
    for (const std::string& rotulo : caso.sem) EXPECT_FALSE(TemRotulo(l, rotulo)) << rotulo;
  }
}

// Valor do crédito is the document amount minus collection expense plus interest; IOF is not part
// of it. Here: 100 - 2,50 + 1 = 98,50.
TEST(RelatorioCobranca, TheCreditOfAPaidTitle) {
  TkbCobranca c;
  TkbTitulo t;
  t.DataCredito = Dia(17, 3, 2025);
  t.ValorDocumento = Valor(1'000'000);
  t.ValorDespesaCobranca = Valor(25'000);
  t.ValorMoraJuros = Valor(10'000);
  t.ValorIOF = Valor(5'000);  // not in the credit
  c.Titulos.Add(t);
  auto l = Linhas(c);
  EXPECT_TRUE(Tem(l, "Data crédito     : 17/03/2025"));
  EXPECT_TRUE(Tem(l, "Valor do crédito : 98,50"));

  // Every part: 100 - 2,50 - 3 - 4 + 1 + 5 - 0,25; a credit below zero keeps its sign.
  c.Titulos[0].ValorAbatimento = Valor(30'000);
  c.Titulos[0].ValorDesconto = Valor(40'000);
  c.Titulos[0].ValorOutrosCreditos = Valor(50'000);
  c.Titulos[0].ValorOutrasDespesas = Valor(2'500);
  EXPECT_TRUE(Tem(Linhas(c), "Valor do crédito : 96,25"));
  c.Titulos[0].ValorDocumento = {};
  EXPECT_TRUE(Tem(Linhas(c), "Valor do crédito : -3,75"));
}

// All instruction lines come out as a single report entry, each line ending in CR LF, placed right
// after the label line and followed by a blank line.
TEST(RelatorioCobranca, InstructionsAsOneEntryAndPlugInFailures) {
  TkbCobranca c;
  TkbTitulo t;
  t.Instrucoes.Add("Não receber após o vencimento");
  t.Instrucoes.Add("Multa de 2%");
  c.Titulos.Add(t);
  const auto l = Linhas(c);
  const auto at = std::find(l.begin(), l.end(), "<INSTRUÇÕES>     :");
  ASSERT_NE(l.end(), at);
  EXPECT_EQ("Não receber após o vencimento\r\nMulta de 2%\r\n", *(at + 1));
  EXPECT_EQ("", *(at + 2));

  // A bank code without a plug-in: the report fails with the bank's message.
  RegistrarBancos();
  // The payer's bank is looked up while the report is built, so an unregistered code aborts
  // Relatorio with the same message that Banco.Nome() gives.
  c.Titulos[0].Sacado.ContaBancaria.Banco.SetCodigo("999");
  EXPECT_EQ("O banco 999 não está disponível", Erro([&] { c.Relatorio(); }));
}

}  // namespace
}  // namespace kb::boleto
