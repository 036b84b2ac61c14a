// The barcode of a title, its digitable line, its bars and its image.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "boleto/boleto_fixture.h"
#include "platform/image/bitmap.h"

namespace kb::boleto {
namespace {

using testing::Erro;
using testing::Titulo;

// The worked example of bank 341, agency 0057, account 12345, carteira 110, nosso número 12345678,
// due on 2025-02-22, 1,00.
std::unique_ptr<TkbTitulo> Itau() {
  return Titulo({{"Cedente.ContaBancaria.Banco.Codigo", "341"},
                 {"Cedente.ContaBancaria.CodigoAgencia", "0057"},
                 {"Cedente.ContaBancaria.NumeroConta", "12345"},
                 {"Carteira", "110"},
                 {"NossoNumero", "12345678"},
                 {"DataVencimento", "22/02/2025"},
                 {"ValorDocumento", "1,00"}});
}

TEST(CodigoBarras, TheItauExample) {
  auto t = Itau();
  const TkbCobCodBar barra = t->CodigoBarra();
  EXPECT_EQ("34193100000000001001101234567880057123457000", barra.Codigo);
  EXPECT_EQ("34191.10121 34567.880058 71234.570001 3 10000000000100", barra.LinhaDigitavel());
  // Each read is a new object.
  EXPECT_EQ(barra.Codigo, t->CodigoBarra().Codigo);
}

TEST(CodigoBarras, DigitableLineOfAPublishedCode) {
  TkbCobCodBar barra;
  barra.Codigo = "00193373700000001000500940144816060680935031";
  EXPECT_EQ("00190.50095 40144.816069 06809.350314 3 37370000000100", barra.LinhaDigitavel());
  barra.Codigo = "0019337370000000100050094014481606068093503X";
  EXPECT_EQ("'X' is not a valid integer value", Erro([&] { barra.LinhaDigitavel(); }));
  // A code of another length is cut as it stands; what lies beyond its end is left out.
  barra.Codigo = "1234567890";
  EXPECT_EQ("12344. 0. 0. 5 67890", barra.LinhaDigitavel());
  barra.Codigo =
      "00193373700000001000500940144816060680935031"
      "9";
  EXPECT_EQ("00190.50095 40144.816069 06809.350314 3 37370000000100", barra.LinhaDigitavel());
  barra.Codigo = "001ç9";
  EXPECT_EQ("'ç' is not a valid integer value", Erro([&] { barra.LinhaDigitavel(); }));
}

// The engine's own code (written as digits) and the same code stored as a text give the same
// line: every digit at every place of a run of codes, so each field's digit meets each weight.
TEST(CodigoBarras, TheEngineCodeAndAStoredCodeGiveTheSameLine) {
  uint64_t semente = 12345;
  for (int vez = 0; vez < 400; ++vez) {
    TkbCobCodBar engine;
    char* c = engine.Codigo.Espaco(44, true);
    for (size_t i = 0; i < 44; ++i) {
      semente = semente * 6364136223846793005ULL + 1442695040888963407ULL;
      c[i] = static_cast<char>('0' + (i == static_cast<size_t>(vez % 44)
                                          ? vez / 44 % 10
                                          : static_cast<int>(semente >> 33) % 10));
    }
    TkbCobCodBar stored;
    stored.Codigo = engine.Codigo.view();
    ASSERT_FALSE(stored.Codigo.SoDigitos());
    SCOPED_TRACE(stored.Codigo.str());
    std::string geral;
    LinhaDigitavelEm(geral, stored.Codigo);
    EXPECT_EQ(geral, engine.LinhaDigitavel());
    EXPECT_EQ(geral, stored.LinhaDigitavel());
  }
}

// The code is kept inside the object up to its 44 digits and on the heap beyond: either way it
// reads, copies and compares as the text stored, also when it is stored from a part of itself.
TEST(CodigoBarras, ACodeOfAnyLengthReadsAsStored) {
  TkbCobCodBar barra;
  EXPECT_EQ("", barra.Codigo);
  const std::string longo = "00193373700000001000500940144816060680935031" "12345";
  barra.Codigo = longo;
  EXPECT_EQ(longo, barra.Codigo);
  const TkbCobCodBar copia = barra;
  EXPECT_EQ(longo, copia.Codigo.str());
  barra.Codigo = barra.Codigo.view().substr(1, 44);  // from the heap into the object
  EXPECT_EQ(longo.substr(1, 44), barra.Codigo);
  barra.Codigo = barra.Codigo.view().substr(2);  // overlapping itself
  EXPECT_EQ(longo.substr(3, 42), barra.Codigo);
  EXPECT_EQ(longo, copia.Codigo);
  EXPECT_EQ(longo.substr(3, 42) + "\n", barra.Codigo + "\n");
  // A title's code stored over with a non-digit is read as stored.
  TkbCobCodBar daqui = Itau()->CodigoBarra();
  daqui.Codigo = "0019337370000000100050094014481606068093503X";
  EXPECT_EQ("'X' is not a valid integer value", Erro([&] { daqui.LinhaDigitavel(); }));
}

TEST(CodigoBarras, AmountInCentsRoundsHalfToEven) {
  struct Case {
    const char* valor;
    const char* centavos;
  };
  const Case kCases[] = {
      {"0,125", "0000000012"},        {"0,135", "0000000014"},  {"0,1251", "0000000013"},
      {"0,0049", "0000000000"},       {"1234,5", "0000123450"}, {"99.999.999,99", "9999999999"},
      {"99999999,994", "9999999999"}, {"0,01", "0000000001"},   {"12.345.678,90", "1234567890"},
      {"1.000.000,00", "0100000000"},  {"90.807.060,54", "9080706054"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.valor);
    auto t = Itau();
    t->ValorDocumento = Currency::FromText(c.valor);
    EXPECT_EQ(c.centavos, t->CodigoBarra().Codigo.substr(9, 10));
  }
}

TEST(CodigoBarras, DueDateFactorInFourDigits) {
  struct Case {
    TDateTime data;
    const char* fator;
  };
  const Case kCases[] = {
      {EncodeDate(1997, 10, 7), "0000"},  {EncodeDate(1997, 10, 16), "0009"},
      {EncodeDate(1998, 1, 15), "0100"},  {EncodeDate(2025, 2, 21), "9999"},
      {EncodeDate(2025, 2, 22), "1000"},  {EncodeDate(2025, 3, 15), "1021"},
      {EncodeDate(2049, 10, 13), "9999"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.fator);
    auto t = Itau();
    t->DataVencimento = c.data;
    EXPECT_EQ(c.fator, t->CodigoBarra().Codigo.substr(5, 4));
  }
}

TEST(CodigoBarras, ACodeThatCannotHave44DigitsIsRefused) {
  auto t = Itau();
  t->ValorDocumento = Currency::FromText("100.000.000,00");
  EXPECT_EQ(
      "O valor 100.000.000,00 do título de nosso número 12345678 não cabe no código de barras, "
      "que aceita até 99.999.999,99",
      Erro([&] { t->CodigoBarra(); }));
  t->ValorDocumento = Currency::FromText("99999999,995");  // rounds to 100.000.000,00
  EXPECT_NE("", Erro([&] { t->CodigoBarra(); }));

  // No due date: a factor of five digits would be cut to a due date the title does not have.
  t = Itau();
  t->DataVencimento = 0;
  EXPECT_EQ(
      "O vencimento 30/12/1899 do título de nosso número 12345678 não cabe no código de "
      "barras (fator de vencimento -35710)",
      Erro([&] { t->CodigoBarra(); }));
  t->DataVencimento = EncodeDate(2050, 1, 1);  // factor 10000 and more
  EXPECT_NE("", Erro([&] { t->CodigoBarra(); }));

  // Bank 399 with correspondent 637 and an account digit of three characters.
  t = Titulo({{"Cedente.ContaBancaria.Banco.Codigo", "399"},
              {"Cedente.ContaBancaria.BancoCorrespondente", "637"},
              {"Cedente.ContaBancaria.NumeroConta", "12345"},
              {"Cedente.ContaBancaria.DigitoConta", "789"},
              {"NossoNumero", "1234567890"},
              {"DataVencimento", "22/02/2025"}});
  EXPECT_EQ(26u, GetCampoLivreCodigoBarra(*t).size());
  EXPECT_EQ(
      "O campo livre do banco 399 para o título de nosso número 1234567890 tem 26 caracteres, "
      "e o código de barras precisa de 25",
      Erro([&] { t->CodigoBarra(); }));
  t->Cedente.ContaBancaria.DigitoConta = "78";  // two characters make 25 again
  EXPECT_EQ(44u, t->CodigoBarra().Codigo.size());
}

TEST(CodigoBarras, NonDigitsReachTheGeneralCheckDigit) {
  auto t = Itau();
  t->ValorDocumento = Currency::FromText("-1,00");
  EXPECT_EQ("'-' is not a valid integer value", Erro([&] { t->CodigoBarra(); }));
  t = Itau();
  t->DataVencimento = EncodeDate(1997, 10, 1);  // factor -6, fitted as 00-6
  EXPECT_EQ("'-' is not a valid integer value", Erro([&] { t->CodigoBarra(); }));
  // Bank 756 gives the digit "." for the nosso número ".".
  t = Titulo({{"Cedente.ContaBancaria.Banco.Codigo", "756"},
              {"NossoNumero", "."},
              {"DataVencimento", "22/02/2025"}});
  EXPECT_EQ(".", t->CalcularDigitoNossoNumero());
  EXPECT_EQ("'.' is not a valid integer value", Erro([&] { t->CodigoBarra(); }));
}

TEST(CodigoBarras, ChaveAsbaceAndBank229) {
  auto t = Titulo({{"Cedente.ContaBancaria.Banco.Codigo", "21"},
                   {"Cedente.ContaBancaria.NumeroConta", "1234567890"},
                   {"Cedente.ContaBancaria.DigitoConta", "1"},
                   {"NossoNumero", "12345678"},
                   {"DataVencimento", "22/02/2025"}});
  const std::string codigo = t->CodigoBarra().Codigo;
  EXPECT_EQ("1234567812345678901402131", t->ChaveASBACE);
  EXPECT_EQ("021", codigo.substr(0, 3));
  EXPECT_EQ(t->ChaveASBACE, codigo.substr(19));

  auto itau = Itau();
  itau->ChaveASBACE = "old";
  itau->CodigoBarra();
  EXPECT_EQ("", itau->ChaveASBACE);
  // A failing lookup leaves it as it was.
  itau->ChaveASBACE = "old";
  itau->Cedente.ContaBancaria.Banco.SetCodigo("999");
  EXPECT_NE("", Erro([&] { itau->CodigoBarra(); }));
  EXPECT_EQ("old", itau->ChaveASBACE);

  // 229 is computed by 237, and its code says 237.
  auto bradesco = Titulo({{"Cedente.ContaBancaria.Banco.Codigo", "229"},
                          {"Cedente.ContaBancaria.CodigoAgencia", "1234"},
                          {"Cedente.ContaBancaria.NumeroConta", "0012345"},
                          {"Carteira", "09"},
                          {"NossoNumero", "00000000001"},
                          {"DataVencimento", "22/02/2025"}});
  const std::string c237 = bradesco->CodigoBarra().Codigo;
  EXPECT_EQ("2379", c237.substr(0, 4));
  EXPECT_EQ("1234090000000000100123450", c237.substr(19));
  EXPECT_EQ("1", bradesco->CalcularDigitoNossoNumero());
}

TEST(CodigoBarras, BarPatterns) {
  struct Case {
    const char* codigo;
    const char* padrao;
  };
  const Case kCases[] = {
      {"", "0000100"},
      {"12",
       "0000"
       "1001000011"
       "100"},  // 1 = 10001 as bars, 2 = 01001 as spaces
      {"2",
       "0000"
       "0001101001"
       "100"},  // odd length: a 0 in front
      {"1A", "Erro"},
      {"12 ", "Erro"},
      {"1é", "Erro"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.codigo);
    EXPECT_EQ(c.padrao, GerarBarras(c.codigo));
  }
  // 43 digits: the pattern of a 0 in front.
  EXPECT_EQ(GerarBarras("0" + std::string(43, '7')), GerarBarras(std::string(43, '7')));
}

TEST(CodigoBarras, BarImage) {
  TkbCobCodBar barra;
  ImagemCodBar vazia = barra.Imagem();
  EXPECT_EQ(9, vazia.Bitmap.Width());  // 0000 100: six narrow, one wide
  EXPECT_EQ(50, vazia.Bitmap.Height());
  EXPECT_EQ("", vazia.Texto);
  // Bars black, spaces white, a wide element three pixels: 1 0 1 0 | 111 0 1.
  const char* kColunas = "101011101";
  for (int x = 0; x < 9; ++x)
    for (int y : {0, 49}) EXPECT_EQ(kColunas[x] == '1', vazia.Bitmap.IsBlack(x, y)) << x;

  barra.Codigo = "12X";
  ImagemCodBar erro = barra.Imagem();
  EXPECT_EQ(0, erro.Bitmap.Width());
  EXPECT_EQ("Erro", erro.Texto);
}

// The 341 example's image as PNG with a white margin reads back as its 44 digits.
TEST(CodigoBarras, PngDecodesToTheCode) {
  auto t = Itau();
  const TkbCobCodBar barra = t->CodigoBarra();
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kb_boleto_" + std::to_string(::getpid()) + ".png");
  image::WritePng(barra.Imagem().Bitmap.WithMargin(10), path.string());
  const std::string command = "zbarimg --quiet --raw '" + path.string() + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(nullptr, pipe);
  std::string lido;
  char buf[128];
  while (std::fgets(buf, sizeof buf, pipe)) lido += buf;
  const int status = ::pclose(pipe);
  std::filesystem::remove(path);
  ASSERT_EQ(0, status)
      << "zbarimg (Debian zbar-tools, scripts/install-deps) did not read the image";
  EXPECT_EQ(barra.Codigo + "\n", lido);
}

}  // namespace
}  // namespace kb::boleto
