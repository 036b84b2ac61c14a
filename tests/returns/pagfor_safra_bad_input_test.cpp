// Bad input given to the Pag-For and Safra readers: each ends as the readers' rules say, with
// the rows of the sound lines, a message that names what was wrong, no crash, and nothing
// written to the items.
#include <gtest/gtest.h>

#include <functional>

#include "frame/data_module.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "returns/pagfor_safra_fixture.h"

namespace kb::returns::testing {
namespace {

using BadInputTest = PagForSafraReaderTest;

enum class Outcome {
  Rows,         // the run ends; the message, if any, is the closing warning
  InOutError,   // the file cannot be read
  ConvertError, // the run ends with the conversion error
  Refused,      // the warning, then the silent abort
};

TEST_F(BadInputTest, EachReaderEndsAsItsRulesSayAndKeepsTheSoundRows) {
  const std::string cnab240 = Fixture("cnab240.ret");
  // Positions count characters (the supplier's name has accents).
  auto put = [](std::string line, int pos, const std::string& text) {
    std::u32string chars = ToU32(line);
    chars.replace(pos - 1, text.size(), ToU32(text));
    return FromU32(chars);
  };
  const std::string pagfor_bad_amount = put(PagForLine("D102", "01", {"BW"}), 195, "0000X100");
  const std::string safra_bad_amount = put(SafraLine("102", "00"), 218, "00000000X0050");
  struct Case {
    const char* name;
    Reader reader;
    std::function<std::string()> file;
    Outcome outcome;
    std::string message;  // of the error, or the warning shown
    std::vector<std::string> rows;  // NUMERO_PAGAMENTO of the rows left
  };
  const std::string long_line(70000, '1');
  const std::vector<Case> cases = {
      {"Pag-For, missing file", &ProcessarRetornoBradesco, [&] { return Fixture("none.ret"); },
       Outcome::InOutError, "", {}},
      {"Safra, missing file", &ProcessarRetornoSafra, [&] { return Fixture("none.ret"); },
       Outcome::InOutError, "", {}},
      {"Pag-For, a header without the file kind", &ProcessarRetornoBradesco,
       [&] { return WriteFile({PagForHeader(" "), PagForLine("D101", "01", {"BW"}), PagForTrailer()}, "v.ret"); },
       Outcome::ConvertError, "posição 068 (tipo do arquivo): '' não é um número válido", {}},
      // Another bank's CNAB 240 file is refused by name before any row is read.
      {"Pag-For, CNAB 240 file", &ProcessarRetornoBradesco, [&] { return cnab240; },
       Outcome::Refused,
       "Atenção! Este arquivo de retorno é do banco 001 e o retorno escolhido é o do banco 237! "
       "Nenhum registro foi lido.",
       {}},
      {"Safra, CNAB 240 file", &ProcessarRetornoSafra, [&] { return cnab240; },
       Outcome::Refused,
       "Atenção! Este arquivo de retorno é do banco 001 e o retorno escolhido é o do banco 422! "
       "Nenhum registro foi lido.",
       {}},
      // A header of the return's form must name the bank where Safra's layout names it.
      {"Safra, header naming no bank (Unibanco's layout)", &ProcessarRetornoSafra,
       [&] {
         return WriteFile({put(SafraHeader(), 67, "409UNIBANCO    "), SafraLine("101", "00"),
                           SafraTrailer()},
                          "u.ret");
       },
       Outcome::Refused,
       "Atenção! O arquivo não é um arquivo de retorno do banco 422: o cabeçalho não traz o "
       "código do banco nas posições 077-079!",
       {}},
      {"Pag-For, line without end", &ProcessarRetornoBradesco,
       [&] { return WriteFile({PagForHeader("0"), long_line, PagForTrailer()}, "l.ret"); },
       Outcome::Refused, "Atenção! O arquivo não é um arquivo de retorno!", {}},
      {"Safra, line without end", &ProcessarRetornoSafra,
       [&] { return WriteFile({SafraHeader(), long_line, SafraTrailer()}, "l.ret"); },
       Outcome::Refused, "Atenção! O arquivo não é um arquivo de retorno!", {}},
      {"Pag-For, short line", &ProcessarRetornoBradesco,
       [&] {
         return WriteFile({PagForHeader("0"), PagForLine("D101", "01", {"BW"}),
                           PagForLine("D102", "01", {"BW"}).substr(0, 150),
                           PagForLine("D103", "01", {"BW"}), PagForTrailer()},
                          "s.ret");
       },
       Outcome::Rows,
       "Atenção! 1 registro(s) do arquivo de retorno não puderam ser lidos e ficaram fora do "
       "resultado:\nLinha 3: referência 102: VALOR_DOCUMENTO: ',' não é um valor válido",
       {"101", "103"}},
      {"Safra, short line", &ProcessarRetornoSafra,
       [&] {
         return WriteFile({SafraHeader(), SafraLine("101", "00"),
                           SafraLine("102", "00").substr(0, 150), SafraLine("103", "00"),
                           SafraTrailer()},
                          "s.ret");
       },
       Outcome::Rows,
       "Atenção! 1 registro(s) do arquivo de retorno não puderam ser lidos e ficaram fora do "
       "resultado:\nLinha 3: referência 102: DATA_PAGAMENTO: '' não é uma data válida",
       {"101", "103"}},
      {"Pag-For, amount not a number", &ProcessarRetornoBradesco,
       [&] {
         return WriteFile({PagForHeader("0"), PagForLine("D101", "01", {"BW"}),
                           pagfor_bad_amount, PagForTrailer()},
                          "a.ret");
       },
       Outcome::Rows,
       "Atenção! 1 registro(s) do arquivo de retorno não puderam ser lidos e ficaram fora do "
       "resultado:\nLinha 3: referência 102: VALOR_DOCUMENTO: '0000X100,00' não é um valor "
       "válido",
       {"101"}},
      // Safra's amounts never end the run: one that does not convert counts as 0.
      {"Safra, amount not a number", &ProcessarRetornoSafra,
       [&] {
         return WriteFile({SafraHeader(), SafraLine("101", "00"), safra_bad_amount,
                           SafraTrailer()},
                          "a.ret");
       },
       Outcome::Rows, "", {"101", "102"}},
  };
  const std::string answered =
      "SELECT COUNT(*) FROM KEMTO_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE RETORNO IS NOT NULL";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A first run leaves rows and an enabled button, which a failed run never keeps.
    Read(&ProcessarRetornoBradesco, Fixture("pagfor.ret"));
    ASSERT_TRUE(form().b_processa->Enabled);
    const std::string path = c.file();
    switch (c.outcome) {
      case Outcome::Rows:
        if (!c.message.empty()) ui.ExpectMessage(ui::MsgDlgType::Warning, c.message);
        EXPECT_NO_THROW(Read(c.reader, path));
        break;
      case Outcome::InOutError:
        EXPECT_THROW(Read(c.reader, path), EInOutError);
        break;
      case Outcome::ConvertError:
        try {
          Read(c.reader, path);
          ADD_FAILURE() << "no error";
        } catch (const EConvertError& e) {
          EXPECT_EQ("Arquivo " + path + ", cabeçalho, " + c.message, e.what());
        }
        break;
      case Outcome::Refused:
        ui.ExpectMessage(ui::MsgDlgType::Warning, c.message);
        EXPECT_THROW(Read(c.reader, path), EAbort);
        break;
    }
    std::vector<std::string> rows;
    for (const Row& r : Rows()) rows.push_back(r.numero_pagamento);
    EXPECT_EQ(c.rows, rows);
    if (c.outcome != Outcome::Rows) {
      EXPECT_FALSE(form().b_processa->Enabled);
    }
    EXPECT_EQ("2", QueryValue(answered).AsString());
  }
}

}  // namespace
}  // namespace kb::returns::testing
