// The 32 bank plug-ins, one golden table: for each title the bank's name, nosso-número digit,
// free field and the five printed texts (kKept: not assigned), derived by hand from the banks'
// rule tables (tests/golden/boleto/bancos_golden.py writes the rule of each bank out on its
// own). The banks' worked examples are among the rows: 341 (digit 8, 1101234567880057123457000,
// 0057/98765-4 and 110/12345678-8), 237, 104, 001 and 021.
#include "boleto/bancos.h"

#include <array>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "boleto/boleto_fixture.h"

namespace kb::boleto {
namespace {

using testing::Erro;

const std::optional<std::string> kKept;

struct Linha {
  const char* banco;
  const char* nome;
  std::vector<std::pair<std::string, std::string>> valores;  // over the base title
  const char* dv;
  const char* livre;
  std::array<std::optional<std::string>, 5> textos;
};

// The short names of the banks' rules.
const std::map<std::string, std::string> kCaminhos = {
    {"ag", "Cedente.ContaBancaria.CodigoAgencia"},
    {"dag", "Cedente.ContaBancaria.DigitoAgencia"},
    {"posto", "Cedente.ContaBancaria.PostoAgencia"},
    {"cc", "Cedente.ContaBancaria.NumeroConta"},
    {"dcc", "Cedente.ContaBancaria.DigitoConta"},
    {"corr", "Cedente.ContaBancaria.BancoCorrespondente"},
    {"agcorr", "Cedente.ContaBancaria.CodigoAgenciaCorrespondente"},
    {"tipoconta", "Cedente.ContaBancaria.TipoConta"},
    {"uso", "Cedente.ContaBancaria.UsoBanco"},
    {"tipocontrato", "Cedente.ContaBancaria.TipoContrato"},
    {"numerocontrato", "Cedente.ContaBancaria.NumeroContrato"},
    {"digitocontrato", "Cedente.ContaBancaria.DigitoContrato"},
    {"imprimirdigito", "Cedente.ContaBancaria.ImprimirDigitoBoleto"},
    {"regrapadrao", "Cedente.ContaBancaria.NossoNumeroRegraPadrao"},
    {"ced", "Cedente.CodigoCedente"},
    {"dced", "Cedente.DigitoCodigoCedente"},
    {"conv", "Cedente.CodigoConvenio"},
    {"empresa", "Cedente.CodigoEmpresaBanco"},
    {"sete", "Cedente.Cedente7posicoes"},
    {"nn", "NossoNumero"},
    {"cart", "Carteira"},
    {"parcela", "Parcela"},
    {"juliana", "DataJuliana"},
    {"registrada", "CobrancaRegistrada"},
    {"impressao", "TipoImpressaoBoleto"},
    {"especie", "EspecieDocumento"},
    {"venc", "DataVencimento"},
};

const std::vector<std::pair<std::string, std::string>> kBase = {
    {"ag", "1234"}, {"dag", "5"},       {"cc", "67890"}, {"dcc", "1"}, {"ced", "4455667"},
    {"dced", "8"},  {"nn", "12345678"}, {"cart", "09"},  {"uso", ""},  {"venc", "10/03/2025"},
};

// clang-format off
const Linha kLinhas[] = {
    // base: ag=1234, dag=5, cc=67890, dcc=1, ced=4455667, dced=8, nn=12345678, cart=09, uso=
    {"001", "Banco do Brasil SA", {{"ced", "12345678"}, {"dced", "9"}, {"nn", "12345670000000001"}, {"cart", "17"}, {"uso", " USO "}, {"conv", "1234567"}},
     "3", "0000001234567000000000117", {"1234-5/12345678-9", "12345670000000001", "17", "DM", "USO"}},
    {"001", "Banco do Brasil SA", {{"nn", "98765432101"}, {"cart", "18"}, {"conv", "123456"}, {"imprimirdigito", "1"}},
     "1", "9876543210112340445566718", {"1234-5/04455667-8", "98765432101-1", "18", "DM", ""}},
    {"004", "BANCO DO NORDESTE", {{"ced", "123"}, {"dced", "4"}, {"nn", "7654321"}, {"cart", "21"}},
     "8", "1234006789017654321821000", {"1234-5/0000123-4", "7654321-8", "21", "DM", ""}},
    {"021", "BANESTES", {{"cc", "1234567890"}, {"ced", "55667788990"}, {"dced", "2"}, {"cart", "11"}},
     "90", "1234567812345678901402131", {"1234/55667788990-2", "12345678-90", "11", "DM", ""}},
    {"021", "BANESTES", {{"cc", "123"}, {"dcc", "4"}, {"nn", "00000017"}, {"cart", "11"}},
     "59", "0000001700000001234402171", {"1234/00004455667-8", "00000017-59", "11", "DM", ""}},
    {"033", "Santander", {{"ced", "02345678"}, {"nn", "123456789012"}, {"cart", "101"}},
     "3", "9234567812345678901230101", {"1234/002345678", "123456789012-3", "101", "DM", ""}},
    {"033", "Santander", {{"ced", "1234567"}, {"nn", "1234567"}, {"cart", "102"}},
     "9", "9123456700000123456790102", {"1234/1234567", "1234567-9", "102", "DM", ""}},
    {"094", "Banco FINAXIS", {{"ced", "123"}, {"nn", "003456789012"}, {"cart", "01"}, {"uso", "abc"}},
     "7", "0000000001233456789012013", {"1234-5/0000123-8", "3456789012-7", "01", "DM", "0000ABC"}},
    {"094", "Banco FINAXIS", {{"ced", "123456789"}, {"nn", "0000000007"}, {"cart", "02"}},
     "7", "0001234567890000000007023", {"1234-5/123456789-8", "0000000007-7", "02", "DM", kKept}},
    {"104", "Caixa Econ. Federal", {{"ced", "123456"}, {"dced", "7"}, {"nn", "14000000000000001"}, {"cart", "SR"}, {"especie", "edDuplicataMercantil"}},
     "4", "1234567000100040000000014", {"1234/123456-7", "14000000000000001-4", "SR", "DM", ""}},
    {"104", "Caixa Econ. Federal", {{"ced", "7654321"}, {"dced", "9"}, {"nn", "24000000000000123"}, {"cart", "1"}, {"sete", "True"}, {"especie", "edWarrant"}},
     "0", "7654321000200040000001234", {"1234/7654321-9", "24000000000000123-0", "1 ", "", ""}},
    {"133", "CRESOL", {{"ced", "12345678"}, {"nn", "123"}, {"cart", "1"}, {"uso", " livre "}},
     "P", "1234010000000012300678900", {"1234-5/12345678-8", "01/00000000123-P", "01", "DM", " livre "}},
    {"212", " Banco Original S/A", {{"nn", "1234567890"}, {"cart", "101"}, {"conv", "7654321"}},
     "5", "1234101765432112345678905", {"01234/044556678", "12345/101/1234567890-5", "101", "DM", ""}},
    {"224", "BANCO FIBRA", {{"nn", "55"}, {"cart", "110"}, {"uso", " u "}, {"conv", "1"}},
     "7", "1234110000000100000000557", {"1234/0044556678", "1234/110/0000000055-7", "110", "DM", " u "}},
    {"237", "BRADESCO S.A.", {{"cc", "0012345"}, {"nn", "00000000001"}},
     "1", "1234090000000000100123450", {"1234-5/4455667-8", "09/00000000001-1", "09", "DM", ""}},
    {"237", "BRADESCO S.A.", {{"nn", "12345678901"}, {"uso", "x"}, {"corr", ""}, {"regrapadrao", "1"}},
     "0", "1234091234567890100678900", {"1234-5/4455667-8", "009/1234/5678901-0", "009", "DM", "000000X"}},
    {"237", "BRADESCO S.A.", {{"nn", "123456789"}, {"corr", "320"}, {"agcorr", "77"}},
     "5", "1234090012345678900678900", {"1234-5/4455667-8", "09/00123456789-5", "09", "DM", ""}},
    // the digit reads the last two digits of the correspondent's agency and the last nine of
    // the nosso número, which the code carries in eleven
    {"237", "BRADESCO S.A.", {{"nn", "12345678901"}, {"corr", "320"}, {"agcorr", "1277"}},
     "5", "1234091234567890100678900", {"1234-5/4455667-8", "09/12345678901-5", "09", "DM", ""}},
    {"237", "BRADESCO S.A.", {{"corr", "422"}},
     "1", "1234092512345678900678900", {"1234-5/4455667-8", "09/25123456789-1", "09", "DM", "CIP130"}},
    {"237", "BRADESCO S.A.", {{"ced", "99"}, {"nn", "55"}, {"corr", "229"}},
     "0", "1234090000000005500000990", {"1234-5/0000099-8", "09/00000000055-0", "09", "DM", ""}},
    {"237", "BRADESCO S.A.", {{"ced", "99"}, {"nn", "55"}, {"uso", " keep "}, {"corr", "707"}},
     "0", "1234090000000005500000990", {"1234-5/0000099-8", "09/00000000055-0", "09", "DM", " keep "}},
    {"237", "BRADESCO S.A.", {{"ced", "99"}, {"nn", "55"}, {"corr", "999"}},
     "0", "1234090000000005500678900", {"1234-5/0000099-8", "09/00000000055-0", "09", "DM", ""}},
    {"246", "ABC do Brasil", {{"nn", "9"}, {"cart", "1"}, {"conv", "12"}},
     "5", "1234001000001200000000095", {"01234/044556678", "12345/001/0000000009-5", "001", "DM", ""}},
    {"274", "Banco BMP", {{"nn", "99999999999"}, {"cart", "22"}},
     "P", "1234229999999999900678900", {"1234-5/4455667-8", "22/99999999999-P", "22", "DM", ""}},
    {"275", "Banco Real S.A.", {{"nn", "003456789012345"}, {"cart", "7"}},
     "7", "1234006789013456789012345", {"1234/0067890-1", "003456789012345-7", "7", "", ""}},
    {"329", "QI SCD", {{"nn", "000056789012345"}, {"cart", "001"}, {"uso", "u"}},
     "0", "1234015678901234500678900", {"1234/4455667-8", "56789012345-0", "001", "DM", "000000U"}},
    {"336", "C6 BANK", {{"ced", "00345678901234"}, {"nn", "1234"}, {"cart", "001"}},
     "8", "3456789012340000001234013", {"1234-5/00345678901234-8", "00100000012348", "001", "DM", ""}},
    {"336", "C6 BANK", {{"nn", "1234"}, {"cart", "001"}, {"impressao", "1"}},
     "8", "0000044556670000001234014", {"1234-5/4455667-8", "00100000012348", "001", "DM", ""}},
    {"341", "Banco Itaú S.A.", {{"ag", "0057"}, {"cc", "12345"}, {"ced", "98765"}, {"dced", "4"}, {"cart", "110"}},
     "8", "1101234567880057123457000", {"0057/98765-4", "110/12345678-8", "110", "DM", ""}},
    {"347", "SUDAMERIS", {{"nn", "123456"}, {"cart", "3"}, {"especie", "edDuplicataServico"}},
     "9", "1234445566730000000123456", {"1234.4455667.3", "0000000123456", "3 ", "08", ""}},
    // the code carries 13 digits of the nosso número, the digit reads the last six
    {"347", "SUDAMERIS", {{"nn", "1234567"}, {"cart", "01"}},
     "9", "1234445566730000001234567", {"1234.4455667.3", "0000001234567", "01", "05", ""}},
    {"356", "Banco Real ABN AMRO", {{"nn", "1234567"}, {"cart", "20"}},
     "9", "1234006789090000001234567", {"1234/0067890-9", "1234567", "20", "DM", ""}},
    {"399", "HSBC", {{"cc", "12345"}, {"dcc", "7"}, {"nn", "1234567890"}},
     "3", "1234567890312341234507001", {"1234/12345-07", "1234567890-3", kKept, "", ""}},
    {"399", "HSBC", {{"cc", "123456"}, {"dcc", "7"}, {"nn", "1234567890"}, {"corr", "637"}},
     "3", "1234567890312341234567001", {"1234/123456-7", "1234567890-3", kKept, "", ""}},
    {"399", "HSBC", {{"cc", "12345"}, {"dcc", "78"}, {"nn", "1234567890"}, {"corr", "637"}},
     "3", "1234567890312341234578001", {"1234/12345-78", "1234567890-3", kKept, "", ""}},
    {"399", "HSBC", {{"ced", "1234567"}, {"nn", "1234567890123456"}, {"registrada", "0"}, {"juliana", "0535"}},
     "5", "1234567123456789012305352", {kKept, kKept, kKept, "", kKept}},
    {"409", "UNIBANCO", {{"ag", "12"}, {"ced", "1234567"}, {"nn", "123456"}, {"cart", "5"}, {"venc", "22/02/2025"}},
     "0", "0425022200125000012345607", {"  12-5/234567-8", "1/00001234560/7", "5  ", "DM", ""}},
    {"422", "Banco Safra", {{"ced", "123"}},
     "9", "7012340006789081234567892", {"01234/00000123-8", "12345678-9", "09", "DM", ""}},
    {"453", "BANCO RURAL", {{"ag", "0234"}, {"nn", "1234567"}, {"uso", "77"}, {"tipoconta", "3"}, {"tipocontrato", "1"}, {"numerocontrato", "2345678"}, {"digitocontrato", "9"}},
     "6", "0234012345678912345676000", {"0234 03.0067890-1", "1234567-6", "CV", "DM", "0000000077"}},
    {"457", "UY3", {{"nn", "42"}, {"cart", "9"}},
     "9", "1234090000000004200678900", {"1234-5/4455667-8", "09/00000000042-9", "09", "DM", ""}},
    {"479", "Bank Boston", {{"ag", "12"}, {"ced", "345"}, {"cart", "7"}, {"uso", "z"}},
     "9", "0000003450000001234567898", {"12/345", "      12345678-9", "7  ", "DM", "z"}},
    // the code carries 14 digits of the nosso número, the digit reads the last eight
    {"479", "Bank Boston", {{"ag", "12"}, {"ced", "345"}, {"nn", "71234567890123"}, {"cart", "7"}},
     "6", "0000003457123456789012368", {"12/345", "71234567890123-6", "7  ", "DM", ""}},
    {"594", "ASA SCD.", {{"nn", "003456789012"}, {"cart", "5"}, {"conv", "1234567"}},
     "8", "1234005123456734567890128", {"1234/4455667-8", "03456789012-8", "005", "DM", kKept}},
    {"604", "BANCO INDUSTRIAL DO BRASIL", {{"nn", "77"}, {"cart", "5"}},
     "3", "1234005000000000000000773", {"12345/044556678", "12345/005/0000000077-3", "005", "DM", ""}},
    {"643", "Banco Pine S/A", {{"nn", "77"}, {"cart", "5"}, {"uso", "raw "}},
     "3", "1234005000000000000000773", {"1234/4455667", "1234/005/00000000773", "005", "DM", "raw "}},
    {"653", "Banco Indusval S. A. - Voiter", {{"cart", "1"}, {"empresa", "87654321"}},
     "2", "3000012345678876543210000", {"1234/004455667-8", "12345678", "001", "DM", ""}},
    {"707", "DAYCOVAL", {{"nn", "77"}, {"cart", "5"}},
     "3", "1234005000000000000000773", {"1234-5/4455667-8", "12345/005/0000000077-3", "005", "DM", ""}},
    {"745", "CITIBANK", {{"nn", "12345678901"}, {"cart", "100"}, {"conv", " 12345 "}, {"especie", "edDuplicataMercantialIndicacao"}},
     "0", "3100000012345123456789010", {"1234/000012345", "2345678901-0", kKept, "DMI", ""}},
    {"745", "CITIBANK", {{"nn", "1"}, {"cart", "100"}, {"conv", "9"}},
     "9", "3100000000009000000000019", {"1234/000000009", "0000000001-9", kKept, kKept, ""}},
    {"748", "SICREDI", {{"ced", "12345"}, {"nn", "25200001"}, {"cart", "1"}, {"uso", "xy"}, {"posto", "02"}},
     "8", "1125200001812340212345100", {"1234.02.12345", "25/200001-8", "001", "DM", "00000XY"}},
    {"748", "SICREDI", {{"cc", "98765"}, {"ced", "0"}, {"nn", "25200001"}, {"cart", "1"}, {"posto", "02"}, {"registrada", "0"}},
     "7", "3125200001712340298765102", {"1234.02.00000", "25/200001-7", "001", "DM", kKept}},
    {"756", "SICOOB", {{"ag", "3069"}, {"ced", "0000123"}, {"dced", "4"}, {"nn", "1"}, {"cart", "1"}, {"parcela", "1"}},
     "0", "1306901000123400000010001", {"3069/0001234", "0000001", "1", "DM", ""}},
    {"756", "SICOOB", {{"ag", "3069"}, {"ced", "123"}, {"dced", "4"}, {"nn", "12"}, {"cart", "1"}, {"parcela", "003"}, {"imprimirdigito", "1"}},
     "1", "1306901000123400000121003", {"3069/0001234", "0000012-1", "1", "DM", ""}},
};
// clang-format on

std::unique_ptr<TkbTitulo> TituloDa(const Linha& linha) {
  auto t = testing::Titulo({});
  t->Cedente.ContaBancaria.Banco.SetCodigo(linha.banco);
  t->ValorDocumento = Currency::FromText("1234,56");
  for (const auto* valores : {&kBase, &linha.valores})
    for (const auto& [nome, valor] : *valores)
      ProcurarPropriedade(kCaminhos.at(nome))->Escrever(*t, valor);
  return t;
}

TEST(Bancos, EveryBankByItsRules) {
  Clock::SetFixed(EncodeDate(2025, 6, 1));  // bank 237 with correspondent 422 prints the year
  std::set<std::string> vistos;
  for (const Linha& linha : kLinhas) {
    auto t = TituloDa(linha);
    SCOPED_TRACE(std::string(linha.banco) + " nn " + t->NossoNumero);
    vistos.insert(linha.banco);
    EXPECT_EQ(linha.nome, t->Cedente.ContaBancaria.Banco.Nome());
    EXPECT_EQ(linha.dv, t->CalcularDigitoNossoNumero());
    EXPECT_EQ(linha.livre, GetCampoLivreCodigoBarra(*t));
    CamposBoleto campos;
    EXPECT_TRUE(FormatarBoleto(*t, campos));
    EXPECT_EQ(linha.textos[0], campos.AgenciaCodigoCedente);
    EXPECT_EQ(linha.textos[1], campos.NossoNumero);
    EXPECT_EQ(linha.textos[2], campos.Carteira);
    EXPECT_EQ(linha.textos[3], campos.EspecieDocumento);
    EXPECT_EQ(linha.textos[4], campos.UsoBanco);
    // The free field fills positions 20 to 44 of the barcode.
    const TkbCobCodBar barra = t->CodigoBarra();
    ASSERT_EQ(44u, barra.Codigo.size());
    EXPECT_EQ(std::string(linha.banco) + "9", barra.Codigo.substr(0, 4));
    EXPECT_EQ(linha.livre, barra.Codigo.substr(19));
    EXPECT_EQ(54u, barra.LinhaDigitavel().size());
    std::string linha_do_texto;
    LinhaDigitavelEm(linha_do_texto, barra.Codigo);
    EXPECT_EQ(linha_do_texto, barra.LinhaDigitavel());
  }
  Clock::Reset();
  EXPECT_EQ(32u, vistos.size());
}

// A number longer than its field keeps its value only when the characters past the field are
// zeros: leading zeros give the code of the number without them; any other digit refuses the
// title, naming the field and where it goes in the code, whether the field goes straight into
// the code or first into a check digit's input (which runs before it in some banks).
TEST(Bancos, ANumberPastItsFieldRefusesTheTitleInEveryBank) {
  Clock::SetFixed(EncodeDate(2025, 6, 1));
  std::set<std::string> vistos;
  for (const Linha& linha : kLinhas) {
    if (!vistos.insert(linha.banco).second) continue;  // a row a bank
    auto t = TituloDa(linha);
    const std::string nn = t->NossoNumero;
    SCOPED_TRACE(std::string(linha.banco) + " nn " + nn);
    t->NossoNumero = "000000" + nn;
    EXPECT_EQ(linha.dv, t->CalcularDigitoNossoNumero());
    EXPECT_EQ(linha.livre, GetCampoLivreCodigoBarra(*t));
    EXPECT_EQ(linha.livre, t->CodigoBarra().Codigo.substr(19));

    t->NossoNumero = "1" + std::string(24, '0');  // past every bank's field
    const std::string recusa = Erro([&] { t->CodigoBarra(); });
    EXPECT_EQ(0u, recusa.rfind("Título recusado no código de barras - Nosso número: " +
                                   t->NossoNumero + " / Seu número:  - NossoNumero (0",
                               0))
        << recusa;
    EXPECT_NE(std::string::npos, recusa.find("): '")) << recusa;
    EXPECT_EQ(recusa, Erro([&] { GetCampoLivreCodigoBarra(*t); }));
    // The title's digit is refused as its code is: one answer for the title.
    EXPECT_EQ(recusa, Erro([&] { t->CalcularDigitoNossoNumero(); }));
    // The printed texts keep cutting it.
    CamposBoleto campos;
    EXPECT_TRUE(FormatarBoleto(*t, campos));
  }
  Clock::Reset();
  EXPECT_EQ(32u, vistos.size());
}

TEST(Bancos, ItauNumbersPastTheirFields) {
  const auto itau = [](std::initializer_list<std::pair<std::string, std::string>> mudancas) {
    auto t = testing::Titulo({{"Cedente.ContaBancaria.Banco.Codigo", "341"},
                              {"Cedente.ContaBancaria.CodigoAgencia", "0057"},
                              {"Cedente.ContaBancaria.NumeroConta", "12345"},
                              {"NossoNumero", "12345678"},
                              {"Carteira", "110"},
                              {"SeuNumero", "NF 1"},
                              {"DataVencimento", "10/03/2025"},
                              {"ValorDocumento", "1234,56"}});
    for (const auto& [caminho, valor] : mudancas)
      ProcurarPropriedade(caminho)->Escrever(*t, valor);
    return t;
  };
  const std::string codigo = itau({})->CodigoBarra().Codigo;
  EXPECT_EQ("1101234567880057123457000", codigo.substr(19));
  EXPECT_EQ(codigo, itau({{"NossoNumero", "012345678"}})->CodigoBarra().Codigo);
  EXPECT_EQ(codigo, itau({{"Cedente.ContaBancaria.CodigoAgencia", "00057"},
                          {"Cedente.ContaBancaria.NumeroConta", "0012345"},
                          {"Carteira", "0110"}})
                        ->CodigoBarra()
                        .Codigo);

  // The nosso número goes to positions 23 to 30; the agency and the account go to the digit
  // at 31 before 32 to 35 and 36 to 40, where the refusal finds them.
  auto t = itau({{"NossoNumero", "912345678"}});
  EXPECT_EQ(
      "Título recusado no código de barras - Nosso número: 912345678 / Seu número: NF 1 - "
      "NossoNumero (023-030): '912345678' não cabe nos 8 dígitos do campo",
      Erro([&] { t->CodigoBarra(); }));
  EXPECT_EQ(
      "Título recusado no código de barras - Nosso número: 912345678 / Seu número: NF 1 - "
      "NossoNumero (023-030): '912345678' não cabe nos 8 dígitos do campo",
      Erro([&] { t->CalcularDigitoNossoNumero(); }));
  CamposBoleto campos;  // printed, it is cut as before
  ASSERT_TRUE(FormatarBoleto(*t, campos));
  EXPECT_EQ("110/12345678-8", campos.NossoNumero);
  EXPECT_EQ(
      "Título recusado no código de barras - Nosso número: 12345678 / Seu número: NF 1 - "
      "Cedente.ContaBancaria.CodigoAgencia (032-035): '10057' não cabe nos 4 dígitos do campo",
      Erro([&] { itau({{"Cedente.ContaBancaria.CodigoAgencia", "10057"}})->CodigoBarra(); }));
  EXPECT_EQ(
      "Título recusado no código de barras - Nosso número: 12345678 / Seu número: NF 1 - "
      "Cedente.ContaBancaria.NumeroConta (036-040): '112345' não cabe nos 5 dígitos do campo",
      Erro([&] { itau({{"Cedente.ContaBancaria.NumeroConta", "112345"}})->CodigoBarra(); }));
  // A bank code past three digits is no bank's.
  EXPECT_EQ("Os boletos para o banco 1341 não estão disponíveis",
            Erro([&] { itau({{"Cedente.ContaBancaria.Banco.Codigo", "1341"}})->CodigoBarra(); }));
}

// Bank 104 lays the nosso número out of order: a refusal names the 17 positions it takes.
TEST(Bancos, CaixaNossoNumeroPastItsField) {
  auto t = testing::Titulo({{"Cedente.ContaBancaria.Banco.Codigo", "104"},
                            {"Cedente.CodigoCedente", "123456"},
                            {"Cedente.DigitoCodigoCedente", "7"},
                            {"NossoNumero", "114000000000000001"},
                            {"DataVencimento", "10/03/2025"}});
  EXPECT_EQ(
      "Título recusado no código de barras - Nosso número: 114000000000000001 / Seu número:  - "
      "NossoNumero (027-043): '114000000000000001' não cabe nos 17 dígitos do campo",
      Erro([&] { t->CodigoBarra(); }));
}

// The field a nosso número must fit is the field of the code that carries it: banks 347 and 479
// read a check digit over fewer digits than their code carries, and the number is refused only
// past the code's field, by the code and the digit alike.
TEST(Bancos, TheCodesFieldIsTheOneANossoNumeroMustFit) {
  struct Caso {
    const char* banco;
    const char* nosso_numero;
    const char* recusa;  // empty: coded
  };
  const Caso casos[] = {
      {"347", "1234567", ""},
      {"347", "1234567890123", ""},
      {"347", "12345678901234",
       "NossoNumero (032-044): '12345678901234' não cabe nos 13 dígitos do campo"},
      {"479", "71234567890123", ""},
      {"479", "712345678901234",
       "NossoNumero (029-042): '712345678901234' não cabe nos 14 dígitos do campo"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(std::string(caso.banco) + " nn " + caso.nosso_numero);
    auto t = testing::Titulo({{"Cedente.ContaBancaria.Banco.Codigo", caso.banco},
                              {"Cedente.ContaBancaria.CodigoAgencia", "1234"},
                              {"Cedente.CodigoCedente", "4455667"},
                              {"NossoNumero", caso.nosso_numero},
                              {"Carteira", "01"},
                              {"DataVencimento", "10/03/2025"},
                              {"ValorDocumento", "1234,56"}});
    if (*caso.recusa == 0) {
      const std::string digito = t->CalcularDigitoNossoNumero();
      EXPECT_EQ(1u, digito.size());
      EXPECT_EQ(44u, t->CodigoBarra().Codigo.size());
      CamposBoleto campos;
      ASSERT_TRUE(FormatarBoleto(*t, campos));
      const std::string impresso = campos.NossoNumero.value_or("");
      EXPECT_NE(std::string::npos, impresso.find(caso.nosso_numero)) << impresso;
      continue;
    }
    const std::string recusa = "Título recusado no código de barras - Nosso número: " +
                               std::string(caso.nosso_numero) + " / Seu número:  - " + caso.recusa;
    EXPECT_EQ(recusa, Erro([&] { t->CodigoBarra(); }));
    EXPECT_EQ(recusa, Erro([&] { t->CalcularDigitoNossoNumero(); }));
  }
}

// Bank 237 with correspondent 422 carries the current year: another year, another free field.
TEST(Bancos, BradescoThroughSafraFollowsTheClock) {
  auto t = testing::Titulo({{"Cedente.ContaBancaria.Banco.Codigo", "237"},
                            {"Cedente.ContaBancaria.BancoCorrespondente", "422"},
                            {"Cedente.ContaBancaria.CodigoAgencia", "1234"},
                            {"Cedente.ContaBancaria.NumeroConta", "67890"},
                            {"NossoNumero", "12345678"},
                            {"Carteira", "09"}});
  Clock::SetFixed(EncodeDate(2025, 12, 31));
  const std::string em2025 = GetCampoLivreCodigoBarra(*t);
  Clock::SetFixed(EncodeDate(2026, 1, 1));
  const std::string em2026 = GetCampoLivreCodigoBarra(*t);
  Clock::Reset();
  EXPECT_EQ("25", em2025.substr(6, 2));
  EXPECT_EQ("26", em2026.substr(6, 2));
  EXPECT_EQ(em2025.substr(8), em2026.substr(8));
}

// Bank 409 writes the due date as "yymmdd" after "04", whatever the date: as FormatDateTime
// writes it.
TEST(Bancos, UnibancoDueDateAsFormatDateTimeWritesIt) {
  auto t = testing::Titulo({{"Cedente.ContaBancaria.Banco.Codigo", "409"},
                            {"Cedente.ContaBancaria.CodigoAgencia", "1234"},
                            {"NossoNumero", "123456"}});
  for (const TDateTime data :
       {TDateTime(0), EncodeDate(2025, 2, 22), EncodeDate(2000, 1, 9) + 0.99,
        EncodeDate(1999, 12, 31), EncodeDate(1, 1, 1), EncodeDate(9999, 12, 31),
        TDateTime(-700000), TDateTime(3000000)}) {
    SCOPED_TRACE(data);
    t->DataVencimento = data;
    const std::string esperado = "04" + FormatDateTime("yymmdd", data);
    EXPECT_EQ(esperado, GetCampoLivreCodigoBarra(*t).substr(0, esperado.size()));
  }
}

// Published by bank 399 and called by nothing: the day of the year, then the year's last digit.
TEST(Bancos, DataJulianoOfBank399) {
  EXPECT_EQ(535, banco399::DataJuliano(EncodeDate(2025, 2, 22)));
  EXPECT_EQ(15, banco399::DataJuliano(EncodeDate(2025, 1, 1) + 0.75));
  EXPECT_EQ(3664, banco399::DataJuliano(EncodeDate(2024, 12, 31)));
}

}  // namespace
}  // namespace kb::boleto
